/*
 * Drives the store map's web view through a single loading phase. initializeWebView builds the
 * page HTML once, and pageHandedOver marks it ready and, after a delay, sends the first location.
 * initializationFailed instead ends loading with a problem. After that, the bridge carries
 * location changes out to the page and brings picked positions back as locationPicked.
 */
#include "store_map.h"

#include "app_services.h"
#include "debug_output.h"
#include "map_page.h"
#include "map_page_bridge.h"

#include <QCoreApplication>

#include <QJsonObject>

StoreMapState::StoreMapState(QObject* parent) : ScreenState(parent), m_bridge(new MapPageBridge(this))
{
    // The timer is a single shot started only in pageHandedOver, so the first location goes out
    // once, firstLocationDelayMs after the handover.
    m_firstLocation.setSingleShot(true);
    m_firstLocation.setInterval(firstLocationDelayMs);
    connect(&m_firstLocation, &QTimer::timeout, this, &StoreMapState::sendLocationToWebView);
    connect(m_bridge, &MapPageBridge::received, this, &StoreMapState::handleWebMessage);
}

// The bridge goes first, so that nothing reaches a page being torn down.
StoreMapState::~StoreMapState()
{
    // m_bridge is a QPointer, so after this delete it reads null and sendLocationToWebView returns
    // at its check.
    delete m_bridge;
}

QVariant StoreMapState::initialLocation() const
{
    return m_initialLocation ? QVariant::fromValue(*m_initialLocation) : QVariant();
}

void StoreMapState::setInitialLocation(const QVariant& location)
{
    const std::optional<GeoPosition> next = GeoPosition::fromVariant(location);
    if (next == m_initialLocation)
        return;
    m_initialLocation = next;
    emit initialLocationChanged();
    // Before the page is ready this send does nothing; the delayed first send then carries the new
    // location.
    sendLocationToWebView();
}

QUrl StoreMapState::baseUrl() const
{
    return AppServices::instance().settings().mapsUrl;
}

QObject* StoreMapState::bridge() const
{
    return m_bridge;
}

GeoPosition StoreMapState::currentPosition() const
{
    return m_initialLocation.value_or(GeoPosition::defaultPosition());
}

void StoreMapState::initializeWebView()
{
    // Builds only once: not again after the HTML exists, nor after loading has ended either way.
    if (!m_html.isEmpty() || !m_loading)
        return;
    // The web view must be readied before the program's application object; a host that did not
    // has no embedded browser to offer.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        initializationFailed(QStringLiteral("The embedded web view is not available in this program."));
        return;
    }
    const AppSettings& settings = AppServices::instance().settings();
    m_html = buildMapHtml(currentPosition(), settings.mapsUrl, settings.mapsKey);
    emit htmlChanged();
}

void StoreMapState::pageHandedOver()
{
    if (!m_loading)
        return;
    m_ready = true;
    m_loading = false;
    emit stateChanged();
    m_firstLocation.start();
}

void StoreMapState::initializationFailed(const QString& error)
{
    // Only the loading phase can fail, so a report that comes after the page is ready is ignored.
    if (!m_loading)
        return;
    m_loading = false;
    m_problem = error;
    emit stateChanged();
}

void StoreMapState::sendLocationToWebView()
{
    if (!m_ready || !m_bridge)
        return;
    emit m_bridge->message(setLocationMessage(currentPosition()));
}

void StoreMapState::handleWebMessage(const QJsonValue& message)
{
    // Expects {"type":"location","lat":52.5,"lng":13.4}, which yields a position of 52.5, 13.4;
    // other types are ignored, and a lat given as text is logged and dropped.
    if (!message.isObject() || message[QLatin1String("type")] != QLatin1String("location"))
        return;
    const QJsonValue lat = message[QLatin1String("lat")];
    const QJsonValue lng = message[QLatin1String("lng")];
    if (!lat.isDouble() || !lng.isDouble()) {
        debugLine(QStringLiteral("Windows map message error: the location needs numeric lat and lng"));
        return;
    }
    emit locationPicked(QVariant::fromValue(GeoPosition(lat.toDouble(), lng.toDouble())));
}
