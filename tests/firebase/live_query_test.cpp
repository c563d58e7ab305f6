// Snapshot streams over the Listen stream against the Firestore emulator: the local stack's, and
// for the restart case a private one of this test's own.
#include "await_result.h"
#include "emulator_stage.h"
#include "firebase_under_test.h"
#include "freezing_proxy.h"
#include "received_snapshots.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <unistd.h>

using namespace firebase;

namespace {

// A project of its own for the rules test, so the rules installed there leave this project's
// listeners alone.
const QString project = QStringLiteral("demo-brevlo-live-test");
const QString rulesProject = QStringLiteral("demo-brevlo-live-rules");

// The prefix plus the first 12 hex digits of a fresh UUID, so each test works in a collection no
// other run has written.
QString unique(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The REST field map of a document: open as a boolean, and n as an integerValue, which carries its
// number as a decimal string.
QJsonObject openWith(bool open, qint64 n = 0)
{
    return {{QStringLiteral("open"), QJsonObject{{QStringLiteral("booleanValue"), open}}},
            {QStringLiteral("n"), QJsonObject{{QStringLiteral("integerValue"), QString::number(n)}}}};
}

// Each document as "id:n".
struct Received : ReceivedSnapshots {
    // n is read with toLongLong, so a double n is shown converted: the ordered test expects 2.5 to
    // come out as 3.
    Received()
        : ReceivedSnapshots([](const DocumentSnapshot& document) {
            return document.id() + u':' + QString::number(document.value(QStringLiteral("n")).toLongLong());
        })
    {
    }
};

// A Cloud Firestore emulator on a free port, in a process group of its own so that the wrapper's
// java child stops with it. Started for one project as the local stack starts its own: only then
// does a restarted emulator serve a listen that arrives before any write.
class PrivateEmulator {
public:
    PrivateEmulator()
    {
        // Listening on port 0 makes the system pick a free port, which is kept for the emulator.
        // The probe closes when it goes out of scope.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    ~PrivateEmulator()
    {
        stop();
    }

    [[nodiscard]] QString hostAndPort() const
    {
        return QStringLiteral("127.0.0.1:%1").arg(m_port);
    }

    bool start()
    {
        m_process.setProgram(
            QStringLiteral("/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator"));
        m_process.setArguments({QStringLiteral("start"), QStringLiteral("--host=127.0.0.1"),
                                QStringLiteral("--port=%1").arg(m_port), QStringLiteral("--project_id=") + project,
                                QStringLiteral("--single_project_mode=true")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // setsid makes the child lead a new process group whose id is its pid, so kill(-m_group,
        // ...) reaches every process it starts.
        m_process.setChildProcessModifier([] { ::setsid(); });
        m_process.start();
        if (!m_process.waitForStarted())
            return false;
        // Set only once the process has started, so stop does nothing if start never got one.
        m_group = pid_t(m_process.processId());
        QNetworkAccessManager network;
        const QUrl url(QStringLiteral("http://%1/").arg(hostAndPort()));
        // One blocking GET to the emulator's root. Any reply without a network error counts as
        // ready.
        const auto answers = [&] {
            QNetworkReply* reply = network.get(QNetworkRequest(url));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            const bool ready = reply->error() == QNetworkReply::NoError;
            reply->deleteLater();
            return ready;
        };
        // Polls until the emulator answers or the process exits. Success also needs it still
        // running, so an early exit fails at once rather than after 60 s.
        return QTest::qWaitFor([&] { return m_process.state() != QProcess::Running || answers(); }, 60000) &&
               m_process.state() == QProcess::Running;
    }

    void stop()
    {
        // Nothing to stop: never started, or already stopped.
        if (m_group <= 0)
            return;
        ::kill(-m_group, SIGTERM);
        m_process.waitForFinished(20000);
        if (!QTest::qWaitFor([this] { return ::kill(-m_group, 0) != 0; }, 20000))
            ::kill(-m_group, SIGKILL);
        // Reset so that the destructor's stop after an explicit one does nothing, and start can
        // set it again.
        m_group = 0;
    }

private:
    quint16 m_port = 0;
    QProcess m_process;
    pid_t m_group = 0;
};

} // namespace

class LiveQueryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void queryFollowsWritesUpdatesAndDeletes();
    void reducerRunsOffTheUiThread();
    void documentFollowsItsDocument();
    void documentWithoutFieldsComesAndGoes();
    void orderedQueryKeepsItsOrderAndLimit();
    void twoListenersShareTheStreamAndCancelStopsOne();
    void rulesRefuseOneListenerOnly();
    void survivesAnEmulatorRestart();
    void idleListenerKeepsItsStream();

private:
    EmulatorStage m_stage;
    std::unique_ptr<FirebaseUnderTest> m_firebase;
};

void LiveQueryTest::initTestCase()
{
    // Skips the whole case when no emulators are configured.
    if (!m_stage.start())
        QSKIP("FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST are not set: no emulators to test against.");
    m_firebase = std::make_unique<FirebaseUnderTest>(m_stage.endpoints(), project);
    QVERIFY(m_firebase->initialized);
}

void LiveQueryTest::cleanupTestCase()
{
    m_stage.cleanup();
}

void LiveQueryTest::queryFollowsWritesUpdatesAndDeletes()
{
    const QString collection = unique("live");
    const auto at = [&](const char* id) { return collection + u'/' + QLatin1String(id); };
    Received received;
    auto listener = m_firebase->firestore.listenToQuery(
        Query(collection).where(QStringLiteral("open"), Query::Operator::Equal, true), received.recorder());
    const auto next = [&](qsizetype count) {
        return QTest::qWaitFor([&] { return received.snapshots.size() >= count; }, 15000);
    };

    // The collection is new, so the first snapshot is empty.
    QVERIFY(next(1));
    QCOMPARE(received.snapshots.last(), QStringList{});

    QVERIFY(m_stage.admin().writeDocument(project, at("a"), openWith(true, 1)));
    QVERIFY(next(2));
    QCOMPARE(received.snapshots.last(), QStringList{"a:1"});

    QVERIFY(m_stage.admin().writeDocument(project, at("a"), openWith(true, 2)));
    QVERIFY(next(3));
    QCOMPARE(received.snapshots.last(), QStringList{"a:2"});

    // Written again as it was, and a document the query does not match: nothing to hand on; the
    // next change shows that nothing was.
    QVERIFY(m_stage.admin().writeDocument(project, at("a"), openWith(true, 2)));
    QVERIFY(m_stage.admin().writeDocument(project, at("z"), openWith(false)));
    QVERIFY(m_stage.admin().writeDocument(project, at("b"), openWith(true, 3)));
    // Reaching only four snapshots shows that neither the identical rewrite of a nor z, with open
    // false, gave a snapshot.
    QVERIFY(next(4));
    QCOMPARE(received.snapshots.last(), (QStringList{"a:2", "b:3"}));

    // a leaves the query's result.
    QVERIFY(m_stage.admin().writeDocument(project, at("a"), openWith(false, 2)));
    QVERIFY(next(5));
    QCOMPARE(received.snapshots.last(), QStringList{"b:3"});

    QVERIFY(m_stage.admin().deleteDocument(project, at("b")));
    QVERIFY(next(6));
    QCOMPARE(received.snapshots.last(), QStringList{});

    // No seventh snapshot within 300 ms after the delete.
    QVERIFY(!QTest::qWaitFor([&] { return received.snapshots.size() > 6; }, 300));
    QVERIFY(received.errors.isEmpty());
}

void LiveQueryTest::reducerRunsOffTheUiThread()
{
    const QString collection = unique("live");
    // Written on the reducer's thread and read here, hence atomic.
    std::atomic<QThread*> reducedOn = nullptr;
    QList<qint64> sums;
    auto listener = m_firebase->firestore.listenToQuery(
        Query(collection),
        [&reducedOn](const QuerySnapshot& snapshot) {
            reducedOn = QThread::currentThread();
            qint64 sum = 0;
            for (const DocumentSnapshot& document : snapshot.documents)
                sum += document.value(QStringLiteral("n")).toLongLong();
            return sum;
        },
        [&](Result<qint64> sum) {
            QVERIFY(sum.ok());
            QCOMPARE(QThread::currentThread(), qApp->thread());
            sums << sum.value();
        });

    // The first sum is 0, from the empty collection.
    QTRY_COMPARE_WITH_TIMEOUT(sums.size(), 1, 15000);
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/a"), openWith(true, 2)));
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/b"), openWith(true, 5)));
    // 2 + 5 = 7 once both writes are seen. A sum from between the writes may come first.
    QVERIFY(QTest::qWaitFor([&] { return !sums.isEmpty() && sums.last() == 7; }, 15000));
    QVERIFY(reducedOn.load() != nullptr);
    QVERIFY(reducedOn.load() != qApp->thread());
}

void LiveQueryTest::documentFollowsItsDocument()
{
    const QString path = unique("live") + QStringLiteral("/doc");
    QList<Result<DocumentSnapshot>> received;
    auto listener =
        m_firebase->firestore.listenToDocument(path, [&](Result<DocumentSnapshot> snapshot) { received << snapshot; });

    // The first snapshot of a missing document is ok but does not exist, and it still carries its
    // path.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 15000);
    QVERIFY(received.last().ok());
    QVERIFY(!received.last().value().exists());
    QCOMPARE(received.last().value().path(), path);

    QVERIFY(m_stage.admin().writeDocument(project, path, openWith(true, 7)));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 15000);
    QVERIFY(received.last().value().exists());
    // An integer field arrives as qint64.
    QCOMPARE(received.last().value().value(QStringLiteral("n")), QVariant(qint64(7)));

    QVERIFY(m_stage.admin().deleteDocument(project, path));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 15000);
    QVERIFY(!received.last().value().exists());
    // The deleted document's snapshot keeps its id, the last segment of its path.
    QCOMPARE(received.last().value().id(), QStringLiteral("doc"));
}

void LiveQueryTest::documentWithoutFieldsComesAndGoes()
{
    // Missing and existing with no fields hold the same (empty) data: only existence tells them apart.
    const QString path = unique("bare") + QStringLiteral("/doc");
    QList<Result<DocumentSnapshot>> received;
    auto listener =
        m_firebase->firestore.listenToDocument(path, [&](Result<DocumentSnapshot> snapshot) { received << snapshot; });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 15000);
    QVERIFY(received.last().ok() && !received.last().value().exists());

