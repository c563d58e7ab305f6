/*
 * Drives the Auth and Firestore emulators through their REST endpoints. Each public method builds
 * a URL from the configured emulator hosts and sends it through call, a blocking helper. It then
 * reduces the reply to an HTTP-200 check, one parsed field or the JSON body. call spins a local
 * event loop until the reply finishes or 15 s pass, so callers need a thread that can run one.
 * writeFields converts a QVariantMap into typed JSON with firestoreValue before handing it to
 * writeDocument.
 */
#include "emulator_admin.h"

#include "firebase/firestore_paths.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

// Recurses through lists and maps. For example, QVariantMap{{"n", 3}} gives {"mapValue":
// {"fields": {"n": {"integerValue": "3"}}}}. Any other type, an invalid QVariant included, becomes
// nullValue.
QJsonObject firestoreValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return {{"stringValue", value.toString()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Int and LongLong both go through toLongLong and are sent as a decimal string, the same
        // form firestore_fields::whole writes.
        return {{"integerValue", QString::number(value.toLongLong())}};
    case QMetaType::Double:
        return {{"doubleValue", value.toDouble()}};
    case QMetaType::Bool:
        return {{"booleanValue", value.toBool()}};
    case QMetaType::QDateTime:
        // The value is converted to UTC first, so the ISO text carries a Z offset whatever the
        // QDateTime's own time spec.
        return {{"timestampValue", value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QVariantList: {
        QJsonArray values;
        for (const QVariant& element : value.toList())
            values.append(firestoreValue(element));
        return {{"arrayValue", QJsonObject{{"values", values}}}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject fields;
        const QVariantMap map = value.toMap();
        for (auto field = map.begin(); field != map.end(); ++field)
            fields.insert(field.key(), firestoreValue(field.value()));
        return {{"mapValue", QJsonObject{{"fields", fields}}}};
    }
    default:
        return {{"nullValue", QJsonValue::Null}};
    }
}

} // namespace

std::optional<firebase::EndpointConfig> EmulatorAdmin::endpointsFromEnvironment()
{
    const auto endpoints = firebase::EndpointConfig::fromEnvironment();
    // Both hosts are required; if either is empty, callers get nullopt and can skip emulator
    // tests.
    if (endpoints.authEmulatorHost.isEmpty() || endpoints.firestoreEmulatorHost.isEmpty())
        return std::nullopt;
    return endpoints;
}

QString EmulatorAdmin::authProject()
{
    return QStringLiteral("demo-brevlo");
}

EmulatorAdmin::EmulatorAdmin(firebase::EndpointConfig endpoints) : m_endpoints(std::move(endpoints)) { }

QString EmulatorAdmin::createUser(const QString& email, const QString& password)
{
    const Reply reply = call("POST", authBase() + "/accounts",
                             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    // Yields an empty string whenever the body has no localId, including for an unparsable or
    // error reply.
    return reply.body.object().value(QStringLiteral("localId")).toString();
}

bool EmulatorAdmin::disableUser(const QString& uid)
{
    return call("POST", authBase() + "/accounts:update",
                QJsonObject{{QStringLiteral("localId"), uid}, {QStringLiteral("disableUser"), true}})
               .status == 200;
}

bool EmulatorAdmin::deleteUser(const QString& uid)
{
    return call("POST", authBase() + "/accounts:delete", QJsonObject{{QStringLiteral("localId"), uid}}).status == 200;
}

QStringList EmulatorAdmin::passwordResetEmails()
{
    const Reply reply = call("GET", "http://" + m_endpoints.authEmulatorHost.toUtf8() + "/emulator/v1/projects/" +
                                        authProject().toUtf8() + "/oobCodes");
    QStringList emails;
    for (const QJsonValue code : reply.body.object().value(QStringLiteral("oobCodes")).toArray()) {
        // Only PASSWORD_RESET entries are kept. The list has one entry per code, so an address
        // sent two resets appears twice.
        if (code.toObject().value(QStringLiteral("requestType")).toString() == QLatin1String("PASSWORD_RESET"))
            emails << code.toObject().value(QStringLiteral("email")).toString();
    }
    return emails;
}

bool EmulatorAdmin::clearFirestore(const QString& projectId)
{
    // A DELETE on the documents root of the default database removes every document of that
    // project.
    return call("DELETE", "http://" + m_endpoints.firestoreEmulatorHost.toUtf8() + "/emulator/v1/projects/" +
                              projectId.toUtf8() + "/databases/(default)/documents")
               .status == 200;
}

bool EmulatorAdmin::setFirestoreRules(const QString& projectId, const QString& rules)
{
    // The rules are sent as a ruleset holding one file named firestore.rules.
    const QJsonObject file{{QStringLiteral("name"), QStringLiteral("firestore.rules")},
                           {QStringLiteral("content"), rules}};
    return call("PUT",
                "http://" + m_endpoints.firestoreEmulatorHost.toUtf8() + "/emulator/v1/projects/" + projectId.toUtf8() +
                    ":securityRules",
                QJsonObject{{QStringLiteral("rules"), QJsonObject{{QStringLiteral("files"), QJsonArray{file}}}}})
               .status == 200;
}

QJsonObject EmulatorAdmin::documentAsStored(const QString& projectId, const QString& documentPath)
{
    // The status is not checked. The caller gets the body's object as is, and an unparsable or
    // empty body gives an empty QJsonObject.
    return call("GET", documentUrl(projectId, documentPath)).body.object();
}

bool EmulatorAdmin::writeDocument(const QString& projectId, const QString& documentPath, const QJsonObject& fields)
{
    return call("PATCH", documentUrl(projectId, documentPath), QJsonObject{{QStringLiteral("fields"), fields}})
               .status == 200;
}

bool EmulatorAdmin::deleteDocument(const QString& projectId, const QString& documentPath)
{
    return call("DELETE", documentUrl(projectId, documentPath)).status == 200;
}

EmulatorAdmin::Reply EmulatorAdmin::call(const QByteArray& method, const QByteArray& url, const QJsonObject& body)
{
    QNetworkRequest request(QUrl::fromEncoded(url));
    request.setRawHeader("Authorization", "Bearer owner");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // An empty object sends no body at all, which is what the GET and DELETE calls rely on.
    const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait at 15 s. On timeout the reply is read as it stands, and status reads 0 when
    // no HTTP status attribute has arrived.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    // If the reply has already finished, no finished signal would end the loop, and exec would
    // wait the full timeout.
    if (!reply->isFinished())
        loop.exec();
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 QJsonDocument::fromJson(reply->readAll())};
    // The reply is freed once control returns to an event loop, after its status and body have
    // been read.
    reply->deleteLater();
    return result;
}

QByteArray EmulatorAdmin::authBase() const
{
    return "http://" + m_endpoints.authEmulatorHost.toUtf8() + "/identitytoolkit.googleapis.com/v1/projects/" +
           authProject().toUtf8();
}

QByteArray EmulatorAdmin::documentUrl(const QString& projectId, const QString& documentPath) const
{
    // documentPath is split on '/' before encoding, so its slashes stay segment separators while
    // each segment is encoded by firebase::encodedPath.
    return "http://" + m_endpoints.firestoreEmulatorHost.toUtf8() + "/v1/projects/" + projectId.toUtf8() +
           "/databases/(default)/documents" + firebase::encodedPath(documentPath.split(u'/'));
}

bool EmulatorAdmin::writeFields(const QString& projectId, const QString& documentPath, const QVariantMap& fields)
{
    // firestoreValue wraps the whole map as mapValue.fields; unwrapping it leaves one typed value
    // per top-level key, the shape writeDocument expects.
    return writeDocument(projectId, documentPath, firestoreValue(fields)["mapValue"].toObject()["fields"].toObject());
}
