#pragma once

#include "backend_actions.h"
#include "backend_reply.h"
#include "id_token_source.h"

#include <firebase/reply_time_limit.h>

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The one way screens reach the backend: a JSON POST to <address>/ordana, carrying the
// signed-in user's ID token. A request past its time limits fails like a dropped connection; a
// refused session is retried once with a refreshed ID token, and no other retry is made.
class BackendClient {
public:
    BackendClient(QNetworkAccessManager* network, QUrl backendAddress, IdTokenSource* tokens,
                  firebase::TimeLimits limits);

    using Done = std::function<void(const BackendReply&)>;

    // Sends the action; done runs on the event loop unless context is destroyed first
    // (no context: the reply is always delivered).
    void send(std::string_view type, const ActionValues& values, QObject* context, Done done);
    void sendBody(nlohmann::ordered_json body, QObject* context, Done done);

    [[nodiscard]] QUrl endpoint() const;

private:
    // refused: the first reply, when this is the retry after the session was refused.
    void postWithToken(const QByteArray& body, std::optional<BackendReply> refused, QObject* context, Done done);
    void post(const QByteArray& body, const IdToken& token, QObject* context, Done done);

    QNetworkAccessManager* m_network;
    QUrl m_address;
    IdTokenSource* m_tokens;
    firebase::TimeLimits m_limits;
};
