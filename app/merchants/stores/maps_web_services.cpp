/*
 * Wraps three Maps web-service lookups, place autocomplete, place details and reverse geocoding,
 * over a shared network manager. Each one builds its URL with requestUrl and fetches it through
 * get, which hands over the reply only as a parsed JSON object; the lookup then picks out one
 * field for its typed callback. Callbacks run only on a usable answer, and failures of any kind
 * end silently. Binding to the caller's context object drops replies once that object is
 * destroyed.
 */
#include "maps_web_services.h"

#include "url_path.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

MapsWebServices::MapsWebServices(QNetworkAccessManager* network, QUrl address, QString key, firebase::TimeLimits limits)
    : m_network(network), m_address(std::move(address)), m_key(std::move(key)), m_limits(limits)
{
}

QUrl MapsWebServices::requestUrl(const QString& path, const QList<std::pair<QString, QString>>& query) const
{
    // Built by hand: QUrlQuery would leave "+" as it is, which servers read as a blank.
    QStringList pairs;
    for (const auto& [name, value] : query)
        pairs.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QUrl url = withAppendedPath(m_address, path);
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    return url;
}

void MapsWebServices::get(const QUrl& url, QObject* context, std::function<void(const QJsonValue&)> done) const
{
    // m_network is not owned by this object and must outlive every request.
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    firebase::ReplyTimeLimit::attach(reply, m_limits);
    // deleteLater defers the deletion, so the second finished handler can still read the reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        // With no HTTP status, the request got no server answer, so done is never called; an HTTP
        // error whose body is a JSON object still reaches done.
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            done(document.object());
    });
}

void MapsWebServices::autocomplete(const QString& input, QObject* context,
                                   std::function<void(const QJsonArray&)> done) const
{
    const QUrl url = requestUrl(QStringLiteral("/maps/api/place/autocomplete/json"),
                                {{QStringLiteral("input"), input},
                                 {QStringLiteral("key"), m_key},
                                 {QStringLiteral("components"), QStringLiteral("country:ng")}});
    get(url, context, [done = std::move(done)](const QJsonValue& reply) {
        const QJsonValue predictions = reply[QLatin1String("predictions")];
        // Missing or null predictions count as none, so the caller's list empties; any other shape
        // gives no callback and leaves that list unchanged.
        if (predictions.isArray())
            done(predictions.toArray());
        else if (predictions.isUndefined() || predictions.isNull())
            done({});
    });
}

void MapsWebServices::placePosition(const QString& placeId, QObject* context,
                                    std::function<void(const GeoPosition&)> done) const
{
    const QUrl url = requestUrl(QStringLiteral("/maps/api/place/details/json"),
                                {{QStringLiteral("place_id"), placeId}, {QStringLiteral("key"), m_key}});
    get(url, context, [done = std::move(done)](const QJsonValue& reply) {
        const QJsonValue location =
            reply[QLatin1String("result")][QLatin1String("geometry")][QLatin1String("location")];
        const QJsonValue lat = location[QLatin1String("lat")];
        const QJsonValue lng = location[QLatin1String("lng")];
        // Both coordinates must be JSON numbers; GeoPosition then clamps and wraps them.
        if (lat.isDouble() && lng.isDouble())
            done(GeoPosition(lat.toDouble(), lng.toDouble()));
    });
}

void MapsWebServices::addressAt(const GeoPosition& position, QObject* context,
                                std::function<void(const QString&)> done) const
{
    const QUrl url = requestUrl(
        QStringLiteral("/maps/api/geocode/json"),
        {{QStringLiteral("latlng"), coordinateText(position.latitude()) + u',' + coordinateText(position.longitude())},
         {QStringLiteral("key"), m_key}});
    get(url, context, [done = std::move(done)](const QJsonValue& reply) {
        const QJsonValue results = reply[QLatin1String("results")];
        // Only the first result's formatted_address is used; an empty result list or an address
        // that is not a string gives no callback.
        if (!results.isArray() || results.toArray().isEmpty())
            return;
        const QJsonValue address = results.toArray().first()[QLatin1String("formatted_address")];
        if (address.isString())
            done(address.toString());
    });
}
