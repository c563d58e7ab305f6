// The Listen stream against a scripted server of ours: the watch protocol's faults that the
// emulator cannot produce.
#include "await_result.h"
#include "firebase_under_test.h"
#include "freezing_proxy.h"
#include "received_snapshots.h"
#include "scripted_http_server.h"
#include "scripted_listen_server.h"

#include "firebase/listen_stream.h"
#include "firebase/watch_targets.h"

#include <QTest>

#include <atomic>
#include <mutex>

using namespace firebase;
using namespace watch;
using Stream = ScriptedListenServer::Stream;
using Request = ScriptedListenServer::Request;

namespace {

using Received = ReceivedSnapshots;

// What the scripts saw, read by the test's thread.
struct Seen {
    // Scripts run on the server's threads while the test reads, so every access goes through this
    // mutex.
    std::mutex mutex;
    // Every request the scripts read, in the order they arrived.
    std::vector<Request> requests;
    // The authorization metadata of each stream whose script recorded it.
    std::vector<std::string> authorizations;

    void record(const Request& request)
    {
        const std::lock_guard lock(mutex);
        requests.push_back(request);
    }
    // Returns a copy made under the lock, so the test can inspect it while scripts keep running.
    std::vector<Request> all()
    {
        const std::lock_guard lock(mutex);
        return requests;
    }
};

void sendAll(Stream& stream, const std::vector<watch::ListenResponse>& responses)
{
    for (const auto& response : responses)
        stream.send(response);
}

// The target id of the next add_target, 0 when the client went away.
int nextAddedTarget(Stream& stream, Seen& seen)
{
    Request request;
    // Requests skipped on the way, such as remove_target, are recorded too, so Seen keeps the
    // order they came in.
    while (stream.next(request)) {
        seen.record(request);
        if (request.has_add_target())
            return request.add_target().target_id();
    }
    return 0;
}

// Holds the stream open until the client goes.
grpc::Status untilClientGoes(Stream& stream, Seen& seen)
{
    Request request;
    // next returns false once the client has gone, so this script serves until then and only
    // records what it reads.
    while (stream.next(request))
        seen.record(request);
    return grpc::Status::CANCELLED;
}

// An empty list of snapshots, for listeners that must have received nothing.
const QList<QStringList> none;

// A client of the scripted server with one listener, on collection c.
struct ListeningToC {
    // Members are built in declaration order: firebase and received come before listener, which
    // uses both. No auth endpoint is given, so the client listens signed out.
    explicit ListeningToC(const ScriptedListenServer& server)
        : firebase(EndpointConfig{{}, server.hostAndPort()}, QStringLiteral("scripted"))
        , listener(firebase.firestore.listenToQuery(Query(QStringLiteral("c")), received.recorder()))
    {
    }

    FirebaseUnderTest firebase;
    Received received;
    std::unique_ptr<ListenerRegistration> listener;
};

} // namespace

class ListenFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void resumesFromItsTokenAfterUnavailable();
    void eachOutageIsReportedOnce();
    void listenedAgainWithoutTokenDropsWhatIsNotSentAgain();
    void resetDropsWhatIsNotSentAgain();
    void existenceFilterMismatchListensAgain();
    void changesFollowTheResult_data();
    void changesFollowTheResult();
    void refusedTargetEndsOnlyItsListener_data();
    void refusedTargetEndsOnlyItsListener();
    void cancelRemovesTheTarget();
    void expiredTokenIsRefreshedAndStreamResumed();
    void signOutBeforeTheStreamStartsListensWithoutTheToken();
    void closeOfAStreamThatEndedLeavesTheNextAlone();
    void quietlyLostConnectionIsNoticedAndResumed();
};

