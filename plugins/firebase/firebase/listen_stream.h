#pragma once

#include "firebase/keepalive_pings.h"
#include "firebase/snapshot_reducer.h"
#include "firebase/watch_state.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace grpc {
class Channel;
class ClientContext;
template <class W, class R> class ClientReaderWriter;
} // namespace grpc

namespace firebase {

// Firestore's Listen stream on threads of its own: one reads the stream, keeps the watch state
// (decoding included) and reduces each new snapshot with its target's reducer; one writes the
// requests. The UI thread only adds and removes targets and opens the stream with credentials; it
// hears of reduced values, listener errors and the stream's end through the handlers, which run on
// the reading thread.
class ListenStream {
public:
    struct Endpoint {
        // host:port
        std::string address;
        bool plaintext = false;
        // "projects/P/databases/(default)"
        std::string database;
        KeepalivePings keepalive;
    };
    struct Results {
        std::vector<std::pair<int, std::any>> values;
        std::vector<std::pair<int, Error>> errors;
    };
    struct Handlers {
        std::function<void(Results)> results;
        // The stream ended with this status; heard is whether anything came back on it.
        std::function<void(int code, bool heard)> ended;
    };

    ListenStream(const Endpoint& endpoint, Handlers handlers);
    ~ListenStream();

    void add(int targetId, WatchTarget target, SnapshotReducer reduce);
    void remove(int targetId);
    void forgetResumeTokens();

    // Starts a stream with this ID token (empty: none) unless one is running; the number of the
    // stream that runs or will run.
    int open(const QString& idToken);
    // Ends that stream, at once or as soon as it starts; ended() reports it. A stream that has
    // already ended is left alone, and so is every later one.
    void close(int stream);

private:
    using Stream =
        grpc::ClientReaderWriter<google::firestore::v1::ListenRequest, google::firestore::v1::ListenResponse>;

    void readLoop();
    void writeLoop();
    void runStream(std::unique_lock<std::mutex>& lock, int number, const std::string& idToken);
    void send(google::firestore::v1::ListenRequest request);
    // Called with the mutex released: the reducers may take long.
    static Results reduce(WatchEvents events, const std::vector<SnapshotReducer>& reducers);

    const std::string m_database;
    const Handlers m_handlers;
    std::shared_ptr<grpc::Channel> m_channel; // the reading thread's own

    std::mutex m_mutex;
    std::condition_variable m_wake;
    WatchState m_state;
    std::map<int, SnapshotReducer> m_reducers;
    std::optional<std::string> m_pendingToken;
    int m_lastStream = 0; // the number of the latest stream opened
    int m_runningStream = 0; // the number of the stream whose context is set
    int m_closeRequested = 0; // the number of a stream to end as soon as it starts
    grpc::ClientContext* m_context = nullptr;
    Stream* m_stream = nullptr;
    std::deque<google::firestore::v1::ListenRequest> m_writes;
    bool m_writing = false;
    bool m_stopping = false;

    std::thread m_reader;
    std::thread m_writer;
};

} // namespace firebase
