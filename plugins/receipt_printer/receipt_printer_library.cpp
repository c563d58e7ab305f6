/*
 * Puts the USB and Bluetooth LE back ends behind one PrinterLibrary. Discovery start and stop go
 * to every back end still alive through onAll, which joins their callbacks and reports the first
 * error. Per-printer calls are routed by the record's connection type, and a network printer, or a
 * kind whose back end is gone, fails with the unsupported message. Any back end's list change
 * republishes the merged list, and one back end's discovery failure stops discovery on all of them
 * before it is reported.
 */
#include "receipt_printer/receipt_printer_library.h"

#include <memory>

namespace receipt_printer {
namespace {

QString unavailable()
{
    return QStringLiteral("This kind of printer is not supported here.");
}

} // namespace

ReceiptPrinterLibrary::ReceiptPrinterLibrary(PrinterLibrary* usb, PrinterLibrary* ble, QObject* parent)
    : PrinterLibrary(parent), m_usb(usb), m_ble(ble)
{
    // Signals are connected only for the back ends present at construction.
    for (PrinterLibrary* backEnd : backEnds()) {
        connect(backEnd, &PrinterLibrary::discoveredPrintersChanged, this,
                [this] { emit discoveredPrintersChanged(discoveredPrinters()); });
        connect(backEnd, &PrinterLibrary::discoveryFailed, this, [this](const QString& error) {
            // Stopping everywhere keeps the other back end from searching on alone; the outcome of
            // the stop is ignored.
            stopDiscovery([](Error) {});
            emit discoveryFailed(error);
        });
    }
}

QList<PrinterLibrary*> ReceiptPrinterLibrary::backEnds() const
{
    QList<PrinterLibrary*> present;
    // A QPointer reads null once its back end is deleted, so only living back ends are returned.
    for (PrinterLibrary* backEnd : {m_usb.data(), m_ble.data()}) {
        if (backEnd)
            present.append(backEnd);
    }
    return present;
}

PrinterLibrary* ReceiptPrinterLibrary::backEndFor(const PrinterRecord& printer) const
{
    switch (printer.connectionType) {
    case ConnectionType::Usb:
        return m_usb;
    case ConnectionType::Ble:
        return m_ble;
    case ConnectionType::Network:
        break;
    }
    return nullptr;
}

void ReceiptPrinterLibrary::onAll(const std::function<void(PrinterLibrary*, Done)>& operation, Done done)
{
    struct Pending {
        int count;
        Error firstError;
        Done done;
    };
    const QList<PrinterLibrary*> present = backEnds();
    // Every callback shares this state. For example, with two back ends where only the second
    // fails, the count goes from 2 to 1 with no error, then to 0 after that error is kept, and
    // done receives it.
    auto pending = std::make_shared<Pending>(Pending{int(present.size()), std::nullopt, std::move(done)});
    // With no back ends, done runs at once with success.
    if (present.isEmpty())
        return pending->done(std::nullopt);
    for (PrinterLibrary* backEnd : present) {
        operation(backEnd, [pending](Error error) {
            if (error && !pending->firstError)
                pending->firstError = error;
            if (--pending->count == 0)
                pending->done(pending->firstError);
        });
    }
}

void ReceiptPrinterLibrary::startDiscovery(Done done)
{
    onAll([](PrinterLibrary* backEnd, Done started) { backEnd->startDiscovery(std::move(started)); },
          [this, done = std::move(done)](Error error) {
              // A search that could not start everywhere does not go on anywhere.
              if (error)
                  stopDiscovery([](Error) {});
              done(error);
          });
}

void ReceiptPrinterLibrary::stopDiscovery(Done done)
{
    onAll([](PrinterLibrary* backEnd, Done stopped) { backEnd->stopDiscovery(std::move(stopped)); }, std::move(done));
}

PrinterList ReceiptPrinterLibrary::discoveredPrinters() const
{
    PrinterList printers;
    // USB printers are listed before Bluetooth ones.
    for (const PrinterLibrary* backEnd : backEnds())
        printers += backEnd->discoveredPrinters();
    return printers;
}

void ReceiptPrinterLibrary::connectPrinter(const PrinterRecord& printer, ConnectDone done)
{
    if (PrinterLibrary* backEnd = backEndFor(printer))
        return backEnd->connectPrinter(printer, std::move(done));
    done(false, unavailable());
}

void ReceiptPrinterLibrary::disconnectPrinter(const PrinterRecord& printer, Done done)
{
    if (PrinterLibrary* backEnd = backEndFor(printer))
        return backEnd->disconnectPrinter(printer, std::move(done));
    done(unavailable());
}

void ReceiptPrinterLibrary::sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done)
{
    if (PrinterLibrary* backEnd = backEndFor(printer))
        return backEnd->sendBytes(printer, bytes, longData, std::move(done));
    done(unavailable());
}

} // namespace receipt_printer
