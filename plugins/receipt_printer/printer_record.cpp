/*
 * Gives each connection type the name the preferences keep, and returns a copy of a record with
 * its connected flag changed.
 */
#include "receipt_printer/printer_record.h"

namespace receipt_printer {

QString connectionTypeName(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Usb:
        return QStringLiteral("USB");
    case ConnectionType::Ble:
        return QStringLiteral("BLE");
    case ConnectionType::Network:
        return QStringLiteral("NETWORK");
    }
    // Only a value outside the three enumerators gets here, giving an empty name.
    return {};
}

PrinterRecord PrinterRecord::withConnected(bool isConnected) const
{
    PrinterRecord copy = *this;
    copy.connected = isConnected;
    return copy;
}

} // namespace receipt_printer