void ListenFaultsTest::resumesFromItsTokenAfterUnavailable()
{
    Seen seen;
    // The first stream serves x with token-1 and then fails UNAVAILABLE. The client must open a
    // second stream and resume from there.
    ScriptedListenServer server({
        [&](Stream& stream) {
            const int target = nextAddedTarget(stream, seen);
            sendAll(stream, synced(target, {"c/x"}, "token-1"));
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "going away");
        },
        [&](Stream& stream) {
            const int target = nextAddedTarget(stream, seen);
            // x again as it was, and y new since the token.
            sendAll(stream, {targetChange(TargetChange::ADD, {target}), documentChange("c/x", 1, {target}),
                             documentChange("c/y", 1, {target}),
                             targetChange(TargetChange::CURRENT, {target}, "token-2"), globalReadTime()});
            return untilClientGoes(stream, seen);
        },
    });
    ListeningToC client(server);
    Received& received = client.received;

    // One snapshot per stream: {x} from the first and {x,y} from the resumed one.
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 2, 15000);
    QCOMPARE(received.snapshots, (QList<QStringList>{{"x"}, {"x", "y"}}));
    QCOMPARE(server.streamsOpened(), 2);
    const auto requests = seen.all();
    // Exactly one add_target per stream, with no remove_target in between.
    QCOMPARE(requests.size(), std::size_t(2));
    // The first listen carries no token. The second carries token-1 from the first stream's
    // CURRENT, under the same target id, and still sends its query.
    QVERIFY(requests[0].add_target().resume_token().empty());
    QCOMPARE(requests[1].add_target().resume_token(), std::string("token-1"));
    QCOMPARE(requests[1].add_target().target_id(), requests[0].add_target().target_id());
    QVERIFY(requests[1].add_target().has_query());
    // While the stream was down the listener heard so, once, and stayed.
    QCOMPARE(received.errors, QStringList{"UNAVAILABLE"});
}

// Two attempts to reconnect fail before the stream is back: one outage, one report. Once data has
// flowed again, the stream's next failure is a new outage.
void ListenFaultsTest::eachOutageIsReportedOnce()
{
    Seen seen;
    // Builds a script that serves the paths as a synced result and then fails. The token is named
    // after the path count: {"c/x"} gives token-1, {"c/x","c/y"} gives token-2.
    const auto servesThenFails = [&seen](std::vector<std::string> paths) {
        return [&seen, paths](Stream& stream) {
            sendAll(stream, synced(nextAddedTarget(stream, seen), paths, "token-" + std::to_string(paths.size())));
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "going away");
        };
    };
    // Fails at once without reading a request, as a reconnect that never gets through.
    const auto stillDown = [](Stream&) { return grpc::Status(grpc::StatusCode::UNAVAILABLE, "still down"); };
    // One script per stream in order: serve x and fail, fail twice, serve x,y and fail, then serve
    // z and hold. The last sends only z, yet the expected snapshot is x,y,z, because the resumed
    // target keeps x and y.
    ScriptedListenServer server(
        {servesThenFails({"c/x"}), stillDown, stillDown, servesThenFails({"c/x", "c/y"}), [&seen](Stream& stream) {
             sendAll(stream, synced(nextAddedTarget(stream, seen), {"c/z"}, "token-z"));
             return untilClientGoes(stream, seen);
         }});
    ListeningToC client(server);

    QTRY_COMPARE_WITH_TIMEOUT(client.received.snapshots.size(), 3, 30000);
    // Errors appear in the timeline with a leading "!". The first three failed streams make one
    // UNAVAILABLE, and the failure after x,y makes a second because data flowed in between.
    QCOMPARE(client.received.timeline, (QStringList{"x", "!UNAVAILABLE", "x,y", "!UNAVAILABLE", "x,y,z"}));
    // All five scripts ran, so the client kept reconnecting through both immediate failures.
    QCOMPARE(server.streamsOpened(), 5);
    // No outage ends the listener.
    QVERIFY(client.listener->isActive());
}

void ListenFaultsTest::listenedAgainWithoutTokenDropsWhatIsNotSentAgain()
{
    Seen seen;
    ScriptedListenServer server({
        [&](Stream& stream) {
            // Current, but no token yet when the stream fails.
            sendAll(stream, synced(nextAddedTarget(stream, seen), {"c/x", "c/y"}, ""));
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "going away");
        },
        [&](Stream& stream) {
            // From nothing again: y was deleted meanwhile, so it is not sent.
            sendAll(stream, synced(nextAddedTarget(stream, seen), {"c/x"}, "token-1"));
            return untilClientGoes(stream, seen);
        },
    });
    ListeningToC client(server);
    Received& received = client.received;

    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 2, 15000);
    // With no token the second stream starts from nothing, so y, absent from its result, must
    // leave the snapshot.
    QCOMPARE(received.snapshots, (QList<QStringList>{{"x", "y"}, {"x"}}));
    const auto requests = seen.all();
    QCOMPARE(requests.size(), std::size_t(2));
    // The first stream gave only an empty token, so the second listen must carry none.
    QVERIFY(requests[1].add_target().resume_token().empty());
}

