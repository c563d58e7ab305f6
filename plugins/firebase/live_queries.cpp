#include "firebase/live_queries.h"

#include "firebase/auth.h"
#include "firebase/firebase_app.h"
#include "firebase/listen_stream.h"
#include "firebase/watch_state.h"

#include <grpcpp/support/status_code_enum.h>

#include <QPointer>

namespace firebase {

namespace {

constexpr std::chrono::milliseconds firstDelay{1000};
constexpr std::chrono::milliseconds longestDelay{60000};

std::optional<ListenStream::Endpoint> endpointOf(const FirebaseApp& app)
{
    const auto options = app.options();
    if (!options.ok())
        return std::nullopt;
    const QString host = app.endpoints().firestoreEmulatorHost;
    return ListenStream::Endpoint{
        host.isEmpty() ? std::string("firestore.googleapis.com:443") : host.toStdString(), !host.isEmpty(),
        QStringLiteral("projects/%1/databases/(default)").arg(options.value().projectId).toStdString()};
}

} // namespace

LiveQueries::LiveQueries(FirebaseApp* app, Auth* auth, QObject* parent) : QObject(parent), app_(app), auth_(auth)
{
    reconnect_.setSingleShot(true);
    connect(&reconnect_, &QTimer::timeout, this, &LiveQueries::openStream);
    if (auth_) {
        // Another user reads under other rules: start again without the last user's resume tokens.
        connect(auth_, &Auth::currentUserChanged, this, [this] {
            if (!stream_)
                return;
            stream_->forgetResumeTokens();
            if (running_) {
                restartRequested_ = true;
                stream_->close();
            }
        });
    }
}

LiveQueries::~LiveQueries()
{
    // Joins the stream's threads before anything they report to goes.
    stream_.reset();
}

int LiveQueries::add(Result<WatchTarget> target, SnapshotReducer reduce, ReducedDelivery deliver)
{
    const int id = nextId_++;
    listeners_.emplace(id, std::move(deliver));
    if (!target.ok()) {
        QMetaObject::invokeMethod(this, [this, id, error = target.error()] { fail(id, error); }, Qt::QueuedConnection);
        return id;
    }
    if (!stream_) {
        const auto endpoint = endpointOf(*app_);
        if (!endpoint) {
            QMetaObject::invokeMethod(this, [this, id, error = app_->options().error()] { fail(id, error); },
                                      Qt::QueuedConnection);
            return id;
        }
        const QPointer<LiveQueries> self(this);
        stream_ = std::make_unique<ListenStream>(
            *endpoint,
            ListenStream::Handlers{
                [self](ListenStream::Results results) {
                    QMetaObject::invokeMethod(
                        self, [self, results = std::move(results)] { self->deliver(results.values, results.errors); },
                        Qt::QueuedConnection);
                },
                [self](int code, QString message, bool heard) {
                    QMetaObject::invokeMethod(
                        self, [self, code, message, heard] { self->streamEnded(code, message, heard); },
                        Qt::QueuedConnection);
                }});
    }
    stream_->add(id, std::move(target.value()), std::move(reduce));
    startStream();
    return id;
}

void LiveQueries::remove(int id)
{
    if (listeners_.erase(id) && stream_)
        stream_->remove(id);
}

bool LiveQueries::isListening(int id) const
{
    return listeners_.count(id) > 0;
}

void LiveQueries::startStream()
{
    if (running_ || reconnect_.isActive())
        return;
    openStream();
}

void LiveQueries::openStream()
{
    running_ = true;
    if (!auth_ || !auth_->currentUser())
        return stream_->open(QString());
    const bool force = std::exchange(refreshToken_, false);
    auth_->getIdToken(force, this, [this](Result<QString> token) {
        // Offline, or the service is down: try again later. A session that ended reads without a user.
        if (!token.ok() && auth_->currentUser()) {
            running_ = false;
            reconnect_.start(nextDelay());
            return;
        }
        stream_->open(token.ok() ? token.value() : QString());
    });
}

void LiveQueries::streamEnded(int code, const QString& message, bool heard)
{
    Q_UNUSED(message);
    running_ = false;
    if (heard) {
        backoff_ = std::chrono::milliseconds(0);
        unauthenticatedInARow_ = 0;
    }
    if (listeners_.empty())
        return;
    if (std::exchange(restartRequested_, false))
        return openStream();
    // An expired ID token: refresh it and go on at once, unless the new one is refused as well.
    if (code == grpc::StatusCode::UNAUTHENTICATED) {
        refreshToken_ = true;
        if (unauthenticatedInARow_++ == 0)
            return openStream();
    } else {
        unauthenticatedInARow_ = 0;
    }
    reconnect_.start(nextDelay());
}

std::chrono::milliseconds LiveQueries::nextDelay()
{
    backoff_ = backoff_.count() == 0 ? firstDelay
                                     : std::min(longestDelay, std::chrono::milliseconds(backoff_.count() * 3 / 2));
    // Up to half the delay either way, so that many clients do not come back at once.
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    return std::chrono::milliseconds(qint64(double(backoff_.count()) * spread(jitter_)));
}

void LiveQueries::deliver(const std::vector<std::pair<int, std::any>>& values,
                          const std::vector<std::pair<int, Error>>& errors)
{
    for (const auto& [id, value] : values) {
        const auto found = listeners_.find(id);
        if (found == listeners_.end())
            continue;
        // The listener may add or remove listeners meanwhile.
        const ReducedDelivery deliver = found->second;
        deliver(value);
    }
    for (const auto& [id, error] : errors)
        fail(id, error);
}

void LiveQueries::fail(int id, const Error& error)
{
    const auto found = listeners_.find(id);
    if (found == listeners_.end())
        return;
    const ReducedDelivery deliver = std::move(found->second);
    listeners_.erase(found);
    if (stream_)
        stream_->remove(id);
    deliver(error);
}

} // namespace firebase
