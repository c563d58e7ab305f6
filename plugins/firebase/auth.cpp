#include "firebase/auth.h"

#include "firebase/auth_reply.h"
#include "firebase/callback_guard.h"
#include "firebase/firebase_app.h"
#include "firebase/http_client.h"

#include <QJsonDocument>
#include <QUrl>

namespace firebase {

namespace {

constexpr qint64 refreshMarginSeconds = 5 * 60;

QByteArray jsonBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The services send expiresIn as a string of seconds; a number is taken as well.
std::optional<qint64> readSeconds(const QJsonValue& value)
{
    bool ok = value.isDouble();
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

bool endsTheSession(const QString& code)
{
    return code == QLatin1String("user-token-expired") || code == QLatin1String("invalid-user-token")
        || code == QLatin1String("user-disabled") || code == QLatin1String("user-not-found");
}

} // namespace

Auth::Auth(FirebaseApp* app, QObject* parent)
    : QObject(parent), app_(app), clock_([] { return QDateTime::currentDateTimeUtc(); })
{
}

void Auth::signInWithEmailAndPassword(const QString& email, const QString& password, QObject* context,
                                      Callback<User> done)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    post(app_->endpoints().identityToolkitBase() + "/accounts:signInWithPassword", "application/json", jsonBody(body),
         [this, done = guarded(context, std::move(done))](Result<QJsonObject> reply) {
             if (!reply.ok())
                 return done(reply.error());
             const QJsonObject& json = reply.value();
             Session session{User{json.value(QLatin1String("localId")).toString(),
                                  json.value(QLatin1String("email")).toString()},
                             json.value(QLatin1String("idToken")).toString(),
                             json.value(QLatin1String("refreshToken")).toString(),
                             {}};
             const auto seconds = readSeconds(json.value(QLatin1String("expiresIn")));
             if (session.user.uid.isEmpty() || session.idToken.isEmpty() || session.refreshToken.isEmpty()
                 || !seconds)
                 return done(unreadableReply());
             session.expiresAt = clock_().addSecs(*seconds);
             const User user = session.user;
             replaceSession(std::move(session));
             done(user);
         });
}

void Auth::sendPasswordResetEmail(const QString& email, QObject* context, Callback<void> done)
{
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                           {QStringLiteral("email"), email}};
    post(app_->endpoints().identityToolkitBase() + "/accounts:sendOobCode", "application/json", jsonBody(body),
         [done = guarded(context, std::move(done))](Result<QJsonObject> reply) {
             if (!reply.ok())
                 return done(reply.error());
             done(Result<void>());
         });
}

void Auth::signOut()
{
    if (session_)
        replaceSession(std::nullopt);
}

std::optional<User> Auth::currentUser() const
{
    if (!session_)
        return std::nullopt;
    return session_->user;
}

void Auth::getIdToken(bool forceRefresh, QObject* context, Callback<QString> done)
{
    done = guarded(context, std::move(done));
    if (!session_)
        return deliverLater(std::move(done), Result<QString>(noCurrentUser()));
    const bool fresh = clock_().secsTo(session_->expiresAt) > refreshMarginSeconds;
    if (fresh && !forceRefresh)
        return deliverLater(std::move(done), Result<QString>(session_->idToken));
    tokenWaiters_.push_back(std::move(done));
    if (!refreshing_)
        startTokenRefresh();
}

void Auth::setClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
}

void Auth::post(const QByteArray& url, const QByteArray& contentType, const QByteArray& body,
                std::function<void(Result<QJsonObject>)> done)
{
    const auto options = app_->options();
    if (!options.ok())
        return deliverLater(std::move(done), Result<QJsonObject>(options.error()));
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl::fromEncoded(url + "?key=" + QUrl::toPercentEncoding(options.value().apiKey),
                                    QUrl::StrictMode);
    request.contentType = contentType;
    request.body = body;
    app_->http().send(request, this, [done = std::move(done)](HttpReply reply) { done(readAuthReply(reply)); });
}

void Auth::startTokenRefresh()
{
    refreshing_ = true;
    const QByteArray body = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(session_->refreshToken);
    post(app_->endpoints().secureTokenBase() + "/token", "application/x-www-form-urlencoded", body,
         [this, generation = sessionGeneration_](Result<QJsonObject> reply) { finishTokenRefresh(generation, reply); });
}

void Auth::finishTokenRefresh(quint64 sessionGeneration, const Result<QJsonObject>& reply)
{
    refreshing_ = false;
    std::vector<Callback<QString>> waiters;
    waiters.swap(tokenWaiters_);

    // The user changed meanwhile: answer from the session there is now.
    if (sessionGeneration != sessionGeneration_) {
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
        session_->idToken = idToken;
        if (!refreshToken.isEmpty())
            session_->refreshToken = refreshToken;
        session_->expiresAt = clock_().addSecs(*seconds);
        return idToken;
    }();

    // A refresh token the service no longer accepts ends the sign-in, as in the SDKs.
    if (!outcome.ok() && endsTheSession(outcome.error().code))
        replaceSession(std::nullopt);
    for (auto& waiter : waiters)
        waiter(outcome);
}

void Auth::replaceSession(std::optional<Session> session)
{
    session_ = std::move(session);
    ++sessionGeneration_;
    emit currentUserChanged();
}

template <typename T>
void Auth::deliverLater(Callback<T> done, Result<T> result)
{
    QMetaObject::invokeMethod(
        this, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
        Qt::QueuedConnection);
}

} // namespace firebase