void ListenFaultsTest::resetDropsWhatIsNotSentAgain()
{
    Seen seen;
    ScriptedListenServer server({[&](Stream& stream) {
        const int target = nextAddedTarget(stream, seen);
        sendAll(stream, synced(target, {"c/x", "c/y"}, "token-1"));
        // y is gone.
        sendAll(stream, {targetChange(TargetChange::RESET, {target}), documentChange("c/x", 1, {target}),
                         targetChange(TargetChange::CURRENT, {target}), globalReadTime()});
        // The same again: nothing to hand on.
        sendAll(stream, {targetChange(TargetChange::RESET, {target}), documentChange("c/x", 1, {target}),
                         targetChange(TargetChange::CURRENT, {target}), globalReadTime()});
        // x rewritten with its old fields, z new: only z is news.
        sendAll(stream, {documentChange("c/x", 1, {target}, 2), documentChange("c/z", 1, {target}), globalReadTime()});
        return untilClientGoes(stream, seen);
    }});
    ListeningToC client(server);
    Received& received = client.received;

    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 3, 15000);
    // Three snapshots, not four: the second, identical reset gives no snapshot, and the batch with
    // the rewritten x gives {x,z}.
    QCOMPARE(received.snapshots, (QList<QStringList>{{"x", "y"}, {"x"}, {"x", "z"}}));
}

void ListenFaultsTest::existenceFilterMismatchListensAgain()
{
    Seen seen;
    ScriptedListenServer server({[&](Stream& stream) {
        const int target = nextAddedTarget(stream, seen);
        sendAll(stream, synced(target, {"c/x", "c/y"}, "token-1"));
        // A count that matches changes nothing.
        stream.send(existenceFilter(target, 2));
        // y was deleted while the server could not say which: the counts differ.
        stream.send(existenceFilter(target, 1));
        // After the counts differ the client must send remove_target for the old target before
        // adding it again. The script waits for that request.
        Request removal;
        // If the client leaves instead, the stream ends without the rest of the script.
        if (!stream.next(removal))
            return grpc::Status::CANCELLED;
        seen.record(removal);
        const int again = nextAddedTarget(stream, seen);
        // REMOVE confirms the old target's removal before the new result is served under the
        // re-added id.
        sendAll(stream, {targetChange(TargetChange::REMOVE, {target})});
        sendAll(stream, synced(again, {"c/x"}, "token-2"));
        return untilClientGoes(stream, seen);
    }});
    ListeningToC client(server);
    Received& received = client.received;

    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 2, 15000);
    QCOMPARE(received.snapshots, (QList<QStringList>{{"x", "y"}, {"x"}}));
    const auto requests = seen.all();
    // Three requests: add, remove, then add again under the same id with an empty token, so that
    // the whole result is served afresh and y drops out.
    QCOMPARE(requests.size(), std::size_t(3));
    const int target = requests[0].add_target().target_id();
    QCOMPARE(requests[1].remove_target(), target);
    QCOMPARE(requests[2].add_target().target_id(), target);
    QVERIFY(requests[2].add_target().resume_token().empty());
}

using Responses = std::vector<watch::ListenResponse>;
// What the server sends after the first result, for the listener's target.
using Batch = std::function<Responses(int target)>;
// Lets a std::function serve as a QTest data column.
Q_DECLARE_METATYPE(Batch)

