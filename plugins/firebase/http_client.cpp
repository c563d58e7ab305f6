/*
 * Sends one HTTP request through a shared QNetworkAccessManager and hands the outcome to a
 * callback as an HttpReply: either an HTTP status and body, or a transport failure with a timeout
 * flag and a description free of the URL. Time limits set with setTimeLimits apply to requests
 * sent after the call.
 */
#include "firebase/http_client.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace firebase {

namespace {

// Qt's errorString() names the URL, and the URL may carry the API key: describe the failure
// from the error kind alone.
QString describeTransportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The server refused the connection.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection before it replied.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The server's host name was not found.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The server did not answer in time.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The secure connection to the server failed.");
    default:
        // Other errors are named by their enum key, e.g. "The network request failed
        // (ProxyNotFoundError)."
        return QStringLiteral("The network request failed (%1).")
            .arg(QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    }
}

} // namespace

HttpClient::HttpClient(QNetworkAccessManager* network, QObject* parent) : QObject(parent), m_network(network) { }

void HttpClient::setTimeLimits(const TimeLimits& limits)
{
    m_limits = limits;
}

void HttpClient::send(const HttpRequest& request, QObject* receiver, std::function<void(HttpReply)> done)
{
    QNetworkRequest networkRequest(request.url);
    // Requests carry credentials: never follow a redirect elsewhere.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (!request.bearerToken.isEmpty())
        networkRequest.setRawHeader("Authorization", "Bearer " + request.bearerToken.toUtf8());

    QNetworkReply* reply = m_network->sendCustomRequest(networkRequest, request.method, request.body);
    const ReplyTimeLimit* limit = ReplyTimeLimit::attach(reply, m_limits);
    // deleteLater only runs once control returns to the event loop, so the reply is still alive in
    // the callback below even though this connection is made first.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // The callback runs in the receiver's context; if the receiver is destroyed first, the
    // connection goes away and done is never called.
    connect(reply, &QNetworkReply::finished, receiver, [reply, limit, done = std::move(done)] {
        HttpReply result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const auto error = reply->error();
        // Errors below 200 are the network's and the proxy's; above, Qt's names for HTTP statuses.
        const bool transportFailed = !status.isValid() || (error != QNetworkReply::NoError && error < 200);
        if (transportFailed) {
            result.timedOut = limit->expired() || error == QNetworkReply::TimeoutError;
            result.transportError = describeTransportError(result.timedOut ? QNetworkReply::TimeoutError : error);
        } else {
            result.status = status.toInt();
            result.body = reply->readAll();
        }
        done(std::move(result));
    });
}

} // namespace firebase
