/*
 * Finds Bluetooth LE printers and keeps one BleConnection per address for connecting,
 * disconnecting and sending. Discovery restarts the agent's LE search each time it finishes, until
 * it is stopped. It records each LE device once by address, in the order first seen, and
 * republishes the printer list on every find or update. A missing or powered-off adapter is not
 * reported as a failure. Connections are made on first use and are owned through the map; they
 * share the link factory, which by default builds a Qt link for a discovered or a remembered
 * device.
 */
#include "receipt_printer/ble_printers.h"

#include "receipt_printer/qt_ble_link.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>

namespace receipt_printer {
namespace {

bool isLowEnergy(const QBluetoothDeviceInfo& device)
{
    return device.coreConfigurations().testFlag(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
}

// Errors that only mean there is no Bluetooth to search with.
bool meansNoAdapter(QBluetoothDeviceDiscoveryAgent::Error error)
{
    return error == QBluetoothDeviceDiscoveryAgent::PoweredOffError ||
           error == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError ||
           error == QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError;
}

} // namespace

BlePrinters::BlePrinters(BleLinkFactory makeLink, QObject* parent)
    : PrinterLibrary(parent), m_makeLink(std::move(makeLink))
{
    if (!m_makeLink) {
        // The default factory captures this, which is why the destructor deletes the connections
        // first.
        m_makeLink = [this](const QString& address) -> std::unique_ptr<BleLink> {
            return std::make_unique<QtBleLink>(deviceAt(address));
        };
    }
}

BlePrinters::~BlePrinters()
{
    // The connections use the link factory, which may point back here.
    qDeleteAll(m_connections);
}

void BlePrinters::startDiscovery(Done done)
{
    // Clearing and publishing before anything else empties the shown list even when no adapter
    // exists.
    m_discovering = true;
    m_order.clear();
    m_devices.clear();
    publish();
    // With no local adapter, discovery counts as started with nothing to find.
    if (QBluetoothLocalDevice::allDevices().isEmpty())
        return done(std::nullopt);
    // The agent is made once and reused by later starts, so its signals are connected only once.
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &BlePrinters::deviceFound);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo& device) { deviceFound(device); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &BlePrinters::discoveryError);
        // One search ends after a while; the discovery goes on until it is stopped.
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
            if (m_discovering)
                m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        });
    }
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // A start that fails reports it through error() at once. An adapter that is off, missing or
    // unsupported still counts as success, so the caller is not told of a failure.
    const auto error = m_agent->error();
    if (error == QBluetoothDeviceDiscoveryAgent::NoError || meansNoAdapter(error))
        return done(std::nullopt);
    m_discovering = false;
    done(m_agent->errorString());
}

void BlePrinters::stopDiscovery(Done done)
{
    m_discovering = false;
    if (m_agent && m_agent->isActive())
        m_agent->stop();
    done(std::nullopt);
}

void BlePrinters::discoveryError()
{
    // Errors arriving after a stop, or meaning only that there is no adapter, are not reported.
    if (meansNoAdapter(m_agent->error()) || !m_discovering)
        return;
    m_discovering = false;
    emit discoveryFailed(m_agent->errorString());
}

void BlePrinters::deviceFound(const QBluetoothDeviceInfo& device)
{
    if (!m_discovering || !isLowEnergy(device))
        return;
    const QString address = device.address().toString();
    // A device seen again keeps its first position; only its stored info changes.
    if (!m_devices.contains(address))
        m_order.append(address);
    m_devices.insert(address, device);
    publish();
}

PrinterList BlePrinters::discoveredPrinters() const
{
    PrinterList printers;
    for (const QString& address : m_order) {
        // A device without a name leaves the record's name unset instead of setting it to an empty
        // string.
        const QString name = m_devices.value(address).name();
        PrinterRecord record;
        if (!name.isEmpty())
            record.name = name;
        record.address = address;
        record.connectionType = ConnectionType::Ble;
        const BleConnection* connection = m_connections.value(address);
        // The connected flag is taken from the connection at publish time, so it is current only
        // after a publish.
        record.connected = connection && connection->isOpen();
        printers.append(record);
    }
    return printers;
}

void BlePrinters::publish()
{
    emit discoveredPrintersChanged(discoveredPrinters());
}

QBluetoothDeviceInfo BlePrinters::deviceAt(const QString& address) const
{
    if (m_devices.contains(address))
        return m_devices.value(address);
    // A printer saved in an earlier run, not seen by this one's discovery.
    QBluetoothDeviceInfo device(QBluetoothAddress(address), QString(), 0);
    // The core configuration is set to LE so that the link treats the remembered address as an LE
    // device, with an empty name and a class of 0.
    device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return device;
}

BleConnection* BlePrinters::connectionFor(const QString& address)
{
    // The map entry is created as null on the first lookup and then filled, so each address gets
    // exactly one connection.
    BleConnection*& connection = m_connections[address];
    if (!connection)
        connection = new BleConnection(address, m_makeLink);
    return connection;
}

void BlePrinters::connectPrinter(const PrinterRecord& printer, ConnectDone done)
{
    BleConnection* connection = connectionFor(printer.address);
    if (connection->isOpen())
        return done(true, std::nullopt);
    connection->open([this, done = std::move(done)](Error error) {
        // Republishes so that the connected flag follows the result, but only when the discovery
        // has already shown printers.
        if (!m_order.isEmpty())
            publish();
        done(!error, error);
    });
}

void BlePrinters::disconnectPrinter(const PrinterRecord& printer, Done done)
{
    // Taking the connection out of the map means a later connect or send makes a fresh one.
    if (BleConnection* connection = m_connections.take(printer.address)) {
        connection->close();
        connection->deleteLater(); // it may be inside one of its own calls
    }
    if (!m_order.isEmpty())
        publish();
    done(std::nullopt);
}

void BlePrinters::sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done)
{
    // A connection that is not open opens itself for the job, so sending needs no earlier connect.
    connectionFor(printer.address)->send(bytes, longData, std::move(done));
}

} // namespace receipt_printer
