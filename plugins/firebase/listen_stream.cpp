#include "firebase/listen_stream.h"

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <QUrl>

#include <utility>

namespace firebase {

namespace {

std::shared_ptr<grpc::Channel> channelTo(const ListenStream::Endpoint& endpoint)
{
    grpc::ChannelArguments arguments;
    // Our own backoff decides when to try again; the channel must not hold a retry back longer.
    // The minimum backoff is left alone: gRPC also takes it as the connect timeout, and a server
    // just started (a cold emulator) can take longer than that to answer the handshake.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 500);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
    // A stream may stay quiet for hours while its connection is gone: ping it, only while the
    // stream is open (servers refuse pings on a connection without calls), and keep pinging however
    // long no data comes, never more often than the interval (see KeepalivePings).
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, int(endpoint.keepalive.interval.count()));
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, int(endpoint.keepalive.timeout.count()));
    arguments.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0);
    arguments.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    arguments.SetInt(GRPC_ARG_HTTP2_MIN_SENT_PING_INTERVAL_WITHOUT_DATA_MS, int(endpoint.keepalive.interval.count()));
    const auto credentials =
        endpoint.plaintext ? grpc::InsecureChannelCredentials() : grpc::SslCredentials(grpc::SslCredentialsOptions());
    return grpc::CreateCustomChannel(endpoint.address, credentials, arguments);
}

} // namespace

ListenStream::ListenStream(const Endpoint& endpoint, Handlers handlers)
    : m_database(endpoint.database), m_handlers(std::move(handlers)), m_state(endpoint.database)
{
    // The first channel starts gRPC, which takes long: not on the caller's (the UI) thread.
    m_reader = std::thread([this, endpoint] {
        m_channel = channelTo(endpoint);
        readLoop();
    });
    m_writer = std::thread([this] { writeLoop(); });
}

ListenStream::~ListenStream()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_context)
            m_context->TryCancel();
    }
    m_wake.notify_all();
    m_reader.join();
    m_writer.join();
}

void ListenStream::add(int targetId, WatchTarget target, SnapshotReducer reduce)
{
    const std::lock_guard lock(m_mutex);
    m_reducers.insert_or_assign(targetId, std::move(reduce));
    auto request = m_state.add(targetId, std::move(target));
    if (m_stream)
        send(std::move(request));
}

void ListenStream::remove(int targetId)
{
    const std::lock_guard lock(m_mutex);
    m_reducers.erase(targetId);
    auto request = m_state.remove(targetId);
    if (request && m_stream)
        send(std::move(*request));
}

void ListenStream::forgetResumeTokens()
{
    const std::lock_guard lock(m_mutex);
    m_state.forgetResumeTokens();
}

int ListenStream::open(const QString& idToken)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_context)
            return m_runningStream;
        if (!m_pendingToken)
            ++m_lastStream;
        m_pendingToken = idToken.toStdString();
    }
    m_wake.notify_all();
    return m_lastStream;
}

void ListenStream::close(int stream)
{
    const std::lock_guard lock(m_mutex);
    if (m_context && stream == m_runningStream)
        m_context->TryCancel();
    else if (stream == m_lastStream && m_pendingToken)
        m_closeRequested = stream;
}

// Called with the mutex held.
void ListenStream::send(google::firestore::v1::ListenRequest request)
{
    m_writes.push_back(std::move(request));
    m_wake.notify_all();
}

void ListenStream::readLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pendingToken; });
        if (m_stopping)
            return;
        const std::string idToken = std::move(*m_pendingToken);
        m_pendingToken.reset();
        runStream(lock, m_lastStream, idToken);
    }
}

void ListenStream::runStream(std::unique_lock<std::mutex>& lock, int number, const std::string& idToken)
{
    grpc::ClientContext context;
    if (!idToken.empty())
        context.AddMetadata("authorization", "Bearer " + idToken);
    context.AddMetadata("google-cloud-resource-prefix", m_database);
    context.AddMetadata("x-goog-request-params",
                        "database=" + QUrl::toPercentEncoding(QString::fromStdString(m_database)).toStdString());
    m_context = &context;
    m_runningStream = number;
    if (std::exchange(m_closeRequested, 0) == number)
        context.TryCancel();
    lock.unlock();

    auto stub = google::firestore::v1::Firestore::NewStub(m_channel);
    std::unique_ptr<Stream> stream = stub->Listen(&context);

    lock.lock();
    m_stream = stream.get();
    for (auto& request : m_state.restart())
        send(std::move(request));
    lock.unlock();

    google::firestore::v1::ListenResponse response;
    bool heard = false;
    while (stream->Read(&response)) {
        heard = true;
        lock.lock();
        WatchEvents events = m_state.handle(response);
        for (auto& request : events.requests)
            send(std::move(request));
        // Copied: the UI thread may remove a target while its reducer runs.
        std::vector<SnapshotReducer> reducers;
        reducers.reserve(events.snapshots.size());
        for (const auto& [id, snapshot] : events.snapshots) {
            const auto found = m_reducers.find(id);
            reducers.push_back(found == m_reducers.end() ? SnapshotReducer() : found->second);
        }
        lock.unlock();
        if (!events.snapshots.empty() || !events.errors.empty())
            m_handlers.results(reduce(std::move(events), reducers));
    }

    lock.lock();
    m_stream = nullptr;
    m_writes.clear();
    m_wake.wait(lock, [this] { return !m_writing; });
    lock.unlock();
    const grpc::Status status = stream->Finish();
    lock.lock();
    m_context = nullptr;
    if (m_stopping)
        return;
    lock.unlock();
    m_handlers.ended(int(status.error_code()), heard);
    lock.lock();
}

ListenStream::Results ListenStream::reduce(WatchEvents events, const std::vector<SnapshotReducer>& reducers)
{
    Results results{{}, std::move(events.errors)};
    for (std::size_t i = 0; i < events.snapshots.size(); ++i) {
        // A target removed meanwhile has no listener left to hand anything to.
        if (reducers[i])
            results.values.emplace_back(events.snapshots[i].first, reducers[i](events.snapshots[i].second));
    }
    return results;
}

void ListenStream::writeLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || (m_stream && !m_writes.empty()); });
        if (m_stopping)
            return;
        const auto request = std::move(m_writes.front());
        m_writes.pop_front();
        Stream* stream = m_stream;
        m_writing = true;
        lock.unlock();
        stream->Write(request);
        lock.lock();
        m_writing = false;
        m_wake.notify_all();
    }
}

} // namespace firebase