void ListenFaultsTest::changesFollowTheResult_data()
{
    // Each row holds the batch sent after the first result, the ids expected in the last snapshot,
    // and the changes expected for that batch. A change reads "kind id old>new", with -1 for an
    // index outside the result.
    QTest::addColumn<Batch>("batch");
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("changes");
    // The first result, ordered by n: a 10, b 20, c 30.
    QTest::newRow("deleted") << Batch([](int t) {
        return Responses{documentDelete("c/b", {t}), globalReadTime()};
    }) << QStringList{"a", "c"}
                             << QStringList{"removed b 1>-1"};
    // A document that stops matching is removed just as a deleted one is.
    QTest::newRow("no longer matching") << Batch([](int t) {
        return Responses{documentRemove("c/b", {t}), globalReadTime()};
    }) << QStringList{"a", "c"} << QStringList{"removed b 1>-1"};
    QTest::newRow("changed in place") << Batch([](int t) {
        // b's n goes from 20 to 25 and stays between a and c, so its index stays 1.
        return Responses{documentChange("c/b", 25, {t}, 2), globalReadTime()};
    }) << QStringList{"a", "b", "c"} << QStringList{"modified b 1>1"};
    QTest::newRow("moved by its order key") << Batch([](int t) {
        // b's n goes from 20 to 35, past c's 30, so b moves from index 1 to 2.
        return Responses{documentChange("c/b", 35, {t}, 2), globalReadTime()};
    }) << QStringList{"a", "c", "b"} << QStringList{"modified b 1>2"};
    QTest::newRow("added") << Batch([](int t) {
        // d with n 15 falls between a (10) and b (20), at index 1.
        return Responses{documentChange("c/d", 15, {t}), globalReadTime()};
    }) << QStringList{"a", "d", "b", "c"}
                           << QStringList{"added d -1>1"};
    // Indices follow the list as each change applies in turn. Removing a from 0 leaves b,c. Adding
    // d with n 5 at 0 gives d,b,c. Changing c's n to 1 moves it from 2 to 0, giving c,d,b.
    QTest::newRow("several at once, indices as each leaves the list") << Batch([](int t) {
        return Responses{documentDelete("c/a", {t}), documentChange("c/d", 5, {t}), documentChange("c/c", 1, {t}, 2),
                         globalReadTime()};
    }) << QStringList{"c", "d", "b"} << QStringList{"removed a 0>-1", "added d -1>0", "modified c 2>0"};
    QTest::newRow("reset and resumed") << Batch([](int t) {
        // The reset result holds a, c and a new d with n 40. b is missing from it and is removed
        // from index 1, and d is added at index 2 after a and c.
        return Responses{targetChange(TargetChange::RESET, {t}),   documentChange("c/a", 10, {t}),
                         documentChange("c/c", 30, {t}),           documentChange("c/d", 40, {t}),
                         targetChange(TargetChange::CURRENT, {t}), globalReadTime()};
    }) << QStringList{"a", "c", "d"} << QStringList{"removed b 1>-1", "added d -1>2"};
}

void ListenFaultsTest::changesFollowTheResult()
{
    QFETCH(Batch, batch);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, changes);
    Seen seen;
    ScriptedListenServer server({[&](Stream& stream) {
        const int target = nextAddedTarget(stream, seen);
        // Sent out of order (c, a, b) so that the first changes show the client ordering by n: a
        // at 0, b at 1, c at 2.
        sendAll(stream, {targetChange(TargetChange::ADD, {target}), documentChange("c/c", 30, {target}),
                         documentChange("c/a", 10, {target}), documentChange("c/b", 20, {target}),
                         targetChange(TargetChange::CURRENT, {target}, "token-1"), globalReadTime()});
        sendAll(stream, batch(target));
        return untilClientGoes(stream, seen);
    }});
    FirebaseUnderTest firebase(EndpointConfig{{}, server.hostAndPort()}, QStringLiteral("scripted"));
    Received received;
    auto listener =
        firebase.firestore.listenToQuery(Query(QStringLiteral("c")).orderBy(QStringLiteral("n")), received.recorder());

    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 2, 15000);
    QCOMPARE(received.snapshots.last(), documents);
    QCOMPARE(received.changes.first(), (QStringList{"added a -1>0", "added b -1>1", "added c -1>2"}));
    QCOMPARE(received.changes.last(), changes);
    QVERIFY(received.errors.isEmpty());
}

void ListenFaultsTest::refusedTargetEndsOnlyItsListener_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    // The code is kept as an int and cast back to grpc::StatusCode inside the script.
    QTest::newRow("permission denied") << int(grpc::StatusCode::PERMISSION_DENIED) << "PERMISSION_DENIED";
    QTest::newRow("invalid argument") << int(grpc::StatusCode::INVALID_ARGUMENT) << "INVALID_ARGUMENT";
}

