#pragma once

#include "backend_actions.h"
#include "backend_reply.h"
#include "id_token_source.h"

#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// The one way screens reach the backend: a JSON POST to <address>/ordana, carrying the
// signed-in user's ID token. No time-out and no retry of its own.
class BackendClient {
public:
    BackendClient(QNetworkAccessManager* network, QUrl backendAddress, IdTokenSource* tokens);

    using Done = std::function<void(const BackendReply&)>;

    // Sends the action; done runs on the event loop unless context is destroyed first
    // (no context: the reply is always delivered).
    void send(std::string_view type, const ActionValues& values, QObject* context, Done done);
    void sendBody(nlohmann::ordered_json body, QObject* context, Done done);

    QUrl endpoint() const;

private:
    void post(const QByteArray& body, const IdToken& token, QObject* context, Done done);

    QNetworkAccessManager* m_network;
    QUrl m_address;
    IdTokenSource* m_tokens;
};
