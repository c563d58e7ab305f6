/*
 * Serves every listener from one ListenStream, created on the first successful add and shared by
 * all targets. Results and stream ends arrive on the stream's threads and are queued back onto
 * this object's thread, where deliver hands values to listeners and fail ends them. When the
 * stream ends, openStream runs again after a growing, jittered delay. After UNAUTHENTICATED it
 * refetches the ID token once with a forced refresh. A change of user drops resume tokens and
 * restarts the stream. Listeners hear one UNAVAILABLE error per outage, not one per retry.
 */
#include "firebase/live_queries.h"

#include "firebase/auth.h"
#include "firebase/firebase_app.h"
#include "firebase/listen_stream.h"
#include "firebase/watch_state.h"
#include "firebase/watch_targets.h"

#include <grpcpp/support/status_code_enum.h>

#include <QPointer>

namespace firebase {

namespace {

// The reconnect delay starts at one second and grows by half each time up to one minute; see
// nextDelay.
constexpr std::chrono::milliseconds firstDelay{1000};
constexpr std::chrono::milliseconds longestDelay{60000};

// Uses the emulator authority when one is set, and the public Firestore host on port 443
// otherwise. The second field is true only for the emulator. Gives nullopt when the app's options
// cannot be read.
std::optional<ListenStream::Endpoint> endpointOf(const FirebaseApp& app)
{
    const auto options = app.options();
    if (!options.ok())
        return std::nullopt;
    const QString host = app.endpoints().firestoreEmulatorAuthority();
    return ListenStream::Endpoint{
        host.isEmpty() ? std::string("firestore.googleapis.com:443") : host.toStdString(), !host.isEmpty(),
        QStringLiteral("projects/%1/databases/(default)").arg(options.value().projectId).toStdString(),
        app.keepalivePings()};
}

} // namespace

LiveQueries::LiveQueries(FirebaseApp* app, Auth* auth, QObject* parent)
    : LiveListening(parent), m_app(app), m_auth(auth)
{
    // Single-shot, so each failed attempt schedules exactly one openStream.
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &LiveQueries::openStream);
    if (m_auth) {
        // Another user reads under other rules: start again without the last user's resume tokens.
        connect(m_auth, &Auth::currentUserChanged, this, [this] {
            // Before the first add there is no stream, so there are no tokens to forget and
            // nothing to restart.
            if (!m_stream)
                return;
            m_stream->forgetResumeTokens();
            // When the stream is not running, the next openStream already reads the new user's
            // token, so forgetting the tokens is enough.
            if (m_running) {
                // A stream still waiting for its token starts again from the token on.
                m_restartRequested = true;
                if (m_openStream)
                    m_stream->close(m_openStream);
            }
        });
    }
}

LiveQueries::~LiveQueries()
{
    // Joins the stream's threads before anything they report to goes.
    m_stream.reset();
}

// Unreadable app options still produce an id; the error reaches the listener later through add.
int LiveQueries::addQuery(const Query& query, SnapshotReducer reduce, ReducedDelivery deliver)
{
    const auto options = m_app->options();
    return add(options.ok() ? queryTarget(options.value().projectId, query) : Result<WatchTarget>(options.error()),
               std::move(reduce), std::move(deliver));
}

int LiveQueries::addDocument(const QString& documentPath, SnapshotReducer reduce, ReducedDelivery deliver)
{
    const auto options = m_app->options();
    return add(options.ok() ? documentTarget(options.value().projectId, documentPath)
                            : Result<WatchTarget>(options.error()),
               std::move(reduce), std::move(deliver));
}

int LiveQueries::add(Result<WatchTarget> target, SnapshotReducer reduce, ReducedDelivery deliver)
{
    // The id and its delivery are registered before anything can fail. A failure is then queued,
    // so the caller already holds the id when the error arrives. If the id was removed first, fail
    // finds nothing and delivers nothing.
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(deliver));
    if (!target.ok()) {
        QMetaObject::invokeMethod(
            this, [this, id, error = target.error()] { fail(id, error); }, Qt::QueuedConnection);
        return id;
    }
    if (!m_stream) {
        const auto endpoint = endpointOf(*m_app);
        if (!endpoint) {
            QMetaObject::invokeMethod(
                this, [this, id, error = m_app->options().error()] { fail(id, error); }, Qt::QueuedConnection);
            return id;
        }
        // Stream callbacks run off this thread; each is queued onto this object's thread, so
        // deliver and streamEnded touch m_listeners only there.
        const QPointer<LiveQueries> self(this);
        m_stream = std::make_unique<ListenStream>(
            *endpoint,
            ListenStream::Handlers{
                [self](ListenStream::Results results) {
                    QMetaObject::invokeMethod(
                        self, [self, results = std::move(results)] { self->deliver(results.values, results.errors); },
                        Qt::QueuedConnection);
                },
                [self](int code, bool heard) {
                    QMetaObject::invokeMethod(
                        self, [self, code, heard] { self->streamEnded(code, heard); }, Qt::QueuedConnection);
                }});
    }
    m_stream->add(id, std::move(target.value()), std::move(reduce));
    // startStream does nothing while a stream runs or a reconnect is pending; the target was still
    // handed to the stream above.
    startStream();
    return id;
}

