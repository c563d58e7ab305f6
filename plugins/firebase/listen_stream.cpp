#include "firebase/listen_stream.h"

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <QUrl>

namespace firebase {

namespace {

std::shared_ptr<grpc::Channel> channelTo(const ListenStream::Endpoint& endpoint)
{
    grpc::ChannelArguments arguments;
    // Our own backoff decides when to try again; the channel must not hold a retry back longer.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 500);
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 500);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
    const auto credentials = endpoint.plaintext ? grpc::InsecureChannelCredentials()
                                                : grpc::SslCredentials(grpc::SslCredentialsOptions());
    return grpc::CreateCustomChannel(endpoint.address, credentials, arguments);
}

} // namespace

ListenStream::ListenStream(const Endpoint& endpoint, Handlers handlers)
    : database_(endpoint.database), handlers_(std::move(handlers)), channel_(channelTo(endpoint)),
      state_(endpoint.database)
{
    reader_ = std::thread([this] { readLoop(); });
    writer_ = std::thread([this] { writeLoop(); });
}

ListenStream::~ListenStream()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (context_)
            context_->TryCancel();
    }
    wake_.notify_all();
    reader_.join();
    writer_.join();
}

void ListenStream::add(int targetId, WatchTarget target, SnapshotReducer reduce)
{
    const std::lock_guard lock(mutex_);
    reducers_.insert_or_assign(targetId, std::move(reduce));
    auto request = state_.add(targetId, std::move(target));
    if (stream_)
        send(std::move(request));
}

void ListenStream::remove(int targetId)
{
    const std::lock_guard lock(mutex_);
    reducers_.erase(targetId);
    auto request = state_.remove(targetId);
    if (request && stream_)
        send(std::move(*request));
}

void ListenStream::forgetResumeTokens()
{
    const std::lock_guard lock(mutex_);
    state_.forgetResumeTokens();
}

void ListenStream::open(const QString& idToken)
{
    {
        const std::lock_guard lock(mutex_);
        if (context_)
            return;
        pendingToken_ = idToken.toStdString();
    }
    wake_.notify_all();
}

void ListenStream::close()
{
    const std::lock_guard lock(mutex_);
    if (context_)
        context_->TryCancel();
}

// Called with the mutex held.
void ListenStream::send(google::firestore::v1::ListenRequest request)
{
    writes_.push_back(std::move(request));
    wake_.notify_all();
}

void ListenStream::readLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pendingToken_; });
        if (stopping_)
            return;
        const std::string idToken = std::move(*pendingToken_);
        pendingToken_.reset();
        runStream(lock, idToken);
    }
}

void ListenStream::runStream(std::unique_lock<std::mutex>& lock, const std::string& idToken)
{
    grpc::ClientContext context;
    if (!idToken.empty())
        context.AddMetadata("authorization", "Bearer " + idToken);
    context.AddMetadata("google-cloud-resource-prefix", database_);
    context.AddMetadata("x-goog-request-params",
                        "database=" + QUrl::toPercentEncoding(QString::fromStdString(database_)).toStdString());
    context_ = &context;
    lock.unlock();

    auto stub = google::firestore::v1::Firestore::NewStub(channel_);
    std::unique_ptr<Stream> stream = stub->Listen(&context);

    lock.lock();
    stream_ = stream.get();
    for (auto& request : state_.restart())
        send(std::move(request));
    lock.unlock();

    google::firestore::v1::ListenResponse response;
    bool heard = false;
    while (stream->Read(&response)) {
        heard = true;
        lock.lock();
        WatchEvents events = state_.handle(response);
        for (auto& request : events.requests)
            send(std::move(request));
        // Copied: the UI thread may remove a target while its reducer runs.
        std::vector<SnapshotReducer> reducers;
        reducers.reserve(events.snapshots.size());
        for (const auto& [id, snapshot] : events.snapshots) {
            const auto found = reducers_.find(id);
            reducers.push_back(found == reducers_.end() ? SnapshotReducer() : found->second);
        }
        lock.unlock();
        if (!events.snapshots.empty() || !events.errors.empty())
            handlers_.results(reduce(std::move(events), reducers));
    }

    lock.lock();
    stream_ = nullptr;
    writes_.clear();
    wake_.wait(lock, [this] { return !writing_; });
    lock.unlock();
    const grpc::Status status = stream->Finish();
    lock.lock();
    context_ = nullptr;
    if (stopping_)
        return;
    lock.unlock();
    handlers_.ended(int(status.error_code()), QString::fromStdString(status.error_message()), heard);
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
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (stream_ && !writes_.empty()); });
        if (stopping_)
            return;
        const auto request = std::move(writes_.front());
        writes_.pop_front();
        Stream* stream = stream_;
        writing_ = true;
        lock.unlock();
        stream->Write(request);
        lock.lock();
        writing_ = false;
        wake_.notify_all();
    }
}

} // namespace firebase
