/*
 * Sends backend actions as JSON POST requests. send turns an action into a body, and sendBody
 * first waits for the current ID token when a token source is set. post then builds the request
 * and hands the reply to done. The context object decides whether done still runs: the token
 * callback checks a guard pointer, and the reply handler is connected with context as its
 * receiver.
 */
#include "backend_client.h"

#include "one_shot_body.h"
#include "url_path.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

BackendClient::BackendClient(QNetworkAccessManager* network, QUrl backendAddress,
                             IdTokenSource* tokens)
    : m_network(network)
    , m_address(std::move(backendAddress))
    , m_tokens(tokens)
{
}

QUrl BackendClient::endpoint() const
{
    return withAppendedPath(m_address, QStringLiteral("/ordana"));
}

void BackendClient::send(std::string_view type, const ActionValues& values, QObject* context,
                         Done done)
{
    sendBody(backendActionBody(type, values), context, std::move(done));
}

void BackendClient::sendBody(nlohmann::ordered_json body, QObject* context, Done done)
{
    // Without a context the network manager stands in, so done is delivered for as long as the
    // manager lives.
    if (!context)
        context = m_network;
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    if (!m_tokens) {
        post(bytes, IdToken{}, context, std::move(done));
        return;
    }
    // The token may arrive after context is gone; the guard is then null and the body is never
    // posted.
    QPointer<QObject> guard(context);
    m_tokens->currentIdToken(context, [this, bytes, guard, done = std::move(done)](
                                          const IdToken& token) {
        if (!guard)
            return;
        // A signed-in user whose token could not be fetched gets a transport failure. A signed-out
        // token is posted without an Authorization header.
        if (token.signedIn && !token.error.isEmpty()) {
            done(BackendReply::fromTransportError(token.error));
            return;
        }
        post(bytes, token, guard, done);
    });
}

void BackendClient::post(const QByteArray& body, const IdToken& token, QObject* context, Done done)
{
    QNetworkRequest request(endpoint());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (token.signedIn)
        request.setRawHeader("Authorization", "Bearer " + token.token.toUtf8());
    // Qt silently resends a request whose connection closes before the reply; an action must
    // reach the backend at most once, so its body is readable once and never buffered.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // A redirect would carry the token elsewhere: the frame takes a redirect as the reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    auto* upload = new OneShotBody(body);
    QNetworkReply* reply = m_network->post(request, upload);
    // The body is parented to the reply, so both are freed together by the deleteLater below.
    upload->setParent(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Any HTTP status, including error and redirect statuses, becomes an HTTP reply; only a
        // reply with no status counts as a transport failure.
        if (status.isValid())
            done(BackendReply::fromHttp(status.toInt(), reply->readAll()));
        else
            done(BackendReply::fromTransportError(reply->errorString()));
    });
}
