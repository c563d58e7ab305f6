/*
 * Signs users in with email and password against Firebase Authentication's REST endpoints and
 * keeps the session: the user, an ID token, a refresh token and its expiry. Every request goes
 * through post, which adds the API key from the app options and sends it with the app's HTTP
 * client; readAuthReply parses the reply. getIdToken answers from the session while the token has
 * more than five minutes left. Otherwise it queues the caller and starts a refresh unless one is
 * already running, and every queued caller is answered when that refresh ends. A generation
 * counter, raised on each session change, tells a late refresh reply that its session is gone.
 */
#include "firebase/auth.h"

#include "firebase/auth_reply.h"
#include "firebase/callback_guard.h"
#include "firebase/firebase_app.h"
#include "firebase/http_client.h"

#include <QJsonDocument>
#include <QUrl>

namespace firebase {

namespace {

// A token within five minutes of expiry counts as stale, so any token handed out still has time to
// be used.
constexpr qint64 refreshMarginSeconds = 5 * 60;

QByteArray jsonBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The services send expiresIn as a string of seconds; a number is taken as well.
std::optional<qint64> readSeconds(const QJsonValue& value)
{
    bool ok = value.isDouble();
    // Fractions are truncated; zero, negatives and unparsable text count as missing.
    const qint64 seconds = ok ? qint64(value.toDouble()) : value.toString().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    return seconds;
}

Error unreadableReply()
{
    return Error{QStringLiteral("internal-error"),
                 QStringLiteral("Firebase Authentication sent a reply without the expected fields.")};
}

Error noCurrentUser()
{
    return Error{QStringLiteral("no-current-user"), QStringLiteral("No user is signed in.")};
}

// Error codes after which the stored session can no longer be refreshed.
bool endsTheSession(const QString& code)
{
    return code == QLatin1String("user-token-expired") || code == QLatin1String("invalid-user-token") ||
           code == QLatin1String("user-disabled") || code == QLatin1String("user-not-found");
}

} // namespace

Auth::Auth(FirebaseApp* app, QObject* parent)
    : QObject(parent), m_app(app), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

void Auth::signInWithEmailAndPassword(const QString& email, const QString& password, QObject* context,
                                      Callback<User> done)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    post(m_app->endpoints().identityToolkitBase() + "/accounts:signInWithPassword", "application/json", jsonBody(body),
         [this, done = guarded(context, std::move(done))](Result<QJsonObject> reply) {
             if (!reply.ok())
                 return done(reply.error());
             const QJsonObject& json = reply.value();
             Session session{
                 User{json.value(QLatin1String("localId")).toString(), json.value(QLatin1String("email")).toString()},
                 json.value(QLatin1String("idToken")).toString(),
                 json.value(QLatin1String("refreshToken")).toString(),
                 {}};
             const auto seconds = readSeconds(json.value(QLatin1String("expiresIn")));
             // All three strings and a positive lifetime are required; a partial reply leaves any
             // earlier session untouched.
             if (session.user.uid.isEmpty() || session.idToken.isEmpty() || session.refreshToken.isEmpty() || !seconds)
                 return done(unreadableReply());
             // Expiry counts from the clock at reply time: expiresIn "3600" gives now plus one
             // hour.
             session.expiresAt = m_clock().addSecs(*seconds);
             const User user = session.user;
             // The session is replaced, and currentUserChanged emitted, before done is called.
             replaceSession(std::move(session));
             done(user);
         });
}

void Auth::sendPasswordResetEmail(const QString& email, QObject* context, Callback<void> done)
{
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                           {QStringLiteral("email"), email}};
    post(m_app->endpoints().identityToolkitBase() + "/accounts:sendOobCode", "application/json", jsonBody(body),
         [done = guarded(context, std::move(done))](Result<QJsonObject> reply) {
             if (!reply.ok())
                 return done(reply.error());
             done(Result<void>());
         });
}

void Auth::signOut()
{
    // Signing out with no session emits nothing.
    if (m_session)
        replaceSession(std::nullopt);
}

