/*
 * Maps an HttpReply to either the parsed JSON body or an Error with a gRPC-style status name.
 * Transport failures are checked first, then any error object in the body, then a non-2xx status
 * without one, then a body that is not JSON.
 */
#include "firebase/firestore_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace firebase {

namespace {

// Fallback status names for HTTP codes, used when the body gives no status; any unlisted code
// becomes UNKNOWN.
QString statusOfHttpCode(int httpStatus)
{
    switch (httpStatus) {
    case 400:
        return QStringLiteral("INVALID_ARGUMENT");
    case 401:
        return QStringLiteral("UNAUTHENTICATED");
    case 403:
        return QStringLiteral("PERMISSION_DENIED");
    case 404:
        return QStringLiteral("NOT_FOUND");
    case 409:
        return QStringLiteral("ABORTED");
    case 412:
        return QStringLiteral("FAILED_PRECONDITION");
    case 429:
        return QStringLiteral("RESOURCE_EXHAUSTED");
    case 500:
        return QStringLiteral("INTERNAL");
    case 501:
        return QStringLiteral("UNIMPLEMENTED");
    case 502:
    case 503:
        return QStringLiteral("UNAVAILABLE");
    case 504:
        return QStringLiteral("DEADLINE_EXCEEDED");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// Errors come as {"error": {...}}; a streamed method may wrap that in an array.
QJsonObject errorObjectOf(const QJsonDocument& document)
{
    // An empty array yields an undefined first element and so an empty object, which reads as no
    // error.
    const QJsonObject top = document.isArray() ? document.array().at(0).toObject() : document.object();
    return top.value(QLatin1String("error")).toObject();
}

} // namespace

Result<QJsonValue> readFirestoreReply(const HttpReply& reply)
{
    // Status 0 means no HTTP answer came; the timeout flag picks DEADLINE_EXCEEDED over
    // UNAVAILABLE.
    if (reply.status == 0)
        return Error{reply.timedOut ? QStringLiteral("DEADLINE_EXCEEDED") : QStringLiteral("UNAVAILABLE"),
                     reply.transportError};

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    const bool parsed = parseError.error == QJsonParseError::NoError;
    const QJsonObject error = parsed ? errorObjectOf(document) : QJsonObject();

    if (!error.isEmpty()) {
        const QString status = error.value(QLatin1String("status")).toString();
        // The body's error wins even over a 2xx status; e.g. HTTP 404 with
        // {"error":{"message":"m"}} and no status gives NOT_FOUND with message m.
        return Error{status.isEmpty() ? statusOfHttpCode(reply.status) : status,
                     error.value(QLatin1String("message")).toString()};
    }
    if (reply.status < 200 || reply.status >= 300)
        return Error{
            statusOfHttpCode(reply.status),
            QStringLiteral("Cloud Firestore answered HTTP %1 without an error description.").arg(reply.status)};
    if (!parsed)
        return Error{QStringLiteral("INTERNAL"), QStringLiteral("Cloud Firestore sent a reply that is not JSON.")};
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace firebase
