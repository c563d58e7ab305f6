/*
 * Builds the process's shared receipt-printer library on first use, with lazily loaded USB and
 * Bluetooth back ends. It publishes the library, and separately the Bluetooth back end, to the
 * engine's registrar.
 */
#include "receipt_printer_plugins.h"

#include "receipt_printer/loaded_printers.h"
#include "receipt_printer/receipt_printer_library.h"

#include <QPointer>

namespace {

using receipt_printer::ConnectionType;
using receipt_printer::LoadedPrinters;

// The library owns both back ends; the engine deletes the Bluetooth one first.
struct SharedPrinters {
    QPointer<receipt_printer::ReceiptPrinterLibrary> library;
    QPointer<LoadedPrinters> ble;
};

SharedPrinters& sharedPrinters()
{
    static SharedPrinters shared;
    // The QPointer reads null once the library is deleted, so the next call builds a new library
    // and new back ends.
    if (!shared.library) {
        auto* usb = new LoadedPrinters(ConnectionType::Usb);
        shared.ble = new LoadedPrinters(ConnectionType::Ble);
        shared.library = new receipt_printer::ReceiptPrinterLibrary(usb, shared.ble);
        // Parents are set after construction because the library does not yet exist when the back
        // ends are made.
        usb->setParent(shared.library);
        shared.ble->setParent(shared.library);
    }
    return shared;
}

} // namespace

void registerReceiptPrinterPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(sharedPrinters().library);
}

void registerBluetoothLePlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(sharedPrinters().ble);
}