void LiveQueries::remove(int id)
{
    // The stream is told only about ids still held, so removing twice, or after fail, reaches it
    // once.
    if (m_listeners.erase(id) && m_stream)
        m_stream->remove(id);
}

bool LiveQueries::isListening(int id) const
{
    return m_listeners.count(id) > 0;
}

void LiveQueries::startStream()
{
    // A pending reconnect is not cut short by a new listener; the timer's openStream picks it up.
    if (m_running || m_reconnect.isActive())
        return;
    openStream();
}

void LiveQueries::openStream()
{
    // m_running is set before the token fetch, so a startStream during the fetch does not open a
    // second stream.
    m_running = true;
    m_openStream = 0;
    // Signed-out use opens the stream with an empty token right away.
    if (!m_auth || !m_auth->currentUser()) {
        m_openStream = m_stream->open(QString());
        return;
    }
    // Forces a token refresh only on the first open after streamEnded saw UNAUTHENTICATED.
    const bool force = std::exchange(m_refreshToken, false);
    m_auth->getIdToken(force, this, [this](Result<QString> token) {
        if (std::exchange(m_restartRequested, false))
            return openStream();
        // Offline, or the service is down: try again later. A session that ended reads without a user.
        if (!token.ok() && m_auth->currentUser()) {
            m_running = false;
            reportDown();
            m_reconnect.start(nextDelay());
            return;
        }
        m_openStream = m_stream->open(token.ok() ? token.value() : QString());
    });
}

void LiveQueries::streamEnded(int code, bool heard)
{
    m_running = false;
    m_openStream = 0;
    // A stream that heard a response resets the backoff and the UNAUTHENTICATED count.
    if (heard) {
        m_backoff = std::chrono::milliseconds(0);
        m_unauthenticatedInARow = 0;
    }
    // With no listeners left the stream stays closed until add calls startStream again.
    if (m_listeners.empty())
        return;
    if (std::exchange(m_restartRequested, false))
        return openStream();
    // An expired ID token: refresh it and go on at once, unless the new one is refused as well.
    if (code == grpc::StatusCode::UNAUTHENTICATED) {
        m_refreshToken = true;
        if (m_unauthenticatedInARow++ == 0)
            return openStream();
    } else {
        m_unauthenticatedInARow = 0;
    }
    reportDown();
    m_reconnect.start(nextDelay());
}

void LiveQueries::reportDown()
{
    // Only the first failure since values last arrived is reported; deliver clears the flag.
    if (std::exchange(m_reportedDown, true))
        return;
    const Error down{QStringLiteral("UNAVAILABLE"),
                     QStringLiteral("The live connection to the database is down; reconnecting.")};
    // Listeners may add or remove listeners meanwhile.
    const auto listeners = m_listeners;
    for (const auto& [id, deliver] : listeners) {
        if (m_listeners.count(id))
            deliver(down);
    }
}

// Example: successive delays of 1000, 1500, 2250 and 3375 ms, capped at 60000. Jitter then scales
// each by 0.5 to 1.5, so 1500 becomes somewhere between 750 and 2250.
std::chrono::milliseconds LiveQueries::nextDelay()
{
    m_backoff = m_backoff.count() == 0 ? firstDelay
                                       : std::min(longestDelay, std::chrono::milliseconds(m_backoff.count() * 3 / 2));
    // Up to half the delay either way, so that many clients do not come back at once.
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    return std::chrono::milliseconds(qint64(double(m_backoff.count()) * spread(m_jitter)));
}

void LiveQueries::deliver(const std::vector<std::pair<int, std::any>>& values,
                          const std::vector<std::pair<int, Error>>& errors)
{
    // Values from a batch go out before its errors. A value for an id removed while it was queued
    // is dropped.
    if (!values.empty())
        m_reportedDown = false;
    for (const auto& [id, value] : values) {
        const auto found = m_listeners.find(id);
        if (found == m_listeners.end())
            continue;
        // The listener may add or remove listeners meanwhile.
        const ReducedDelivery deliver = found->second;
        deliver(value);
    }
    for (const auto& [id, error] : errors)
        fail(id, error);
}

// An error ends a listener. It is erased and its target removed before the callback runs, so
// isListening is already false inside it and the callback may add a new listener.
void LiveQueries::fail(int id, const Error& error)
{
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end())
        return;
    const ReducedDelivery deliver = std::move(found->second);
    m_listeners.erase(found);
    if (m_stream)
        m_stream->remove(id);
    deliver(error);
}

} // namespace firebase
