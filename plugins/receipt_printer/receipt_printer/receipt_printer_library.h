#pragma once

#include "receipt_printer/printer_library.h"

#include <QPointer>

namespace receipt_printer {

// The one receipt-printer library of the process: USB printers through the print spooler and
// Bluetooth LE printers, behind one interface; each printer goes to the back end of its kind.
class ReceiptPrinterLibrary final : public PrinterLibrary {
    Q_OBJECT

public:
    ReceiptPrinterLibrary(PrinterLibrary* usb, PrinterLibrary* ble, QObject* parent = nullptr);

    void startDiscovery(Done done) override;
    void stopDiscovery(Done done) override;
    [[nodiscard]] PrinterList discoveredPrinters() const override;
    void connectPrinter(const PrinterRecord& printer, ConnectDone done) override;
    void disconnectPrinter(const PrinterRecord& printer, Done done) override;
    void sendBytes(const PrinterRecord& printer, const QByteArray& bytes, bool longData, Done done) override;

private:
    [[nodiscard]] QList<PrinterLibrary*> backEnds() const;
    [[nodiscard]] PrinterLibrary* backEndFor(const PrinterRecord& printer) const;
    // Runs one operation on every back end; done once all have ended, with the first error.
    void onAll(const std::function<void(PrinterLibrary*, Done)>& operation, Done done);

    QPointer<PrinterLibrary> m_usb;
    QPointer<PrinterLibrary> m_ble;
};

} // namespace receipt_printer
