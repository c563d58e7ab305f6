/*
 * Carries out ScreenState's shared rules. Notices go to the program-wide Notices board, and start
 * runs once, when the component is complete. Each reply ticket holds up the busy count until it
 * ends, and it ends at most once.
 */
#include "screen_state.h"

#include "notices.h"

ScreenState::ScreenState(QObject* parent) : QObject(parent)
{
    connect(this, &ScreenState::noticeRequested, &Notices::instance(), &Notices::show);
}

void ScreenState::componentComplete()
{
    if (m_started)
        return;
    m_started = true;
    start();
}

void ScreenState::tell(Notice::Kind kind, const QString& text)
{
    emit noticeRequested(kind, Notice::SnackBar, QString(), text, QString());
}

void ScreenState::tellInDialog(Notice::Kind kind, const QString& title, const QString& text, const QString& button)
{
    emit noticeRequested(kind, Notice::Dialog, title, text, button);
}

void ScreenState::changeBusyRequests(int step)
{
    const bool wasBusy = busy();
    m_busyRequests += step;
    if (busy() != wasBusy)
        emit busyChanged();
}

// A ticket on a line raises the line's newest number, so older tickets on that line stop counting.
// A ticket with no line gets 0 and depends only on its screen and on whether it has ended.
ScreenState::Ticket::Ticket(ScreenState* screen, ReplyRules rules)
    : m_screen(screen), m_line(rules.line), m_number(rules.line ? ++rules.line->m_newest : 0), m_busy(rules.busy)
{
    if (m_busy)
        screen->changeBusyRequests(1);
}

ScreenState::Ticket::~Ticket()
{
    end();
}

bool ScreenState::Ticket::counts() const
{
    return !m_finished && m_screen && (!m_line || m_line->m_newest == m_number);
}

// m_finished keeps the busy count from falling twice when end runs after the reply and again in
// the destructor. A screen that is already gone is left alone.
void ScreenState::Ticket::end()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_screen && m_busy)
        m_screen->changeBusyRequests(-1);
}
