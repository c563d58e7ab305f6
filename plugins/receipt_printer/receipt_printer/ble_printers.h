#pragma once

#include "receipt_printer/ble_connection.h"
#include "receipt_printer/printer_library.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QStringList>

class QBluetoothDeviceDiscoveryAgent;

namespace receipt_printer {

// Bluetooth LE printers: every low energy device found nearby, addressed by its Bluetooth
// address. A computer without a Bluetooth adapter simply finds none.
class BlePrinters final : public PrinterLibrary {
    Q_OBJECT

public:
    // Without a link factory, links go over Qt Bluetooth.
    explicit BlePrinters(BleLinkFactory makeLink = nullptr, QObject* parent = nullptr);
    ~BlePrinters() override;

    void startDiscovery(Done done) override;
    void stopDiscovery(Done done) override;
    [[nodiscard]] PrinterList discoveredPrinters() const override;
    void connectPrinter(const PrinterRecord& printer, ConnectDone done) override;
    void disconnectPrinter(const PrinterRecord& printer, Done done) override;
    void sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done) override;

private:
    void deviceFound(const QBluetoothDeviceInfo& device);
    void discoveryError();
    void publish();
    BleConnection* connectionFor(const QString& address);
    [[nodiscard]] QBluetoothDeviceInfo deviceAt(const QString& address) const;

    BleLinkFactory m_makeLink;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    bool m_discovering = false;
    QStringList m_order;
    QHash<QString, QBluetoothDeviceInfo> m_devices;
    QHash<QString, BleConnection*> m_connections;
};

} // namespace receipt_printer