void ListenFaultsTest::refusedTargetEndsOnlyItsListener()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    Seen seen;
    ScriptedListenServer server({[&](Stream& stream) {
        const int allowed = nextAddedTarget(stream, seen);
        const int refused = nextAddedTarget(stream, seen);
        // The refused target is removed with an error in the middle of the allowed target's
        // result. The allowed listener must still get both of its snapshots from the same stream.
        sendAll(stream, {targetChange(TargetChange::ADD, {allowed}), targetChange(TargetChange::ADD, {refused}),
                         removedWithError(refused, grpc::StatusCode(code), "no"), documentChange("a/x", 1, {allowed}),
                         targetChange(TargetChange::CURRENT, {allowed}), globalReadTime(),
                         documentChange("a/y", 1, {allowed}), globalReadTime()});
        return untilClientGoes(stream, seen);
    }});
    FirebaseUnderTest firebase(EndpointConfig{{}, server.hostAndPort()}, QStringLiteral("scripted"));
    Received allowed;
    Received refused;
    auto first = firebase.firestore.listenToQuery(Query(QStringLiteral("a")), allowed.recorder());
    auto second = firebase.firestore.listenToQuery(Query(QStringLiteral("b")), refused.recorder());

    QTRY_COMPARE_WITH_TIMEOUT(allowed.snapshots.size(), 2, 15000);
    QCOMPARE(allowed.snapshots, (QList<QStringList>{{"x"}, {"x", "y"}}));
    QVERIFY(allowed.errors.isEmpty());
    // The refused listener hears its code once, gets no snapshot and stops being active.
    QCOMPARE(refused.errors, QStringList{expected});
    QVERIFY(refused.snapshots.isEmpty());
    QVERIFY(first->isActive());
    QVERIFY(!second->isActive());
    // A single stream throughout: refusing one target does not restart the stream.
    QCOMPARE(server.streamsOpened(), 1);
}

void ListenFaultsTest::cancelRemovesTheTarget()
{
    Seen seen;
    // Set on a server thread and read by the test, hence atomic.
    std::atomic<bool> removed = false;
    ScriptedListenServer server({[&](Stream& stream) {
        const int kept = nextAddedTarget(stream, seen);
        const int cancelled = nextAddedTarget(stream, seen);
        sendAll(stream, synced(kept, {"a/x"}, "token-a"));
        Request request;
        // Waits for the client's remove_target of the cancelled target, recording and skipping any
        // other request.
        while (stream.next(request)) {
            seen.record(request);
            if (request.remove_target() == cancelled)
                break;
        }
        // Set before a/z is sent. So once kept's second snapshot has arrived, the removal has
        // already been read.
        removed = true;
        // Late news of the cancelled target, as a server may still send before it reads the removal.
        sendAll(stream, synced(cancelled, {"b/y"}, "token-b"));
        sendAll(stream, {documentChange("a/z", 1, {kept}), globalReadTime()});
        return untilClientGoes(stream, seen);
    }});
    FirebaseUnderTest firebase(EndpointConfig{{}, server.hostAndPort()}, QStringLiteral("scripted"));
    Received kept;
    Received cancelled;
    auto first = firebase.firestore.listenToQuery(Query(QStringLiteral("a")), kept.recorder());
    auto second = firebase.firestore.listenToQuery(Query(QStringLiteral("b")), cancelled.recorder());
    // Cancels only after the first result arrives, so that both targets are by then on the stream.
    QTRY_COMPARE_WITH_TIMEOUT(kept.snapshots.size(), 1, 15000);
    second->cancel();
    QVERIFY(!second->isActive());

    QTRY_COMPARE_WITH_TIMEOUT(kept.snapshots.size(), 2, 15000);
    QVERIFY(removed);
    QCOMPARE(kept.snapshots.last(), (QStringList{"x", "z"}));
    // The late result for the cancelled target must reach neither its snapshots nor its errors.
    QCOMPARE(cancelled.snapshots, none);
    QVERIFY(cancelled.errors.isEmpty());
}