std::optional<User> Auth::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void Auth::getIdToken(bool forceRefresh, QObject* context, Callback<QString> done)
{
    done = guarded(context, std::move(done));
    // Answers go through the event loop, so done never runs inside getIdToken, even when the
    // answer is already known.
    if (!m_session)
        return deliverLater(std::move(done), Result<QString>(noCurrentUser()));
    if (const auto fresh = freshIdToken(); fresh && !forceRefresh)
        return deliverLater(std::move(done), Result<QString>(*fresh));
    // A forced or stale request waits with the others for the single refresh.
    m_tokenWaiters.push_back(std::move(done));
    if (!m_refreshing)
        startTokenRefresh();
}

std::optional<QString> Auth::freshIdToken() const
{
    // 300 seconds or fewer left counts as stale.
    if (!m_session || m_clock().secsTo(m_session->expiresAt) <= refreshMarginSeconds)
        return std::nullopt;
    return m_session->idToken;
}

void Auth::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void Auth::post(const QByteArray& url, const QByteArray& contentType, const QByteArray& body,
                std::function<void(Result<QJsonObject>)> done)
{
    const auto options = m_app->options();
    // Missing options fail the request through the event loop, without any network call.
    if (!options.ok())
        return deliverLater(std::move(done), Result<QJsonObject>(options.error()));
    HttpRequest request;
    request.method = "POST";
    // The key is percent-encoded into the query, and strict parsing turns a malformed result into
    // an invalid URL.
    request.url = QUrl::fromEncoded(url + "?key=" + QUrl::toPercentEncoding(options.value().apiKey), QUrl::StrictMode);
    request.contentType = contentType;
    request.body = body;
    m_app->http().send(request, this, [done = std::move(done)](HttpReply reply) { done(readAuthReply(reply)); });
}

void Auth::startTokenRefresh()
{
    // Needs a session; m_refreshing stops a second refresh until finishTokenRefresh runs.
    m_refreshing = true;
    const QByteArray body =
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_session->refreshToken);
    post(
        m_app->endpoints().secureTokenBase() + "/token", "application/x-www-form-urlencoded", body,
        [this, generation = m_sessionGeneration](Result<QJsonObject> reply) { finishTokenRefresh(generation, reply); });
}

void Auth::finishTokenRefresh(quint64 sessionGeneration, const Result<QJsonObject>& reply)
{
    m_refreshing = false;
    std::vector<Callback<QString>> waiters;
    // The list is taken out first, so waiters added by callbacks belong to a new refresh.
    waiters.swap(m_tokenWaiters);

    // The user changed meanwhile: answer from the session there is now.
    if (sessionGeneration != m_sessionGeneration) {
        // Each waiter is asked again against the current session: answered from it, told there is
        // no user, or queued for a new refresh.
        for (auto& waiter : waiters)
            getIdToken(false, nullptr, std::move(waiter));
        return;
    }

    Result<QString> outcome = [&]() -> Result<QString> {
        if (!reply.ok())
            return reply.error();
        const QJsonObject& json = reply.value();
        const QString idToken = json.value(QLatin1String("id_token")).toString();
        const QString refreshToken = json.value(QLatin1String("refresh_token")).toString();
        const auto seconds = readSeconds(json.value(QLatin1String("expires_in")));
        if (idToken.isEmpty() || !seconds)
            return unreadableReply();
        m_session->idToken = idToken;
        // An empty refresh_token keeps the previous one.
        if (!refreshToken.isEmpty())
            m_session->refreshToken = refreshToken;
        m_session->expiresAt = m_clock().addSecs(*seconds);
        return idToken;
    }();

    // A refresh token the service no longer accepts ends the sign-in, as in the SDKs.
    if (!outcome.ok() && endsTheSession(outcome.error().code))
        replaceSession(std::nullopt);
    // Every waiter gets the same outcome, errors included.
    for (auto& waiter : waiters)
        waiter(outcome);
}

void Auth::replaceSession(std::optional<Session> session)
{
    m_session = std::move(session);
    // Raised on every change, sign-out included, so refresh replies for an older session are
    // recognised.
    ++m_sessionGeneration;
    emit currentUserChanged();
}

template <typename T> void Auth::deliverLater(Callback<T> done, Result<T> result)
{
    // The queued call runs on this object's thread once control is back in the event loop.
    QMetaObject::invokeMethod(
        this, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
        Qt::QueuedConnection);
}

} // namespace firebase
