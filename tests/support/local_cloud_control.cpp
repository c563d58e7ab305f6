/*
 * Talks to a local cloud's /_control endpoints over HTTP with one blocking call helper. Through it
 * the class scripts replies, reads recorded requests and mailed codes, loads demo data, and reads
 * or writes documents. Each request waits in a local event loop for its finished signal or its
 * timeout, whichever comes first. The default timeout is 10 s, and demo loading gets 60 s.
 */
#include "local_cloud_control.h"

#include <QFile>

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

QUrl LocalCloudControl::addressFromEnvironment()
{
    const QString address = qEnvironmentVariable("BREVLO_LOCALCLOUD_URL");
    // An unset or empty variable gives a default QUrl, which isValid reports as invalid.
    return address.isEmpty() ? QUrl() : QUrl(address);
}

LocalCloudControl::LocalCloudControl(QUrl address) : m_address(std::move(address)) { }

LocalCloudControl::Reply LocalCloudControl::call(const QByteArray& method, const QString& path, const QByteArray& body,
                                                 int timeoutMs)
{
    QUrl url = m_address;
    // For example, "/_control/requests?type=x" becomes path "/_control/requests" with query
    // "type=x". With no '?', indexOf gives -1, left(-1) returns the whole string, and no query is
    // set.
    const qsizetype query = path.indexOf(u'?');
    url.setPath(path.left(query));
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // status reads 0 when the reply carries no HTTP status, as after a timeout or a failed
    // connection.
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return result;
}

bool LocalCloudControl::script(const QJsonObject& reply)
{
    return call("POST", QStringLiteral("/_control/script"), QJsonDocument(reply).toJson(QJsonDocument::Compact))
               .status == 200;
}

bool LocalCloudControl::clearScripts()
{
    return call("DELETE", QStringLiteral("/_control/script")).status == 200;
}

QJsonArray LocalCloudControl::requests(const QString& type)
{
    // type goes into the query as given, without extra encoding.
    const QString path =
        type.isEmpty() ? QStringLiteral("/_control/requests") : QStringLiteral("/_control/requests?type=") + type;
    return QJsonDocument::fromJson(call("GET", path).body).array();
}

QStringList LocalCloudControl::requestBodies(const QString& type)
{
    QStringList bodies;
    for (const QJsonValue request : requests(type))
        bodies.append(request.toObject().value("body").toString());
    return bodies;
}

QJsonObject LocalCloudControl::lastRequestBody(const QString& type)
{
    const QStringList bodies = requestBodies(type);
    // Bodies come oldest first, so last() is the newest. A body that is not a JSON object also
    // yields an empty object.
    return bodies.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(bodies.last().toUtf8()).object();
}

QJsonArray LocalCloudControl::requestsTo(const QString& path)
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/_control/requests?path=") + path).body).array();
}

bool LocalCloudControl::loadDemo(const QString& demoFile)
{
    QFile demo(demoFile);
    // An unreadable file returns false without sending any request.
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    return loadDemo(demo.readAll());
}

QJsonArray LocalCloudControl::outbox()
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/_control/outbox")).body).array();
}

bool LocalCloudControl::clearRequests()
{
    return call("DELETE", QStringLiteral("/_control/requests")).status == 200;
}

bool LocalCloudControl::loadDemo(const QByteArray& demo)
{
    // Loading recreates every account in the Auth emulator: it takes a while.
    return call("POST", QStringLiteral("/_control/demo"), demo, 60000).status == 200;
}

QJsonArray LocalCloudControl::documents(const QString& collection)
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/_control/documents/") + collection).body).array();
}

bool LocalCloudControl::writeDocument(const QString& path, const QJsonObject& fields)
{
    // The fields are sent as compact JSON, and the call succeeds only on HTTP 200.
    return call("PUT", QStringLiteral("/_control/documents/") + path,
                QJsonDocument(fields).toJson(QJsonDocument::Compact))
               .status == 200;
}
