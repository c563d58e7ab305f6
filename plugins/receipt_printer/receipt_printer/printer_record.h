#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace receipt_printer {

enum class ConnectionType { Usb, Ble, Network };

// "USB", "BLE" or "NETWORK": the name the preferences keep.
QString connectionTypeName(ConnectionType type);

// One printer as the library reports it. Held by value: a changed connection state is a new copy.
struct PrinterRecord {
    std::optional<QString> name;
    QString address;
    ConnectionType connectionType = ConnectionType::Usb;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    bool connected = false;

    [[nodiscard]] PrinterRecord withConnected(bool isConnected) const;
    bool operator==(const PrinterRecord&) const = default;
};

using PrinterList = QList<PrinterRecord>;

} // namespace receipt_printer

Q_DECLARE_METATYPE(receipt_printer::PrinterRecord)
