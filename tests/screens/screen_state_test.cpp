// The base every screen's state stands on: it starts once, is busy while its requests are out,
// and drops replies that come too late.

#include "screen_state.h"

#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// A screen that sends requests on demand; each request's reply handler is kept until answered.
class ProbeScreen : public ScreenState {
public:
    int starts = 0;
    // Outlives the screen, to show what ran after it went.
    std::shared_ptr<QStringList> handled = std::make_shared<QStringList>();
    std::map<QString, std::function<void(const QString&)>> pending;
    RequestLine searches;

    void send(const QString& name, bool busy, bool onLine)
    {
        pending[name] = onReply([log = handled, name](const QString& reply) { *log << name + "=" + reply; },
                                {.busy = busy, .line = onLine ? &searches : nullptr});
    }

private:
    void start() override
    {
        ++starts;
    }
};

} // namespace

class ScreenStateTest : public QObject {
    Q_OBJECT

private slots:
    void startsOnce()
    {
        ProbeScreen screen;
        QCOMPARE(screen.starts, 0);
        screen.componentComplete();
        screen.componentComplete();
        QCOMPARE(screen.starts, 1);
    }

    // Steps: "send N" (busy, no line), "search N" (busy, on the search line), "quiet N" (not busy),
    // "reply N" (the reply arrives), "twice N" (the same handler called again), "unanswered N" (the
    // request is given up without a reply), "leave" (the screen goes).
    void replies_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("handled");
        QTest::addColumn<QList<bool>>("busyChanges");
        QTest::addColumn<bool>("busyAtEnd");

        QTest::newRow("a reply is handled and ends the busy time")
            << QStringList{"send a", "reply a"} << QStringList{"a=ok"} << QList<bool>{true, false} << false;
        QTest::newRow("busy until the last of two requests is answered")
            << QStringList{"send a", "send b", "reply b", "reply a"} << QStringList{"b=ok", "a=ok"}
            << QList<bool>{true, false} << false;
        QTest::newRow("a failure ends the busy time too")
            << QStringList{"send a", "fail a"} << QStringList{"a=failed"} << QList<bool>{true, false} << false;
        QTest::newRow("a request given up unanswered ends the busy time")
            << QStringList{"send a", "unanswered a"} << QStringList{} << QList<bool>{true, false} << false;
        QTest::newRow("a quiet request leaves busy alone")
            << QStringList{"quiet a", "reply a"} << QStringList{"a=ok"} << QList<bool>{} << false;
        QTest::newRow("a reply after a newer request on its line is dropped")
            << QStringList{"search a", "search b", "reply a", "reply b"} << QStringList{"b=ok"}
            << QList<bool>{true, false} << false;
        QTest::newRow("the newest on a line counts even when answered first")
            << QStringList{"search a", "search b", "reply b", "reply a"} << QStringList{"b=ok"}
            << QList<bool>{true, false} << false;
        QTest::newRow("requests off the line are not superseded")
            << QStringList{"send a", "search b", "search c", "reply a", "reply b", "reply c"}
            << QStringList{"a=ok", "c=ok"} << QList<bool>{true, false} << false;
        QTest::newRow("a second reply to one request is dropped")
            << QStringList{"send a", "reply a", "twice a"} << QStringList{"a=ok"} << QList<bool>{true, false} << false;
        QTest::newRow("still busy while one request is out")
            << QStringList{"send a", "send b", "reply a"} << QStringList{"a=ok"} << QList<bool>{true} << true;
    }

    void replies()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, handled);
        QFETCH(QList<bool>, busyChanges);
        QFETCH(bool, busyAtEnd);

        // Before the screen: its requests still out end as it goes.
        QList<bool> changes;
        ProbeScreen screen;
        connect(&screen, &ScreenState::busyChanged, this, [&] { changes << screen.busy(); });
        std::map<QString, std::function<void(const QString&)>> answered;
        for (const QString& step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString name = step.section(' ', 1);
            if (verb == "send" || verb == "search" || verb == "quiet") {
                screen.send(name, verb != "quiet", verb == "search");
            } else if (verb == "reply" || verb == "fail") {
                // The client keeps its copy of the handler until after the call.
                answered[name] = screen.pending.at(name);
                screen.pending.erase(name);
                answered[name](verb == "reply" ? "ok" : "failed");
            } else if (verb == "twice") {
                answered.at(name)("again");
            } else if (verb == "unanswered") {
                screen.pending.erase(name);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QCOMPARE(*screen.handled, handled);
        QCOMPARE(changes, busyChanges);
        QCOMPARE(screen.busy(), busyAtEnd);
    }

    void replyAfterTheScreenLeftIsDropped()
    {
        auto screen = std::make_unique<ProbeScreen>();
        const std::shared_ptr<QStringList> handled = screen->handled;
        screen->send("a", true, true);
        auto reply = screen->pending.at("a");
        screen.reset();
        reply("late");
        QCOMPARE(*handled, QStringList());
    }
};

QTEST_MAIN(ScreenStateTest)
#include "screen_state_test.moc"
