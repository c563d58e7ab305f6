#pragma once

#include "receipt_layout.h"

#include <receipt_printer/printer_library.h>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The process's one owner of the receipt printer: the printer that receipts go to, its
// connection state, the saved printer in the preferences, and printing one job at a time.
// Nothing is shown to the user from here; failures go to the debug output.
class PosPrinterService : public QObject {
    Q_OBJECT

public:
    using Printer = receipt_printer::PrinterRecord;
    using Result = std::function<void(bool)>;
    // Why a receipt was not printed, in words for the cashier; nothing when it was printed.
    using Failure = std::optional<QString>;
    using Printed = std::function<void(Failure failure)>;
    using PreferencesOpener = std::function<std::unique_ptr<QSettings>()>;

    PosPrinterService(receipt_printer::PrinterLibrary* library, PreferencesOpener openPreferences,
                      QObject* parent = nullptr);

    // Made on first use, with the receipt-printer plug-in's library and no printer.
    static PosPrinterService& instance();
    // Puts another service in its place, as tests do.
    static void install(std::unique_ptr<PosPrinterService> service);

    [[nodiscard]] std::optional<Printer> printer() const
    {
        return m_printer;
    }
    [[nodiscard]] bool isPrinting() const
    {
        return m_printing;
    }
    [[nodiscard]] receipt_printer::PrinterLibrary* library() const
    {
        return m_library;
    }

    // True when the saved printer is in the list; it becomes the printer as listed.
    bool loadSavedPrinter(const receipt_printer::PrinterList& printers);
    // Throws PreferencesError when the preferences cannot be written.
    void savePrinter(const Printer& printer);
    void connect(const Printer& printer, Result done);
    void disconnect(std::function<void()> done);
    // After the library disconnected the printer elsewhere: the next job connects it again.
    void markDisconnected();
    // Forgets the printer and the saved printer; done gets the preferences' error, if any.
    void clearPrinter(std::function<void(std::optional<QString> error)> done);

    // Without a printer, looks for the saved one in the background (a Bluetooth LE search takes
    // seconds), so that the first receipt does not wait for it.
    void lookForSavedPrinter();
    // Two copies, the store's then the customer's; a failure when either was not printed (the
    // spooler's jobs are followed until they have). Both jobs first restore the saved printer
    // when there is none yet, and ask the printer whether it is ready.
    void printReceipt(const SaleReceipt& sale, Printed done);
    void testPrint(Result done);

signals:
    void printingChanged();

private:
    void setPrinting(bool printing);
    // connect, also telling why the printer is not ready when the library said.
    void connectSaying(const Printer& printer, receipt_printer::ConnectDone done);
    // Without a printer: a spooler queue by its saved name, a Bluetooth LE printer by a short
    // search for its saved address. done runs in every case.
    void restoreSavedPrinter(std::function<void()> done);
    void searchSavedBlePrinter(std::function<void()> done);
    void printRestored(const SaleReceipt& sale, Printed done);
    void testPrintRestored(Result done);
    void send(const QByteArray& bytes, bool longData, receipt_printer::Done done);
    void sendCustomerCopy(const SaleReceipt& sale, double netAmount, Printed done);

    QPointer<receipt_printer::PrinterLibrary> m_library;
    PreferencesOpener m_openPreferences;
    std::optional<Printer> m_printer;
    bool m_printing = false;
};
