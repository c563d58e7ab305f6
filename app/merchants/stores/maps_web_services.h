#pragma once

#include "geo_position.h"

#include <firebase/reply_time_limit.h>

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The three maps web services the store form asks: address suggestions, a suggestion's position
// and the address at a position. Plain GETs within time limits; every answer arrives on the event
// loop, and none once context is gone. Any failure (no reply, not JSON, a member missing) answers
// nothing; the status code and the reply's own "status" are not read.
class MapsWebServices {
public:
    MapsWebServices(QNetworkAccessManager* network, QUrl address, QString key, firebase::TimeLimits limits);

    // The reply's "predictions" as received; an empty list when it has none or a null one.
    void autocomplete(const QString& input, QObject* context, std::function<void(const QJsonArray&)> done) const;
    // result → geometry → location of the place.
    void placePosition(const QString& placeId, QObject* context, std::function<void(const GeoPosition&)> done) const;
    // The first result's "formatted_address", when there is a first result.
    void addressAt(const GeoPosition& position, QObject* context, std::function<void(const QString&)> done) const;

    // The request address: <address><path>?<keys in order, values percent-encoded>.
    [[nodiscard]] QUrl requestUrl(const QString& path, const QList<std::pair<QString, QString>>& query) const;

private:
    void get(const QUrl& url, QObject* context, std::function<void(const QJsonValue&)> done) const;

    QNetworkAccessManager* m_network;
    QUrl m_address;
    QString m_key;
    firebase::TimeLimits m_limits;
};
