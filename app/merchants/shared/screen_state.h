#pragma once

#include "notice.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <utility>

// What every screen's state shares. It starts once, when its QML component is complete (so with
// every property already set); it is busy while requests that count are out; a reply that comes
// after the screen has gone, or after a newer request of the same kind, is dropped; and what it
// tells the user goes out as a notice for the app shell to show.
class ScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ScreenState(QObject* parent = nullptr);

    [[nodiscard]] bool busy() const
    {
        return m_busyRequests > 0;
    }

    void classBegin() override { }
    void componentComplete() final;

    // One kind of request of which only the newest counts (a search, a reload).
    class RequestLine {
        friend class ScreenState;
        quint64 m_newest = 0;
    };

signals:
    void busyChanged();
    // Passed on to the app shell; an empty button text is "OK".
    void noticeRequested(Notice::Kind kind, Notice::Presentation presentation, const QString& title,
                         const QString& text, const QString& button);

protected:
    [[nodiscard]] bool started() const
    {
        return m_started;
    }
    // The first reads; runs once.
    virtual void start() { }

    // A passing line at the bottom of the screen.
    void tell(Notice::Kind kind, const QString& text);
    // A dialog that stays until closed.
    void tellInDialog(Notice::Kind kind, const QString& title, const QString& text, const QString& button = {});

    struct ReplyRules {
        // The screen is busy until the reply arrives, or until the request is given up unanswered.
        bool busy = false;
        // Replies to older requests on this line are dropped.
        RequestLine* line = nullptr;
    };
    // Wraps the handler of one request's single reply with those rules; the handler runs only
    // while the screen is there.
    template <typename Handler> auto onReply(Handler handler)
    {
        // Not a default argument: clang needs the enclosing class complete to use ReplyRules' initializers.
        return onReply(std::move(handler), ReplyRules());
    }
    template <typename Handler> auto onReply(Handler handler, ReplyRules rules)
    {
        auto ticket = std::make_shared<Ticket>(this, rules);
        return [ticket, handler = std::move(handler)](auto&&... reply) mutable {
            if (ticket->counts())
                handler(std::forward<decltype(reply)>(reply)...);
            // After the handler, so a request it makes next keeps the screen busy without a flicker.
            ticket->end();
        };
    }

private:
    // One request in flight; a request dropped without a reply ends when its last copy goes.
    class Ticket {
    public:
        Ticket(ScreenState* screen, ReplyRules rules);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        // The reply is the first, the screen is there and no newer request on the line was made.
        [[nodiscard]] bool counts() const;
        void end();

    private:
        QPointer<ScreenState> m_screen;
        RequestLine* m_line;
        quint64 m_number;
        bool m_busy;
        bool m_finished = false;
    };

    void changeBusyRequests(int step);

    bool m_started = false;
    int m_busyRequests = 0;
};
