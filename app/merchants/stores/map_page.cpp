/*
 * Builds the map's web page by filling a fixed HTML template with the centre and the Maps script
 * address, and formats the messages the host sends into that page. Every value inserted into
 * script goes through a helper that keeps it well formed: coordinates through coordinateText, with
 * a fallback for non-finite values, and the script address through scriptStringLiteral. The page
 * loads the Maps script, places one draggable marker, reports clicks and drags to the host bridge
 * as location messages, and moves the marker on setLocation messages.
 */
#include "map_page.h"

#include "url_path.h"

#include <cmath>

namespace {

// %1, %2: the centre's latitude and longitude; %3: the Maps script's address as a script string.
constexpr char16_t pageTemplate[] = uR"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
  html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; }
  #map { position: absolute; top: 0; right: 0; bottom: 0; left: 0; }
  #loading {
    position: absolute; top: 50%; left: 50%; transform: translate(-50%, -50%); z-index: 10;
    background: #fff; padding: 12px 20px; border-radius: 8px; box-shadow: 0 2px 10px rgba(0, 0, 0, 0.3);
    font: 14px sans-serif; color: #333;
  }
</style>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
</head>
<body>
<div id="map"></div>
<div id="loading">Loading Google Maps...</div>
<script>
(function () {
  "use strict";
  var defaultLat = %1;
  var defaultLng = %2;
  var mapsScript = %3;
  var loading = document.getElementById("loading");

  // The host bridge, or null outside the embedded web view.
  var hostReady = new Promise(function (resolve) {
    if (typeof qt === "undefined" || !qt.webChannelTransport || typeof QWebChannel === "undefined") {
      resolve(null);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) { resolve(channel.objects.host || null); });
  });
  var host = null;
  hostReady.then(function (bridge) { host = bridge; });

  function report(lat, lng) {
    if (host)
      host.postMessage(JSON.stringify({ type: "location", lat: lat, lng: lng }));
  }

  function failed(error) {
    console.error("Google Maps initialization error:", error);
    loading.textContent = "Unable to load Google Maps.";
  }

  async function setUp() {
    try {
      const { Map } = await google.maps.importLibrary("maps");
      const { AdvancedMarkerElement } = await google.maps.importLibrary("marker");
      const centre = { lat: defaultLat, lng: defaultLng };
      const map = new Map(document.getElementById("map"), {
        center: centre, zoom: 14, mapId: "DEMO_MAP_ID",
        streetViewControl: false, fullscreenControl: false, mapTypeControl: false, zoomControl: false,
        clickableIcons: false
      });
      const marker = new AdvancedMarkerElement({
        map: map, position: centre, title: "Store location", gmpDraggable: true
      });
      map.addListener("click", function (event) {
        if (!event || !event.latLng)
          return;
        const position = { lat: event.latLng.lat(), lng: event.latLng.lng() };
        marker.position = position;
        report(position.lat, position.lng);
      });
      marker.addListener("dragend", function () {
        const position = marker.position;
        if (!position)
          return;
        report(typeof position.lat === "function" ? position.lat() : position.lat,
               typeof position.lng === "function" ? position.lng() : position.lng);
      });
      const bridge = await hostReady;
      if (bridge) {
        bridge.message.connect(function (data) {
          try {
            const message = typeof data === "string" ? JSON.parse(data) : data;
            if (message.type !== "setLocation")
              return;
            const position = { lat: Number(message.lat), lng: Number(message.lng) };
            marker.position = position;
            map.panTo(position);
            map.setZoom(16);
          } catch (error) {
            console.error("Host message failed:", error);
          }
        });
      }
      loading.style.display = "none";
    } catch (error) {
      failed(error);
    }
  }

  const script = document.createElement("script");
  script.src = mapsScript;
  script.async = true;
  script.onload = setUp;
  script.onerror = function () { failed("the Maps JavaScript API did not load"); };
  document.head.appendChild(script);
})();
</script>
</body>
</html>
)html";

// A coordinate for the page's script: always a number, whatever was asked for.
QString scriptNumber(double degrees, double fallback)
{
    // Only NaN can reach here from a GeoPosition: an infinite latitude is clamped, and an infinite
    // longitude wraps to NaN. The default position's coordinate takes its place, so the script
    // never reads nan.
    return coordinateText(std::isfinite(degrees) ? degrees : fallback);
}

} // namespace

QUrl mapsScriptAddress(const QUrl& mapsAddress, const QString& mapsKey)
{
    QUrl address = withAppendedPath(mapsAddress, QStringLiteral("/maps/api/js"));
    // The key is percent-encoded before it joins the query, so a "+" in it arrives as %2B instead
    // of being read as a blank; the fixed parameters need no encoding.
    address.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(mapsKey)) +
                         QStringLiteral("&v=weekly&libraries=marker"),
                     QUrl::StrictMode);
    return address;
}

QString buildMapHtml(const GeoPosition& centre, const QUrl& mapsAddress, const QString& mapsKey)
{
    const GeoPosition fallback = GeoPosition::defaultPosition();
    // The multi-argument arg fills %1, %2 and %3 in one pass, so a % sign inside the inserted text
    // is never read as another marker. The address is fully encoded first, then made a script
    // string literal.
    return QString::fromUtf16(pageTemplate)
        .arg(scriptNumber(centre.latitude(), fallback.latitude()),
             scriptNumber(centre.longitude(), fallback.longitude()),
             scriptStringLiteral(mapsScriptAddress(mapsAddress, mapsKey).toString(QUrl::FullyEncoded)));
}

QString setLocationMessage(const GeoPosition& position)
{
    // Coordinates go through coordinateText, so the page's Number() reads back the exact doubles;
    // a position of (6.5, 3.0) gives lat 6.5 and lng 3.0.
    return QStringLiteral("{\n  \"type\": \"setLocation\",\n  \"lat\": %1,\n  \"lng\": %2\n}\n")
        .arg(coordinateText(position.latitude()), coordinateText(position.longitude()));
}

QString scriptStringLiteral(const QString& text)
{
    QString literal = QStringLiteral("\"");
    // Iterates over UTF-16 units, so a surrogate pair passes through as two unescaped units, which
    // a script reads back as the same character.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Quotes and backslashes end or bend the string; <, > and & could end the script element
        // or open a comment; the two line separators end a line in older engines.
        if (u < 0x20 || u == u'"' || u == u'\'' || u == u'\\' || u == u'<' || u == u'>' || u == u'&' || u == 0x2028 ||
            u == 0x2029 || u == 0x7F)
            literal += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            literal += c;
    }
    return literal + u'"';
}
