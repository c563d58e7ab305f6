/*
 * Posts the login's email, role and store id as a JSON object to the mail script under the web
 * host. It then calls done once the request finishes, however it ends.
 */
#include "login_notification.h"

#include "url_path.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <nlohmann/json.hpp>

void LoginNotification::send(QNetworkAccessManager& network, const QUrl& webHost, const QString& email,
                             const QString& role, const QString& storeId, QObject* context, std::function<void()> done,
                             std::chrono::milliseconds patience)
{
    const QUrl url = withAppendedPath(webHost, QStringLiteral("/email/send_merchant_login_email.php"));

    nlohmann::ordered_json body;
    body["email"] = email.toStdString();
    body["role"] = role.toStdString();
    body["storeId"] = storeId.toStdString();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // With the default kPatience, Qt aborts the reply after 5000 ms with no data transferred, and
    // finished still fires.
    request.setTransferTimeout(int(patience.count()));
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));

    // Finishes with the reply, an error, or the transfer time-out, which aborts a silent script.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Bound to context, so done is dropped if context is destroyed before the reply finishes.
    QObject::connect(reply, &QNetworkReply::finished, context, std::move(done));
}
