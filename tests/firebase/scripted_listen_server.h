#pragma once

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A Firestore Listen service on 127.0.0.1 that plays one scripted stream per connection, for the
// watch protocol's faults the emulator cannot produce. Scripts run on the server's threads.
class ScriptedListenServer {
public:
    using Request = google::firestore::v1::ListenRequest;
    using Response = google::firestore::v1::ListenResponse;

    // One stream as its script sees it.
    class Stream {
    public:
        // The client's next request; false when the client has gone.
        bool next(Request& request);
        void send(const Response& response);
        [[nodiscard]] std::string metadata(const std::string& key) const;

        Stream(grpc::ServerContext* context, grpc::ServerReaderWriter<Response, Request>* stream);

    private:
        grpc::ServerContext* m_context;
        grpc::ServerReaderWriter<Response, Request>* m_stream;
    };
    // Returns the status the stream ends with.
    using Script = std::function<grpc::Status(Stream&)>;

    // Pings from a client more often than minPingInterval count against it, as on any gRPC server
    // (five minutes unless given).
    explicit ScriptedListenServer(std::vector<Script> scripts, std::chrono::milliseconds minPingInterval = {});
    ~ScriptedListenServer();

    [[nodiscard]] QString hostAndPort() const;
    // Streams opened so far.
    [[nodiscard]] int streamsOpened() const;

private:
    class Service;

    std::unique_ptr<Service> m_service;
    std::unique_ptr<grpc::Server> m_server;
    int m_port = 0;
};

// Building blocks of the scripts: the server's side of the watch protocol.
namespace watch {

using google::firestore::v1::ListenResponse;
using google::firestore::v1::TargetChange;

ListenResponse targetChange(TargetChange::TargetChangeType type, std::vector<int> targetIds,
                            const std::string& resumeToken = {});
// The consistent point at which the client hands on snapshots.
ListenResponse globalReadTime();
ListenResponse removedWithError(int targetId, grpc::StatusCode code, const std::string& message);
// A document "projects/P/databases/(default)/documents/<path>" with a field n, in these targets.
ListenResponse documentChange(const std::string& path, qint64 n, std::vector<int> targetIds, int updateSecond = 1);
ListenResponse documentDelete(const std::string& path, std::vector<int> targetIds);
// The document left these targets' results (it no longer matches), though it still exists.
ListenResponse documentRemove(const std::string& path, std::vector<int> targetIds);
ListenResponse existenceFilter(int targetId, int count);
// The whole answer to a new target: ADD, the documents, CURRENT and a read time.
std::vector<ListenResponse> synced(int targetId, const std::vector<std::string>& paths, const std::string& resumeToken);

} // namespace watch
