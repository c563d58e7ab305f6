/*
 * Implements a Bluetooth LE GATT link on Qt's low energy controller. open creates a controller,
 * connects and discovers services, then asks each service for its details. Opening ends through
 * finishOpening, which reports one result: success once every service has settled or when there
 * are none, failure on a controller error, a disconnect or the 15-second timer. After opening,
 * write finds the characteristic by service and uuid. m_writing holds the callback of a write with
 * response until characteristicWritten completes it or a write error, controller error or drop
 * fails it.
 */
#include "receipt_printer/qt_ble_link.h"

#include <QLowEnergyController>
#include <QLowEnergyService>

namespace receipt_printer {
namespace {

// A printer that is off or out of reach is given up after this.
constexpr int kOpenTimeoutMs = 15000;

} // namespace

QtBleLink::QtBleLink(const QBluetoothDeviceInfo& device, QObject* parent) : BleLink(parent), m_device(device)
{
    m_openTimeout.setSingleShot(true);
    m_openTimeout.setInterval(kOpenTimeoutMs);
    connect(&m_openTimeout, &QTimer::timeout, this,
            [this] { finishOpening(QStringLiteral("The printer did not answer in time.")); });
}

QtBleLink::~QtBleLink()
{
    // Clearing both callbacks first means the disconnect that close starts reports to no caller
    // during destruction.
    m_opening = nullptr;
    m_writing = nullptr;
    close();
}

void QtBleLink::open(Done done)
{
    m_opening = std::move(done);
    m_controller = QLowEnergyController::createCentral(m_device, this);
    connect(m_controller, &QLowEnergyController::connected, this, [this] { m_controller->discoverServices(); });
    connect(m_controller, &QLowEnergyController::discoveryFinished, this, [this] { discoverServiceDetails(); });
    // While opening, an error fails the open; afterwards it fails the pending write, if any.
    connect(m_controller, &QLowEnergyController::errorOccurred, this, [this] {
        const QString error = m_controller->errorString();
        if (m_opening)
            finishOpening(error);
        else
            failWrite(error);
    });
    connect(m_controller, &QLowEnergyController::disconnected, this, [this] {
        // wasOpen tells an established link from one that never finished opening.
        const bool wasOpen = std::exchange(m_open, false);
        if (m_opening)
            return finishOpening(QStringLiteral("The printer closed the connection."));
        // A disconnect asked for by close, or one on a link that was never open, is not reported
        // as a drop.
        if (m_closing || !wasOpen)
            return;
        emit dropped();
        failWrite(QStringLiteral("The printer connection dropped."));
    });
    m_openTimeout.start();
    m_controller->connectToDevice();
}

void QtBleLink::discoverServiceDetails()
{
    const QList<QBluetoothUuid> uuids = m_controller->services();
    // The count starts at all services, and each one whose object cannot be created is subtracted.
    // For example, 3 services with one null object leave 2 to settle.
    m_unsettledServices = int(uuids.size());
    if (uuids.isEmpty())
        return finishOpening(std::nullopt);
    for (const QBluetoothUuid& uuid : uuids) {
        QLowEnergyService* service = m_controller->createServiceObject(uuid, this);
        if (!service) {
            --m_unsettledServices;
            continue;
        }
        m_services.push_back(service);
        connect(service, &QLowEnergyService::stateChanged, this, [this](QLowEnergyService::ServiceState state) {
            if (state == QLowEnergyService::RemoteServiceDiscovered)
                serviceSettled();
        });
        connect(service, &QLowEnergyService::errorOccurred, this,
                [this, service](QLowEnergyService::ServiceError error) {
                    if (error == QLowEnergyService::CharacteristicWriteError)
                        return failWrite(QStringLiteral("The printer refused the data."));
                    // A service that already reached RemoteServiceDiscovered has been counted, so
                    // a later error does not settle it twice.
                    if (service->state() != QLowEnergyService::RemoteServiceDiscovered)
                        serviceSettled(); // a service we cannot read takes no print data
                });
        connect(service, &QLowEnergyService::characteristicWritten, this, [this] {
            // The callback is cleared before it runs, so a write started from done is not lost.
            if (auto done = std::exchange(m_writing, nullptr))
                done(std::nullopt);
        });
        // Only the characteristics and their properties are discovered, not their values.
        service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    }
    // If no service object could be created, no stateChanged will come, so opening ends here.
    if (m_unsettledServices == 0)
        finishOpening(std::nullopt);
}

void QtBleLink::serviceSettled()
{
    // A service that settles after opening has ended, for example through a late error, changes
    // nothing.
    if (m_opening && --m_unsettledServices <= 0)
        finishOpening(std::nullopt);
}

void QtBleLink::finishOpening(Error error)
{
    m_openTimeout.stop();
    // The timer, an error and a disconnect can each call this; taking the callback makes only the
    // first of them count.
    auto done = std::exchange(m_opening, nullptr);
    if (!done)
        return;
    m_open = !error;
    // Closing sets m_closing, so the disconnect that follows a failed open is not reported as a
    // drop.
    if (error)
        close();
    done(error);
}

QList<GattCharacteristic> QtBleLink::characteristics() const
{
    QList<GattCharacteristic> found;
    for (const QLowEnergyService* service : m_services) {
        for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
            const auto properties = characteristic.properties();
            found.append({service->serviceUuid(), characteristic.uuid(),
                          properties.testFlag(QLowEnergyCharacteristic::Write),
                          properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse)});
        }
    }
    return found;
}

int QtBleLink::mtu() const
{
    // 0 until open has created a controller.
    return m_controller ? m_controller->mtu() : 0;
}

QLowEnergyService* QtBleLink::service(const QBluetoothUuid& uuid) const
{
    for (QLowEnergyService* service : m_services) {
        if (service->serviceUuid() == uuid)
            return service;
    }
    return nullptr;
}

void QtBleLink::write(const GattCharacteristic& characteristic, const QByteArray& chunk, bool withResponse, Done done)
{
    // An unopened link, an unknown service and an unknown characteristic all end in the same
    // not-connected error.
    QLowEnergyService* target = m_open ? service(characteristic.service) : nullptr;
    const QLowEnergyCharacteristic gatt =
        target ? target->characteristic(characteristic.uuid) : QLowEnergyCharacteristic();
    if (!gatt.isValid())
        return done(QStringLiteral("The printer is not connected."));
    if (!withResponse) {
        target->writeCharacteristic(gatt, chunk, QLowEnergyService::WriteWithoutResponse);
        return done(std::nullopt);
    }
    m_writing = std::move(done);
    target->writeCharacteristic(gatt, chunk, QLowEnergyService::WriteWithResponse);
}

void QtBleLink::failWrite(const QString& error)
{
    if (auto done = std::exchange(m_writing, nullptr))
        done(error);
}

void QtBleLink::close()
{
    m_open = false;
    // Marks the coming disconnected signal as asked for, so it is not emitted as dropped.
    m_closing = true;
    if (m_controller)
        m_controller->disconnectFromDevice();
}

} // namespace receipt_printer
