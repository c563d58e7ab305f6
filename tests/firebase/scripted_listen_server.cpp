#include "scripted_listen_server.h"

#include <atomic>

const std::string scriptedDatabase = "projects/scripted/databases/(default)";

class ScriptedListenServer::Service final : public google::firestore::v1::Firestore::Service {
public:
    explicit Service(std::vector<Script> scripts) : m_scripts(std::move(scripts)) { }

    grpc::Status Listen(grpc::ServerContext* context, grpc::ServerReaderWriter<Response, Request>* stream) override
    {
        // gRPC may run different streams' Listen calls on different threads; the atomic
        // post-increment gives each stream its own index, starting at 0.
        const std::size_t index = m_opened++;
        Stream scripted(context, stream);
        // Past the script: a stream that stays open and says nothing.
        if (index >= m_scripts.size()) {
            Request ignored;
            // Reads until the client half-closes or cancels, and only then ends the stream.
            while (scripted.next(ignored)) { }
            return grpc::Status::CANCELLED;
        }
        // The script's returned status is what ends this stream.
        return m_scripts[index](scripted);
    }

    std::atomic<int> m_opened = 0;

private:
    const std::vector<Script> m_scripts;
};

ScriptedListenServer::Stream::Stream(grpc::ServerContext* context, grpc::ServerReaderWriter<Response, Request>* stream)
    : m_context(context), m_stream(stream)
{
}

bool ScriptedListenServer::Stream::next(Request& request)
{
    return m_stream->Read(&request);
}

void ScriptedListenServer::Stream::send(const Response& response)
{
    m_stream->Write(response);
}

std::string ScriptedListenServer::Stream::metadata(const std::string& key) const
{
    const auto& metadata = m_context->client_metadata();
    const auto found = metadata.find(key);
    // A missing key gives an empty string. The value is copied by data and size because gRPC's
    // string_ref need not be null-terminated.
    return found == metadata.end() ? std::string() : std::string(found->second.data(), found->second.size());
}

ScriptedListenServer::ScriptedListenServer(std::vector<Script> scripts, std::chrono::milliseconds minPingInterval)
    : m_service(std::make_unique<Service>(std::move(scripts)))
{
    grpc::ServerBuilder builder;
    // Only a positive interval is set; zero or less leaves gRPC's default ping policy.
    if (minPingInterval.count() > 0)
        builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, int(minPingInterval.count()));
    // Port 0 lets gRPC choose a free port, which BuildAndStart writes into m_port.
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &m_port);
    builder.RegisterService(m_service.get());
    m_server = builder.BuildAndStart();
}

ScriptedListenServer::~ScriptedListenServer()
{
    // A deadline of now means open streams are cancelled rather than waited for.
    m_server->Shutdown(std::chrono::system_clock::now());
}

QString ScriptedListenServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

int ScriptedListenServer::streamsOpened() const
{
    return m_service->m_opened;
}

namespace watch {

namespace {

std::string documentName(const std::string& path)
{
    // For example, "rooms/a" becomes "projects/scripted/databases/(default)/documents/rooms/a".
    return scriptedDatabase + "/documents/" + path;
}

} // namespace

ListenResponse targetChange(TargetChange::TargetChangeType type, std::vector<int> targetIds,
                            const std::string& resumeToken)
{
    ListenResponse response;
    auto* change = response.mutable_target_change();
    change->set_target_change_type(type);
    for (int id : targetIds)
        change->add_target_ids(id);
    change->set_resume_token(resumeToken);
    return response;
}

ListenResponse globalReadTime()
{
    // NO_CHANGE with no target ids and a read time marks a consistent point for all targets.
    ListenResponse response = targetChange(TargetChange::NO_CHANGE, {});
    response.mutable_target_change()->mutable_read_time()->set_seconds(1);
    return response;
}

ListenResponse removedWithError(int targetId, grpc::StatusCode code, const std::string& message)
{
    ListenResponse response = targetChange(TargetChange::REMOVE, {targetId});
    response.mutable_target_change()->mutable_cause()->set_code(int(code));
    response.mutable_target_change()->mutable_cause()->set_message(message);
    return response;
}

ListenResponse documentChange(const std::string& path, qint64 n, std::vector<int> targetIds, int updateSecond)
{
    ListenResponse response;
    auto* change = response.mutable_document_change();
    change->mutable_document()->set_name(documentName(path));
    (*change->mutable_document()->mutable_fields())["n"].set_integer_value(n);
    change->mutable_document()->mutable_update_time()->set_seconds(updateSecond);
    for (int id : targetIds)
        change->add_target_ids(id);
    return response;
}

ListenResponse documentDelete(const std::string& path, std::vector<int> targetIds)
{
    ListenResponse response;
    response.mutable_document_delete()->set_document(documentName(path));
    for (int id : targetIds)
        response.mutable_document_delete()->add_removed_target_ids(id);
    return response;
}

ListenResponse documentRemove(const std::string& path, std::vector<int> targetIds)
{
    ListenResponse response;
    response.mutable_document_remove()->set_document(documentName(path));
    for (int id : targetIds)
        response.mutable_document_remove()->add_removed_target_ids(id);
    return response;
}

ListenResponse existenceFilter(int targetId, int count)
{
    ListenResponse response;
    response.mutable_filter()->set_target_id(targetId);
    response.mutable_filter()->set_count(count);
    return response;
}

std::vector<ListenResponse> synced(int targetId, const std::vector<std::string>& paths, const std::string& resumeToken)
{
    // The result is ADD, one change per path with n set to 1, CURRENT carrying the resume token,
    // then a global read time: for two paths, five responses.
    std::vector<ListenResponse> responses{targetChange(TargetChange::ADD, {targetId})};
    for (const auto& path : paths)
        responses.push_back(documentChange(path, 1, {targetId}));
    responses.push_back(targetChange(TargetChange::CURRENT, {targetId}, resumeToken));
    responses.push_back(globalReadTime());
    return responses;
}

} // namespace watch
