#include "backend_client.h"

#include "capped_reply_body.h"
#include "one_shot_body.h"
#include "url_path.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace {

QString replyTooLargeText()
{
    return QStringLiteral("The server's reply is larger than %1 MB").arg(BackendReply::kMaxBytes / (1024 * 1024));
}

// An error Qt raises only because of the reply's own HTTP status: the reply itself is whole.
bool errorOfStatusOnly(QNetworkReply::NetworkError error, int status)
{
    if (status < 400)
        return false;
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

QString timedOutText()
{
    return QStringLiteral("Connection problem: the server did not answer in time");
}

// Qt's own words for a broken connection are often just "Unknown error".
QString transportErrorText(QNetworkReply::NetworkError error, bool statusArrived, const QString& qtText)
{
    const QString problem = QStringLiteral("Connection problem: ");
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return problem + QStringLiteral("the server refused the connection");
    case QNetworkReply::HostNotFoundError:
        return problem + QStringLiteral("the server's address was not found");
    case QNetworkReply::TimeoutError:
        return timedOutText();
    default:
        break;
    }
    if (!statusArrived || error < QNetworkReply::ContentAccessDenied)
        return problem + QStringLiteral("the connection was lost before the server's reply arrived");
    return QStringLiteral("The server's reply could not be read (%1)").arg(qtText);
}

BackendReply readReply(const QNetworkReply& reply, const CappedReplyBody& body)
{
    if (body.tooLarge())
        return BackendReply::fromTransportError(replyTooLargeText());
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply.error();
    if (!status.isValid() || (error != QNetworkReply::NoError && !errorOfStatusOnly(error, status.toInt())))
        return BackendReply::fromTransportError(transportErrorText(error, status.isValid(), reply.errorString()));
    if (body.broken())
        return BackendReply::fromTransportError(
            QStringLiteral("The server's reply could not be read (its compressed body is damaged)"));
    return BackendReply::fromHttp(status.toInt(), body.bytes());
}

} // namespace

BackendClient::BackendClient(QNetworkAccessManager* network, QUrl backendAddress, IdTokenSource* tokens,
                             firebase::TimeLimits limits)
    : m_network(network), m_address(std::move(backendAddress)), m_tokens(tokens), m_limits(limits)
{
}

QUrl BackendClient::endpoint() const
{
    return withAppendedPath(m_address, QStringLiteral("/ordana"));
}

void BackendClient::send(std::string_view type, const ActionValues& values, QObject* context, Done done)
{
    sendBody(backendActionBody(type, values), context, std::move(done));
}

void BackendClient::sendBody(nlohmann::ordered_json body, QObject* context, Done done)
{
    if (!context)
        context = m_network;
    postWithToken(QByteArray::fromStdString(body.dump()), std::nullopt, context, std::move(done));
}

void BackendClient::postWithToken(const QByteArray& body, std::optional<BackendReply> refused, QObject* context,
                                  Done done)
{
    if (!m_tokens) {
        post(body, IdToken{}, context, std::move(done));
        return;
    }
    QPointer<QObject> guard(context);
    m_tokens->currentIdToken(
        refused.has_value(), context, [this, body, refused, guard, done = std::move(done)](const IdToken& token) {
            if (!guard)
                return;
            if (token.signedIn && !token.error.isEmpty()) {
                // A session that cannot be renewed stays refused.
                done(refused ? *refused : BackendReply::fromTransportError(token.error));
                return;
            }
            // A refused request changed nothing on the backend, so sending it again is safe.
            const bool mayRetry = token.signedIn && !refused;
            post(body, token, guard, [this, body, mayRetry, guard, done](const BackendReply& reply) {
                if (mayRetry && reply.status == BackendReply::kSessionRefused && guard)
                    return postWithToken(body, reply, guard, done);
                done(reply);
            });
        });
}

void BackendClient::post(const QByteArray& body, const IdToken& token, QObject* context, Done done)
{
    QNetworkRequest request(endpoint());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Named here, Qt leaves a compressed reply to us, to unpack no further than the cap.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    if (token.signedIn)
        request.setRawHeader("Authorization", "Bearer " + token.token.toUtf8());
    // Qt silently resends a request whose connection closes before the reply; an action must
    // reach the backend at most once, so its body is readable once and never buffered.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // A redirect would carry the token elsewhere: the frame takes a redirect as the reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto* upload = new OneShotBody(body);
    QNetworkReply* reply = m_network->post(request, upload);
    upload->setParent(reply);
    const firebase::ReplyTimeLimit* limit = firebase::ReplyTimeLimit::attach(reply, m_limits);
    // A reply past the cap is cut off at once rather than held in memory whole; a compressed
    // one is unpacked here, as it arrives, so that it is measured as it unpacks.
    auto incoming = std::make_shared<std::unique_ptr<CappedReplyBody>>();
    auto bodyOf = [reply, incoming]() -> CappedReplyBody& {
        if (!*incoming)
            *incoming =
                std::make_unique<CappedReplyBody>(BackendReply::kMaxBytes, reply->rawHeader("Content-Encoding"));
        return **incoming;
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, bodyOf](qint64, qint64 total) {
        if (!bodyOf().expect(total))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, bodyOf] {
        if (!bodyOf().add(reply->readAll()))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, bodyOf, limit, done = std::move(done)] {
        if (limit->expired())
            return done(BackendReply::fromTransportError(timedOutText()));
        CappedReplyBody& read = bodyOf();
        if (!read.tooLarge())
            read.add(reply->readAll());
        done(readReply(*reply, read));
    });
    // Qt starts an upload from a queued call, which would wait behind a frame the window is
    // about to draw; a scan's request leaves now. Only that call is due: its errors and its reply
    // still arrive later, through the event loop.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
}
