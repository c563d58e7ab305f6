#pragma once

#include "firebase/live_listening.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace firebase {

class Auth;
class FirebaseApp;
class ListenStream;
struct WatchTarget;

// The app's one Listen stream as the UI thread sees it: every listener a target on it. It opens
// the stream with the user's ID token, opens it again after a failure (1 s, then 1.5 times longer
// up to a minute, with jitter) and after a sign-in or sign-out, refreshes an ID token the service
// refused, and hands each listener what its reducer made of each snapshot, or its error once, on the
// event loop. While the stream is down, each listener hears of it once as an UNAVAILABLE error and
// stays: its next value comes when data flows again.
class LiveQueries : public LiveListening {
    Q_OBJECT

public:
    LiveQueries(FirebaseApp* app, Auth* auth, QObject* parent = nullptr);
    ~LiveQueries() override;

    int addQuery(const Query& query, SnapshotReducer reduce, ReducedDelivery deliver) override;
    int addDocument(const QString& documentPath, SnapshotReducer reduce, ReducedDelivery deliver) override;
    void remove(int id) override;
    [[nodiscard]] bool isListening(int id) const override;

private:
    int add(Result<WatchTarget> target, SnapshotReducer reduce, ReducedDelivery deliver);
    void startStream();
    void openStream();
    void streamEnded(int code, bool heard);
    void deliver(const std::vector<std::pair<int, std::any>>& values, const std::vector<std::pair<int, Error>>& errors);
    void fail(int id, const Error& error);
    void reportDown();
    std::chrono::milliseconds nextDelay();

    FirebaseApp* m_app;
    Auth* m_auth;
    std::unique_ptr<ListenStream> m_stream;
    std::map<int, ReducedDelivery> m_listeners;
    int m_nextId = 1;
    bool m_running = false;
    bool m_refreshToken = false;
    bool m_restartRequested = false;
    int m_openStream = 0; // the number of the stream opened for this run; 0 while its token is on the way
    bool m_reportedDown = false;
    int m_unauthenticatedInARow = 0;
    QTimer m_reconnect;
    std::chrono::milliseconds m_backoff{0};
    std::mt19937 m_jitter{std::random_device{}()};
};

} // namespace firebase
