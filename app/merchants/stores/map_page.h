#pragma once

#include "geo_position.h"

#include <QString>
#include <QUrl>

// The store map's HTML page: a Maps JavaScript API map with one draggable marker. The page reports
// every picked position to the host bridge and follows the host's setLocation messages.
QString buildMapHtml(const GeoPosition& centre, const QUrl& mapsAddress, const QString& mapsKey);

// The Maps JavaScript API's address: <maps address>/maps/api/js with the key, "weekly" and "marker".
QUrl mapsScriptAddress(const QUrl& mapsAddress, const QString& mapsKey);

// The message that moves the page's marker, pretty-printed over five lines.
QString setLocationMessage(const GeoPosition& position);

// text as a double-quoted script string that cannot end the string, the script element or the page.
QString scriptStringLiteral(const QString& text);