void ListenFaultsTest::expiredTokenIsRefreshedAndStreamResumed()
{
    int refreshes = 0;
    // Answers the sign-in with a first ID token, and every other request as a token refresh, which
    // it counts.
    ScriptedHttpServer auth([&](const ScriptedHttpServer::Request& request) {
        ScriptedHttpServer::Response response;
        if (request.target.contains("signInWithPassword")) {
            response.body = R"({"localId":"uid-1","email":"a@example.com","idToken":"token-first",)"
                            R"("refreshToken":"refresh-secret","expiresIn":"3600"})";
        } else {
            ++refreshes;
            response.body = R"({"id_token":"token-refreshed","refresh_token":"refresh-secret","expires_in":"3600"})";
        }
        return response;
    });
    Seen seen;
    // Records the authorization each stream was opened with.
    const auto recordAuthorization = [&seen](Stream& stream) {
        const std::lock_guard lock(seen.mutex);
        seen.authorizations.push_back(stream.metadata("authorization"));
    };
    ScriptedListenServer server({
        [&](Stream& stream) {
            recordAuthorization(stream);
            const int target = nextAddedTarget(stream, seen);
            sendAll(stream, synced(target, {"c/x"}, "token-1"));
            // Ends the first stream UNAUTHENTICATED after serving x. The client must refresh its
            // token and open a second stream.
            return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "token expired");
        },
        [&](Stream& stream) {
            recordAuthorization(stream);
            const int target = nextAddedTarget(stream, seen);
            sendAll(stream, {targetChange(TargetChange::ADD, {target}), documentChange("c/y", 1, {target}),
                             targetChange(TargetChange::CURRENT, {target}, "token-2"), globalReadTime()});
            return untilClientGoes(stream, seen);
        },
    });
    FirebaseUnderTest firebase(EndpointConfig{auth.hostAndPort(), server.hostAndPort()}, QStringLiteral("scripted"));
    const auto user = awaitResult<User>([&](QObject* context, Callback<User> done) {
        firebase.auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw"), context, done);
    });
    QVERIFY(user && user->ok());

    Received received;
    auto listener = firebase.firestore.listenToQuery(Query(QStringLiteral("c")), received.recorder());
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.size(), 2, 15000);
    QCOMPARE(received.snapshots, (QList<QStringList>{{"x"}, {"x", "y"}}));
    // One refresh, the second stream opened with the refreshed token, and the last request resumes
    // from token-1.
    QCOMPARE(refreshes, 1);
    // Held to the end of the test, since seen's fields are read directly here rather than through
    // all().
    const std::lock_guard lock(seen.mutex);
    QCOMPARE(seen.authorizations, (std::vector<std::string>{"Bearer token-first", "Bearer token-refreshed"}));
    QCOMPARE(seen.requests.back().add_target().resume_token(), std::string("token-1"));
}

void ListenFaultsTest::signOutBeforeTheStreamStartsListensWithoutTheToken()
{
    // Every auth request gets the sign-in answer.
    ScriptedHttpServer auth([](const ScriptedHttpServer::Request&) {
        ScriptedHttpServer::Response response;
        response.body = R"({"localId":"uid-1","email":"a@example.com","idToken":"token-first",)"
                        R"("refreshToken":"refresh-secret","expiresIn":"3600"})";
        return response;
    });
    Seen seen;
    const auto recordAndHold = [&seen](Stream& stream) {
        {
            const std::lock_guard lock(seen.mutex);
            seen.authorizations.push_back(stream.metadata("authorization"));
        }
        return untilClientGoes(stream, seen);
    };
    // One script per stream the client may open. Each records its authorization and then holds the
    // stream.
    ScriptedListenServer server({recordAndHold, recordAndHold, recordAndHold});
    FirebaseUnderTest firebase(EndpointConfig{auth.hostAndPort(), server.hostAndPort()}, QStringLiteral("scripted"));
    const auto user = awaitResult<User>([&](QObject* context, Callback<User> done) {
        firebase.auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw"), context, done);
    });
    QVERIFY(user && user->ok());

    // The stream is still getting the signed-in user's token when the user signs out.
    Received received;
    auto listener = firebase.firestore.listenToQuery(Query(QStringLiteral("c")), received.recorder());
    // Signs out right after the listen starts, while the stream may still be fetching the
    // signed-in token.
    firebase.auth.signOut();

    const auto lastAuthorization = [&seen]() -> std::optional<std::string> {
        const std::lock_guard lock(seen.mutex);
        return seen.authorizations.empty() ? std::nullopt : std::optional(seen.authorizations.back());
    };
    // Only the most recent stream counts: it must have come with an empty authorization, so a
    // stream opened earlier with the token does not fail the wait.
    QTRY_COMPARE_WITH_TIMEOUT(lastAuthorization(), std::optional<std::string>(""), 15000);
}

