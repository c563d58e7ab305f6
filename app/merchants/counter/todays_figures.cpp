/*
 * Keeps one staff member's sales for today live at one store. follow() stores the store id and
 * calls listen(), which drops any earlier query and opens a new one whose snapshots are summed by
 * CounterFiguresReducer and passed to show(). The retry timer (after an error) and the midnight
 * timer (when the day turns) both call listen() again for the same store id. show() emits
 * changed() only when a text or a flag differs.
 */
#include "todays_figures.h"

#include "app_services.h"
#include "counter_figures_reducer.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "purchase_record.h"

#include <firebase/firestore.h>

#include <QDateTime>

TodaysFigures::TodaysFigures(QObject* parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &TodaysFigures::listen);
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &TodaysFigures::listen);
}

TodaysFigures::~TodaysFigures() = default;

void TodaysFigures::follow(const QString& storeId)
{
    m_storeId = storeId;
    listen();
}

void TodaysFigures::listen()
{
    // The previous registration is released and a pending retry is cancelled before anything else,
    // so a retry cannot fire on top of this new listen().
    m_query.reset();
    m_retry.stop();
    const auto uid = AppServices::instance().signedInUid();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Without a signed-in user or Firestore, zero figures are shown as current. The midnight timer
    // is not re-armed on this path.
    if (!uid || !firestore) {
        show(QStringLiteral("₦0"), QStringLiteral("0"), false, true);
        return;
    }
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    // The timer is armed before the query is built, so a query that cannot be made is still tried
    // again just after midnight.
    armMidnight();
    const auto query = staffSalesSince(m_storeId, *uid, today, firebase::Query::Direction::Ascending);
    if (!query) {
        show(QStringLiteral("ERR"), QStringLiteral("ERR"), true, false);
        return;
    }
    // Summed on the stream's thread: at a busy counter the UI thread only shows the figures.
    m_query =
        firestore->listenToQuery(*query, CounterFiguresReducer(), [this](firebase::Result<CounterFigures> figures) {
            if (!figures.ok()) {
                debugLine(QStringLiteral("FIGURES ERROR: ") + firebaseErrorText(figures.error()));
                // queryFailed() starts the retry, so a failing stream is opened again every
                // kRetryMs (5 seconds) until it delivers.
                queryFailed();
                return;
            }
            m_hadFigures = true;
            show(QStringLiteral("₦") + formatEarnings(figures.value().earnings),
                 QString::number(figures.value().itemsSold), false, true);
        });
}

void TodaysFigures::queryFailed()
{
    // An error ends the stream: the figures shown stay, marked, until a new one delivers.
    if (m_hadFigures)
        show(m_earningsText, m_itemsSoldText, false, false);
    else
        show(QStringLiteral("ERR"), QStringLiteral("ERR"), true, false);
    // A single shot that calls listen(), which stops this timer again before it opens the new
    // query.
    m_retry.start();
}

void TodaysFigures::armMidnight()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next = startOfDay(now).addDays(1);
    // A second past midnight, so that the new day has begun when the query is made again.
    m_midnight.start(std::max<qint64>(now.msecsTo(next), 0) + 1000);
}

void TodaysFigures::show(const QString& earnings, const QString& itemsSold, bool failed, bool current)
{
    // Equal values emit nothing, so a snapshot with the same totals does not refresh the view.
    if (m_earningsText == earnings && m_itemsSoldText == itemsSold && m_failed == failed && m_current == current)
        return;
    m_earningsText = earnings;
    m_itemsSoldText = itemsSold;
    m_failed = failed;
    m_current = current;
    emit changed();
}
