/*
 * Exports the factory that makes a printer back end for a connection kind: the spooler back end
 * for USB and Bluetooth LE printers for BLE. Network and any other value give null.
 */
#include "receipt_printer/ble_printers.h"
#include "receipt_printer/loaded_printers.h"
#include "receipt_printer/spooler_printers.h"

// What loadBackEnd looks up in this library.
extern "C" Q_DECL_EXPORT receipt_printer::PrinterLibrary* brevlo_receipt_printer_make_back_end(int kind,
                                                                                               QObject* parent)
{
    using receipt_printer::ConnectionType;
    switch (ConnectionType(kind)) {
    case ConnectionType::Usb:
        return new receipt_printer::SpoolerPrinters(parent);
    case ConnectionType::Ble:
        // A null link factory makes BlePrinters build its own Qt links.
        return new receipt_printer::BlePrinters(nullptr, parent);
    case ConnectionType::Network:
        break;
    }
    return nullptr;
}