// A close meant for a stream that has just ended by itself (a sign-in at that moment) must not end
// the stream opened after it.
void ListenFaultsTest::closeOfAStreamThatEndedLeavesTheNextAlone()
{
    Seen seen;
    // The first stream fails at once. The second ends OK only if an add_target reaches it, that
    // is, only if the client kept it open.
    ScriptedListenServer server({[](Stream&) { return grpc::Status(grpc::StatusCode::UNAVAILABLE, "gone"); },
                                 [&seen](Stream& stream) {
                                     // The client is still there when its target arrives.
                                     return nextAddedTarget(stream, seen) ? grpc::Status::OK : grpc::Status::CANCELLED;
                                 }});
    std::mutex mutex;
    std::vector<int> endings;
    // Drives ListenStream directly. Results are ignored, and the ending callback records each
    // stream's end code under the mutex.
    ListenStream listen({server.hostAndPort().toStdString(), true, "projects/scripted/databases/(default)", {}},
                        {[](ListenStream::Results) {},
                         [&](int code, bool) {
                             const std::lock_guard lock(mutex);
                             endings.push_back(code);
                         }});
    auto target = queryTarget(QStringLiteral("scripted"), Query(QStringLiteral("c")));
    QVERIFY(target.ok());
    // Target id 1, with a reducer that returns an empty std::any.
    listen.add(1, std::move(target.value()), [](const QuerySnapshot&) { return std::any(); });
    const auto ended = [&] {
        const std::lock_guard lock(mutex);
        return endings;
    };

    // open returns an id naming that stream. close is given the first id only after that stream
    // has already ended.
    const int first = listen.open(QString());
    QTRY_COMPARE_WITH_TIMEOUT(ended().size(), std::size_t(1), 15000);
    listen.close(first);
    // The stale close must leave this stream alone. Had it ended it, the script would see no
    // target and return CANCELLED.
    listen.open(QString());
    QTRY_COMPARE_WITH_TIMEOUT(ended().size(), std::size_t(2), 15000);
    // Endings in order: the first stream's UNAVAILABLE, then the second's OK.
    QCOMPARE(ended(), (std::vector<int>{int(grpc::StatusCode::UNAVAILABLE), int(grpc::StatusCode::OK)}));
}

// Keepalive pings as often as the server takes them keep an idle stream. Then the connection goes
// quiet without closing (a NAT that forgot it): unanswered pings tell the listener that its data
// is not current, and it follows the data again once the network is back.
void ListenFaultsTest::quietlyLostConnectionIsNoticedAndResumed()
{
    // One second, given both to the scripted server and as the client's first keepalive figure, so
    // the client pings as often as the server takes.
    const std::chrono::milliseconds permitted(1000);
    Seen seen;
    const auto serves = [&seen](std::vector<std::string> paths) {
        return [&seen, paths](Stream& stream) {
            sendAll(stream, synced(nextAddedTarget(stream, seen), paths, "token-" + std::to_string(paths.size())));
            return untilClientGoes(stream, seen);
        };
    };
    // The second stream serves x,y, so the snapshot shows when the stream has resumed.
    ScriptedListenServer server({serves({"c/x"}), serves({"c/x", "c/y"})}, permitted);
    const QString address = server.hostAndPort();
    // The proxy sits between client and server. The server's "host:port" is split to give it its
    // target.
    FreezingProxy proxy(address.section(u':', 0, 0), quint16(address.section(u':', 1).toUInt()));
    FirebaseUnderTest firebase(EndpointConfig{{}, proxy.hostAndPort()}, QStringLiteral("scripted"));
    firebase.app.setKeepalivePings({permitted, std::chrono::milliseconds(1000)});
    Received received;
    auto listener = firebase.firestore.listenToQuery(Query(QStringLiteral("c")), received.recorder());
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots, QList<QStringList>{{"x"}}, 15000);

    // For six ping intervals the idle stream must report no error and open no second stream.
    // qWaitFor returns true if that happens, which fails the test.
    const bool lost = QTest::qWaitFor([&] { return !received.errors.isEmpty() || server.streamsOpened() > 1; },
                                      6 * permitted.count());
    QVERIFY2(!lost, qPrintable(received.timeline.join(u'|')));

    // Frozen, the pings go unanswered. Although nothing closes, the listener must hear
    // UNAVAILABLE.
    proxy.freeze();
    QTRY_COMPARE_WITH_TIMEOUT(received.errors, QStringList{"UNAVAILABLE"}, 20000);
    // thaw aborts the held connections, so the client reconnects and the second script serves x,y.
    proxy.thaw();
    QTRY_COMPARE_WITH_TIMEOUT(received.snapshots.last(), (QStringList{"x", "y"}), 30000);
    // Still a single error, and two streams only: connections taken while frozen never reached the
    // server.
    QCOMPARE(received.errors, QStringList{"UNAVAILABLE"});
    QCOMPARE(server.streamsOpened(), 2);
}

QTEST_GUILESS_MAIN(ListenFaultsTest)
#include "listen_faults_test.moc"
