#pragma once

#include "receipt_printer/printer_library.h"

#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace receipt_printer {

struct GattCharacteristic {
    QBluetoothUuid service;
    QBluetoothUuid uuid;
    bool write = false;
    bool writeWithoutResponse = false;
};

// One GATT connection to one Bluetooth LE device: what the printer connection needs of the
// Bluetooth stack.
class BleLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Connects, then learns the device's services and their characteristics.
    virtual void open(Done done) = 0;
    [[nodiscard]] virtual QList<GattCharacteristic> characteristics() const = 0;
    // The negotiated ATT MTU; a write carries at most this less 3 bytes.
    [[nodiscard]] virtual int mtu() const = 0;
    // Without response, done comes as soon as the stack took the chunk.
    virtual void write(const GattCharacteristic& characteristic, const QByteArray& chunk, bool withResponse,
                       Done done) = 0;
    virtual void close() = 0;

signals:
    // The connection ended without close(); a write under way fails after this.
    void dropped();
};

using BleLinkFactory = std::function<std::unique_ptr<BleLink>(const QString& address)>;

} // namespace receipt_printer