    // An empty field map: the document exists with no fields.
    QVERIFY(m_stage.admin().writeDocument(project, path, {}));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 15000);
    QVERIFY(received.last().value().exists());

    QVERIFY(m_stage.admin().deleteDocument(project, path));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 15000);
    QVERIFY(!received.last().value().exists());
}

void LiveQueryTest::orderedQueryKeepsItsOrderAndLimit()
{
    const QString collection = unique("ordered");
    // Integers and reals in one order; ids against the order.
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/a"), openWith(true, 2)));
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/b"), openWith(true, 1)));
    // c's n is the double 2.5. Descending, the order is c (2.5), a (2), b (1), and the limit of 2
    // keeps c and a.
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/c"),
                                          {{QStringLiteral("n"), QJsonObject{{QStringLiteral("doubleValue"), 2.5}}}}));
    Received received;
    auto listener = m_firebase->firestore.listenToQuery(
        Query(collection).orderBy(QStringLiteral("n"), Query::Direction::Descending).limit(2), received.recorder());
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 1, 15000);
    QCOMPARE(received.snapshots.last(), (QStringList{"c:3", "a:2"}));

    // d with n 5 comes first and pushes a out of the limit of two.
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/d"), openWith(true, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 2, 15000);
    QCOMPARE(received.snapshots.last(), (QStringList{"d:5", "c:3"}));
}

