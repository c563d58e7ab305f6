/*
 * Declares the BleLink built on Qt Bluetooth. Besides the device to connect to, it keeps the
 * controller and service objects that open creates and the number of services whose details are
 * still pending. It also holds the open timer, the callbacks of the open and of the write with
 * response in progress, and flags for an opened link and a close that was asked for.
 */
#pragma once

#include "receipt_printer/ble_link.h"

#include <QBluetoothDeviceInfo>
#include <QTimer>

#include <vector>

class QLowEnergyController;
class QLowEnergyService;

namespace receipt_printer {

// A BleLink over Qt Bluetooth's low energy controller.
class QtBleLink final : public BleLink {
    Q_OBJECT

public:
    explicit QtBleLink(const QBluetoothDeviceInfo& device, QObject* parent = nullptr);
    ~QtBleLink() override;

    void open(Done done) override;
    [[nodiscard]] QList<GattCharacteristic> characteristics() const override;
    [[nodiscard]] int mtu() const override;
    void write(const GattCharacteristic& characteristic, const QByteArray& chunk, bool withResponse,
               Done done) override;
    void close() override;

private:
    void discoverServiceDetails();
    void serviceSettled();
    void finishOpening(Error error);
    void failWrite(const QString& error);
    [[nodiscard]] QLowEnergyService* service(const QBluetoothUuid& uuid) const;

    QBluetoothDeviceInfo m_device;
    QLowEnergyController* m_controller = nullptr;
    std::vector<QLowEnergyService*> m_services;
    int m_unsettledServices = 0;
    QTimer m_openTimeout;
    Done m_opening;
    Done m_writing;
    bool m_open = false;
    bool m_closing = false;
};

} // namespace receipt_printer
