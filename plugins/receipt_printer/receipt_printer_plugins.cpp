#include "receipt_printer_plugins.h"

#include "receipt_printer/ble_printers.h"
#include "receipt_printer/receipt_printer_library.h"
#include "receipt_printer/spooler_printers.h"

#include <QPointer>

namespace {

// The library owns both back ends; the engine deletes the Bluetooth one first.
struct SharedPrinters {
    QPointer<receipt_printer::ReceiptPrinterLibrary> library;
    QPointer<receipt_printer::BlePrinters> ble;
};

SharedPrinters& sharedPrinters()
{
    static SharedPrinters shared;
    if (!shared.library) {
        auto* usb = new receipt_printer::SpoolerPrinters;
        shared.ble = new receipt_printer::BlePrinters;
        shared.library = new receipt_printer::ReceiptPrinterLibrary(usb, shared.ble);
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
