#pragma once

#include "firebase/result.h"
#include "firebase/user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace firebase {

class FirebaseApp;

// Firebase Authentication by e-mail and password over the Identity Toolkit and Secure Token REST
// services. The user and the tokens live in memory only: nothing resumes a user at the next start.
// Every callback runs on the event loop, and only while its context object (if given) lives.
class Auth : public QObject {
    Q_OBJECT

public:
    explicit Auth(FirebaseApp* app, QObject* parent = nullptr);

    void signInWithEmailAndPassword(const QString& email, const QString& password, QObject* context,
                                    Callback<User> done);
    void sendPasswordResetEmail(const QString& email, QObject* context, Callback<void> done);
    void signOut();
    [[nodiscard]] std::optional<User> currentUser() const;

    // The user's ID token, refreshed first when forced or when it expires within five minutes.
    void getIdToken(bool forceRefresh, QObject* context, Callback<QString> done);
    // The ID token at once while it does not expire within five minutes; none otherwise, when
    // getIdToken would refresh it first.
    [[nodiscard]] std::optional<QString> freshIdToken() const;

    // The time source for token expiry; the system clock unless replaced.
    void setClock(std::function<QDateTime()> clock);

signals:
    void currentUserChanged();

private:
    struct Session {
        User user;
        QString idToken;
        QString refreshToken;
        QDateTime expiresAt;
    };

    // url is encoded and without the API key, which this adds.
    void post(const QByteArray& url, const QByteArray& contentType, const QByteArray& body,
              std::function<void(Result<QJsonObject>)> done);
    void startTokenRefresh();
    void finishTokenRefresh(quint64 sessionGeneration, const Result<QJsonObject>& reply);
    void replaceSession(std::optional<Session> session);
    template <typename T> void deliverLater(Callback<T> done, Result<T> result);

    FirebaseApp* m_app;
    std::function<QDateTime()> m_clock;
    std::optional<Session> m_session;
    // Changes at every sign-in and sign-out, so that a refresh started for an earlier user is dropped.
    quint64 m_sessionGeneration = 0;
    bool m_refreshing = false;
    std::vector<Callback<QString>> m_tokenWaiters;
};

} // namespace firebase