void LiveQueryTest::twoListenersShareTheStreamAndCancelStopsOne()
{
    const QString first = unique("first");
    const QString second = unique("second");
    Received one;
    Received two;
    auto kept = m_firebase->firestore.listenToQuery(Query(first), one.recorder());
    auto cancelled = m_firebase->firestore.listenToQuery(Query(second), two.recorder());
    QTRY_COMPARE_WITH_TIMEOUT(one.snapshots.size(), 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(two.snapshots.size(), 1, 15000);

    QVERIFY(m_stage.admin().writeDocument(project, second + QStringLiteral("/x"), openWith(true, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(two.snapshots.size(), 2, 15000);
    QCOMPARE(two.snapshots.last(), QStringList{"x:1"});
    // A write to the second collection does not reach the first listener.
    QCOMPARE(one.snapshots.size(), 1);

    cancelled->cancel();
    QVERIFY(!cancelled->isActive());
    // After the cancel, y in the second collection must reach nobody, while x in the first must
    // reach its listener.
    QVERIFY(m_stage.admin().writeDocument(project, second + QStringLiteral("/y"), openWith(true, 2)));
    QVERIFY(m_stage.admin().writeDocument(project, first + QStringLiteral("/x"), openWith(true, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(one.snapshots.size(), 2, 15000);
    QCOMPARE(one.snapshots.last(), QStringList{"x:3"});
    QCOMPARE(two.snapshots.size(), 2);
    QVERIFY(kept->isActive());
}

void LiveQueryTest::rulesRefuseOneListenerOnly()
{
    // Rules on the separate project that let a user read only private/<own uid>.
    QVERIFY(m_stage.allowOwnPrivateDocumentOnly(rulesProject));
    const QString email = unique("live-rules-") + QStringLiteral("@example.com");
    const QString uid = m_stage.createUser(email);
    QVERIFY(!uid.isEmpty());
    FirebaseUnderTest firebase(m_stage.endpoints(), rulesProject);
    const auto user = awaitResult<User>([&](QObject* context, Callback<User> done) {
        firebase.auth.signInWithEmailAndPassword(email, QString::fromLatin1(EmulatorStage::kPassword), context, done);
    });
    QVERIFY(user && user->ok());

    QList<Result<DocumentSnapshot>> own;
    Received everyone;
    auto allowed = firebase.firestore.listenToDocument(QStringLiteral("private/") + uid,
                                                       [&](Result<DocumentSnapshot> snapshot) { own << snapshot; });
    auto refused = firebase.firestore.listenToQuery(Query(QStringLiteral("private")), everyone.recorder());

    // The collection query is refused and ends, while the listener on the user's own document goes
    // on.
    QTRY_COMPARE_WITH_TIMEOUT(everyone.errors.size(), 1, 15000);
    QCOMPARE(everyone.errors, QStringList{QStringLiteral("PERMISSION_DENIED")});
    QVERIFY(!refused->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(own.size(), 1, 15000);
    QVERIFY(own.last().ok());

    QVERIFY(m_stage.admin().writeDocument(rulesProject, QStringLiteral("private/") + uid, openWith(true, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(own.size(), 2, 15000);
    QVERIFY(own.last().ok() && own.last().value().exists());
    // The write produced no further error for the refused listener.
    QCOMPARE(everyone.errors.size(), 1);
    QVERIFY(everyone.snapshots.isEmpty());
}

void LiveQueryTest::survivesAnEmulatorRestart()
{
    PrivateEmulator emulator;
    QVERIFY(emulator.start());
    // A private Firestore emulator, alongside the local stack's auth emulator.
    EmulatorAdmin admin(EndpointConfig{m_stage.endpoints().authEmulatorHost, emulator.hostAndPort()});
    FirebaseUnderTest firebase(EndpointConfig{m_stage.endpoints().authEmulatorHost, emulator.hostAndPort()}, project);
    Received received;
    auto listener = firebase.firestore.listenToQuery(Query(QStringLiteral("restart")), received.recorder());
    QVERIFY(admin.writeDocument(project, QStringLiteral("restart/a"), openWith(true, 1)));
    QTRY_VERIFY_WITH_TIMEOUT(!received.snapshots.isEmpty() && received.snapshots.last() == QStringList{"a:1"}, 15000);

    // Stops the whole process group and starts again on the same port.
    emulator.stop();
    QVERIFY(emulator.start());
    // The restarted emulator starts empty, and the listener hears so once the stream is back; only
    // then is the same document written again, and one more.
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.last(), QStringList{}, 90000);
    QVERIFY(admin.writeDocument(project, QStringLiteral("restart/a"), openWith(true, 1)));
    QVERIFY(admin.writeDocument(project, QStringLiteral("restart/b"), openWith(true, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.last(), (QStringList{"a:1", "b:2"}), 15000);

    // Nothing was handed on twice in a row: no result, and no outage reported twice. A freshly
    // started emulator may drop a stream it has served once more: a second outage, reported after
    // the data it had sent.
    const QString timeline = received.timeline.join(u'|');
    // Neighbouring entries are equal only if the same result or the same error was handed on
    // twice.
    for (qsizetype i = 1; i < received.timeline.size(); ++i)
        QVERIFY2(received.timeline[i] != received.timeline[i - 1], qPrintable(timeline));
    QVERIFY2(!received.errors.isEmpty(), qPrintable(timeline));
    for (const QString& error : std::as_const(received.errors))
        QVERIFY2(error == QStringLiteral("UNAVAILABLE"), qPrintable(timeline));
    QVERIFY(listener->isActive());
}

// An idle listener with the shipped keepalive figures: the emulator, like any gRPC server, ends
// a connection that pings too often (it did so 58 s into such a stream), and the listener would
// hear of an outage. Pings as often as servers take them are in listen_faults_test.
void LiveQueryTest::idleListenerKeepsItsStream()
{
    const QString emulator = m_stage.endpoints().firestoreEmulatorHost;
    // Here the proxy only counts connections. It is never frozen.
    FreezingProxy proxy(emulator.section(u':', 0, 0), quint16(emulator.section(u':', 1).toUInt()));
    FirebaseUnderTest firebase(EndpointConfig{m_stage.endpoints().authEmulatorHost, proxy.hostAndPort()}, project);
    const QString collection = unique("idle");
    QVERIFY(m_stage.admin().writeDocument(project, collection + QStringLiteral("/a"), openWith(true, 1)));
    Received received;
    auto listener = firebase.firestore.listenToQuery(Query(collection), received.recorder());
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots, QList<QStringList>{{"a:1"}}, 15000);

    // 75 s idle with the default keepalive: no error, and no second connection through the proxy,
    // which a reconnect would show.
    const bool lost = QTest::qWaitFor([&] { return !received.errors.isEmpty() || proxy.connections() > 1; }, 75000);
    QVERIFY2(!lost, qPrintable(received.timeline.join(u'|')));
    // The one snapshot from the start is still the only one.
    QCOMPARE(received.snapshots, QList<QStringList>{{"a:1"}});
    QVERIFY(listener->isActive());
}

QTEST_GUILESS_MAIN(LiveQueryTest)
#include "live_query_test.moc"
