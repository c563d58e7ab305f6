// The listeners while the live library loads on a worker, with a load of the test's own.
#include "firebase/loading_live_listening.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace firebase;

namespace {

// Records what it is asked, in order; its ids start at 100 so that they differ from the caller's.
class RecordingListening : public LiveListening {
public:
    using LiveListening::LiveListening;

    // Logs "query <collection path> -> id" and keeps deliver under that id, so the test can later
    // call the delivery it was handed; the reducer is ignored.
    int addQuery(const Query& query, SnapshotReducer, ReducedDelivery deliver) override
    {
        return record(QStringLiteral("query ") + query.collectionPath(), deliver);
    }
    int addDocument(const QString& documentPath, SnapshotReducer, ReducedDelivery deliver) override
    {
        return record(QStringLiteral("document ") + documentPath, deliver);
    }
    // Logs the removal even for an id it never handed out, then forgets that id's delivery.
    void remove(int id) override
    {
        calls << QStringLiteral("remove %1").arg(id);
        listening.remove(id);
    }
    [[nodiscard]] bool isListening(int id) const override
    {
        return listening.contains(id);
    }

    QStringList calls;
    QMap<int, ReducedDelivery> listening;

private:
    // The id is 100 plus the number of calls logged so far, removals included: the first call gets
    // 100, the second 101, and a call after one add and one removal gets 102.
    int record(const QString& call, const ReducedDelivery& deliver)
    {
        const int id = 100 + int(calls.size());
        calls << QStringLiteral("%1 -> %2").arg(call).arg(id);
        listening.insert(id, deliver);
        return id;
    }
};

// A load held until released, that tells which thread ran it and how often.
struct HeldLoad {
    QSemaphore release;
    // Written on the load's worker thread while the test thread polls it, hence atomic.
    std::atomic<QThread*> ranOn = nullptr;
    std::atomic<int> runs = 0;
    std::atomic<bool> fails = false;
    // Set only when the factory the load returns is called with a parent; the tests poll it with
    // QTRY to see that call happen.
    RecordingListening* made = nullptr;

    LoadingLiveListening::Load load()
    {
        // The lambda captures this, so each test declares held before live, letting it outlive the
        // LoadingLiveListening that runs the load.
        return [this]() -> Result<MakeLiveListening> {
            ranOn = QThread::currentThread();
            ++runs;
            // Blocks until the test releases one permit; every run needs its own release, which is
            // why the second test releases twice.
            release.acquire();
            if (fails)
                return Error{QStringLiteral("UNAVAILABLE"), QStringLiteral("Live updates cannot start: no library")};
            // On success the load yields a factory, not a listening; the RecordingListening exists
            // only once that factory is called.
            return MakeLiveListening([this](QObject* parent) { return made = new RecordingListening(parent); });
        };
    }
};

// Each listener's results as "listener:code" or "listener:value".
struct Heard {
    QStringList results;
    ReducedDelivery to(const QString& listener)
    {
        return [this, listener](Result<std::any> result) {
            results << listener + u':' + (result.ok() ? QStringLiteral("value") : result.error().code);
        };
    }
};

// Hands the snapshot through as std::any; the recording listening never calls it, so any reducer
// would do here.
SnapshotReducer unreduced()
{
    return [](const QuerySnapshot& snapshot) -> std::any { return snapshot; };
}

} // namespace

class LoadingLiveListeningTest : public QObject {
    Q_OBJECT

private slots:
    void listenersAskedForWhileLoadingAreHandedOnInOrder();
    void failedLoadReachesEveryWaitingListenerAndTheNextTriesAgain();
};

void LoadingLiveListeningTest::listenersAskedForWhileLoadingAreHandedOnInOrder()
{
    HeldLoad held;
    Heard heard;
    LoadingLiveListening live(held.load());
    const int a = live.addQuery(Query(QStringLiteral("a")), unreduced(), heard.to("a"));
    const int b = live.addDocument(QStringLiteral("b/1"), unreduced(), heard.to("b"));
    const int c = live.addQuery(Query(QStringLiteral("c")), unreduced(), heard.to("c"));
    // b is removed before the load has finished, so it should never reach the loaded listening.
    live.remove(b);
    // The caller did not wait for the load, which runs elsewhere, once.
    QTRY_VERIFY(held.ranOn.load() != nullptr);
    QVERIFY(held.ranOn.load() != QThread::currentThread());
    QVERIFY(live.isListening(a));
    QVERIFY(!live.isListening(b));

    held.release.release();
    QTRY_VERIFY(held.made != nullptr);
    // The loaded listening sees only a and c, in the order asked, under its own ids 100 and 101
    // rather than the caller's ids.
    QCOMPARE(held.made->calls, (QStringList{"query a -> 100", "query c -> 101"}));
    // Once loaded, an add goes straight through; it is the third logged call, so its id is 102.
    const int d = live.addDocument(QStringLiteral("d/1"), unreduced(), heard.to("d"));
    QCOMPARE(held.made->calls.last(), QStringLiteral("document d/1 -> 102"));
    QCOMPARE(held.runs.load(), 1);

    // Each id stands for its own listener, removed there.
    held.made->listening.value(101)(std::any());
    QCOMPARE(heard.results, QStringList{"c:value"});
    live.remove(c);
    QCOMPARE(held.made->calls.last(), QStringLiteral("remove 101"));
    QVERIFY(live.isListening(a));
    QVERIFY(live.isListening(d));
    QVERIFY(!live.isListening(c));
}

void LoadingLiveListeningTest::failedLoadReachesEveryWaitingListenerAndTheNextTriesAgain()
{
    HeldLoad held;
    // fails is read only after acquire, so setting it before the release is enough.
    held.fails = true;
    Heard heard;
    LoadingLiveListening live(held.load());
    const int a = live.addQuery(Query(QStringLiteral("a")), unreduced(), heard.to("a"));
    const int b = live.addDocument(QStringLiteral("b/1"), unreduced(), heard.to("b"));
    held.release.release();
    // Both waiting listeners get the load's error code, in the order they were added.
    QTRY_COMPARE(heard.results, (QStringList{"a:UNAVAILABLE", "b:UNAVAILABLE"}));
    QVERIFY(!live.isListening(a));
    QVERIFY(!live.isListening(b));

    held.fails = false;
    const int c = live.addQuery(Query(QStringLiteral("c")), unreduced(), heard.to("c"));
    held.release.release();
    QTRY_VERIFY(held.made != nullptr);
    QCOMPARE(held.runs.load(), 2);
    // A fresh listening logs "query c -> 100" as its first call; a and b are not replayed.
    QCOMPARE(held.made->calls, QStringList{"query c -> 100"});
    QVERIFY(live.isListening(c));
}

QTEST_GUILESS_MAIN(LoadingLiveListeningTest)
#include "loading_live_listening_test.moc"
