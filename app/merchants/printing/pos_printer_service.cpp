/*
 * Manages the one receipt printer the app prints to. It saves the chosen printer in the
 * preferences, restores it after a restart, connects before each job and sends a sale's store copy
 * and then its customer copy. instance builds a single service from the receipt-printer plugin
 * unless install has replaced it. m_printer holds the current printer, and m_printing refuses a
 * second job until the first one's done has run. A print or test print goes through
 * restoreSavedPrinter, then a connect, then send. Library callbacks check a QPointer and return
 * without calling done once the service has been destroyed.
 */
#include "pos_printer_service.h"

#include "debug_output.h"
#include "device_id_service.h"
#include "preferences.h"
#include "printer_error_text.h"
#include "purchase_record.h"

#include <engine/module_api.h>
#include <plugin_names.h>

#include <QSettings>
#include <QTimer>

#include <algorithm>

using receipt_printer::Error;
using receipt_printer::PrinterList;

namespace {

const QString kNameKey = QStringLiteral("printer_name");
const QString kAddressKey = QStringLiteral("printer_address");
const QString kTypeKey = QStringLiteral("printer_type");
const QString kVendorIdKey = QStringLiteral("printer_vendor_id");
const QString kProductIdKey = QStringLiteral("printer_product_id");
// Written by earlier versions; only ever removed.
const QStringList kFormerKeys{QStringLiteral("printer_identifier"), QStringLiteral("printer_ip"),
                              QStringLiteral("printer_port"), QStringLiteral("printer_ble_address")};

// Lets the printer finish the store copy before the customer copy follows.
constexpr int kPauseBetweenCopiesMs = 500;
// How long a receipt waits for the saved Bluetooth LE printer to show up after a restart.
constexpr int kSavedPrinterSearchMs = 5000;

// Holds the service that instance returns; install swaps it and destroys the previous one.
std::unique_ptr<PosPrinterService> g_service;

QString noLibrary()
{
    return QStringLiteral("The receipt-printer library is not available.");
}

void checkPreferences(const QSettings& preferences, const char* failure)
{
    // Any QSettings status other than NoError becomes a PreferencesError carrying the given text.
    if (preferences.status() != QSettings::NoError)
        throw PreferencesError(failure);
}

struct SavedPrinter {
    QString name;
    QString address;
    QString type;
    QString vendorId;
    QString productId;

    // Address first, then vendor and product id, then name; empty saved values never match.
    [[nodiscard]] bool matches(const PosPrinterService::Printer& printer) const
    {
        // A different connection type rules a printer out before any other field is compared. A
        // saved entry with an empty address, vendor "1" and product "2" matches a printer with
        // those ids whatever its name.
        if (receipt_printer::connectionTypeName(printer.connectionType) != type)
            return false;
        if (!address.isEmpty() && address == printer.address)
            return true;
        // Both ids must be saved to count; a single saved id is ignored.
        if (!vendorId.isEmpty() && !productId.isEmpty() && vendorId == printer.vendorId &&
            productId == printer.productId)
            return true;
        return !name.isEmpty() && name == printer.name;
    }
};

// Throws PreferencesError when the preferences cannot be read.
SavedPrinter readSavedPrinter(const PosPrinterService::PreferencesOpener& openPreferences)
{
    const std::unique_ptr<QSettings> preferences = openPreferences();
    const auto read = [&](const QString& key) { return preferences->value(key).toString(); };
    // Missing keys read as empty strings, which matches treats as no value.
    SavedPrinter saved{read(kNameKey), read(kAddressKey), read(kTypeKey), read(kVendorIdKey), read(kProductIdKey)};
    // The status is checked once, after all five reads.
    checkPreferences(*preferences, "the preferences could not be read");
    return saved;
}

std::optional<QString> unlessEmpty(const QString& text)
{
    // Turns the empty strings that savePrinter writes for absent values back into nullopt.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

PosPrinterService::PosPrinterService(receipt_printer::PrinterLibrary* library, PreferencesOpener openPreferences,
                                     QObject* parent)
    : QObject(parent), m_library(library), m_openPreferences(std::move(openPreferences))
{
}

PosPrinterService& PosPrinterService::instance()
{
    if (!g_service) {
        // The plugin lookup may give a null library; the methods that call into it check m_library
        // first.
        g_service = std::make_unique<PosPrinterService>(
            engine::pluginService<receipt_printer::PrinterLibrary>(plugin_names::kReceiptPrinter), openPreferences);
    }
    return *g_service;
}

void PosPrinterService::install(std::unique_ptr<PosPrinterService> service)
{
    g_service = std::move(service);
}

bool PosPrinterService::loadSavedPrinter(const PrinterList& printers)
{
    try {
        const SavedPrinter saved = readSavedPrinter(m_openPreferences);
        // An empty type means nothing was saved, or clearPrinter has removed it.
        if (saved.type.isEmpty())
            return false;
        const auto match = std::find_if(printers.begin(), printers.end(),
                                        [&](const Printer& printer) { return saved.matches(printer); });
        if (match == printers.end())
            return false;
        // Only the printer in memory changes; the preferences are not rewritten.
        m_printer = *match;
        return true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("LOAD SAVED PRINTER ERROR: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

void PosPrinterService::savePrinter(const Printer& printer)
{
    m_printer = printer;
    const std::unique_ptr<QSettings> preferences = m_openPreferences();
    // Absent optional values are written as empty strings, which readSavedPrinter reads back as
    // none.
    preferences->setValue(kNameKey, printer.name.value_or(QString()));
    preferences->setValue(kAddressKey, printer.address);
    preferences->setValue(kTypeKey, receipt_printer::connectionTypeName(printer.connectionType));
    preferences->setValue(kVendorIdKey, printer.vendorId.value_or(QString()));
    preferences->setValue(kProductIdKey, printer.productId.value_or(QString()));
    // After the sync, a write failure throws PreferencesError, with m_printer already set to the
    // new printer.
    preferences->sync();
    checkPreferences(*preferences, "the printer could not be saved in the preferences");
}

void PosPrinterService::connect(const Printer& printer, Result done)
{
    // The error text is dropped; callers that need it use connectSaying.
    connectSaying(printer, [done](bool ready, const Error&) { done(ready); });
}

void PosPrinterService::connectSaying(const Printer& printer, receipt_printer::ConnectDone done)
{
    if (!m_library) {
        debugLine(QStringLiteral("PRINTER CONNECT ERROR: ") + noLibrary());
        // done runs at once here, before this method returns.
        return done(false, noLibrary());
    }
    // The printer is copied into the callback, so the copy that was connected is the one stored,
    // even if m_printer changed meanwhile.
    m_library->connectPrinter(printer, [guard = QPointer(this), printer, done](bool ready, Error error) {
        if (!guard)
            return;
        // An error takes precedence over ready.
        if (error) {
            debugLine(QStringLiteral("PRINTER CONNECT ERROR: ") + *error);
            return done(false, error);
        }
        // Not ready without an error leaves m_printer as it was, and done gets false with no
        // error.
        if (ready)
            guard->m_printer = printer.withConnected(true);
        done(ready, std::nullopt);
    });
}

void PosPrinterService::disconnect(std::function<void()> done)
{
    if (!m_printer)
        return done();
    const auto disconnected = [guard = QPointer(this), done](Error error) {
        if (!guard)
            return;
        if (error)
            debugLine(QStringLiteral("PRINTER DISCONNECT ERROR: ") + *error);
        // The printer is marked disconnected even when the library reports an error, so the next
        // job connects again.
        guard->markDisconnected();
        done();
    };
    if (!m_library)
        return disconnected(noLibrary());
    m_library->disconnectPrinter(*m_printer, disconnected);
}

void PosPrinterService::markDisconnected()
{
    // The printer stays chosen; only its connected flag is cleared.
    if (m_printer)
        m_printer = m_printer->withConnected(false);
}

void PosPrinterService::clearPrinter(std::function<void(std::optional<QString>)> done)
{
    disconnect([this, done] {
        // Runs after the disconnect, so disconnectPrinter still had the printer; both the current
        // keys and the former ones are removed.
        m_printer.reset();
        const std::unique_ptr<QSettings> preferences = m_openPreferences();
        for (const QString& key :
             QStringList{kNameKey, kAddressKey, kTypeKey, kVendorIdKey, kProductIdKey} + kFormerKeys)
            preferences->remove(key);
        preferences->sync();
        // Unlike savePrinter, a preferences failure here goes to done as text instead of being
        // thrown.
        if (preferences->status() != QSettings::NoError)
            return done(QStringLiteral("the saved printer could not be removed from the preferences"));
        done(std::nullopt);
    });
}

void PosPrinterService::setPrinting(bool printing)
{
    if (m_printing == printing)
        return;
    m_printing = printing;
    emit printingChanged();
}

void PosPrinterService::send(const QByteArray& bytes, bool longData, receipt_printer::Done done)
{
    // With no printer chosen, done gets an error before the library is consulted.
    if (!m_printer)
        return done(QStringLiteral("No printer is configured."));
    if (!m_library)
        return done(noLibrary());
    m_library->sendBytes(*m_printer, bytes, longData, [guard = QPointer(this), done](Error error) {
        // If the service has been destroyed, done is not called at all.
        if (guard)
            done(error);
    });
}

void PosPrinterService::restoreSavedPrinter(std::function<void()> done)
{
    // A printer already in memory is used as it is, connected or not, and the preferences are read
    // only when there is none.
    if (m_printer)
        return done();
    SavedPrinter saved;
    try {
        saved = readSavedPrinter(m_openPreferences);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("LOAD SAVED PRINTER ERROR: ") + QString::fromUtf8(error.what()));
        return done();
    }
    using receipt_printer::ConnectionType;
    // A USB printer is rebuilt from the saved values without asking the library and starts out not
    // connected; the connect before printing checks it.
    if (saved.type == receipt_printer::connectionTypeName(ConnectionType::Usb) && !saved.address.isEmpty()) {
        // A spooler queue is reached by its name; connecting tells whether it is still there.
        m_printer =
            Printer{unlessEmpty(saved.name),      saved.address, ConnectionType::Usb, unlessEmpty(saved.vendorId),
                    unlessEmpty(saved.productId), false};
        return done();
    }
    // Bluetooth LE needs a discovery. Other types, or a missing library, leave m_printer empty.
    if (saved.type == receipt_printer::connectionTypeName(ConnectionType::Ble) && m_library)
        return searchSavedBlePrinter(std::move(done));
    done();
}

void PosPrinterService::searchSavedBlePrinter(std::function<void()> done)
{
    // The list already discovered is checked first, so a printer seen before needs no new search.
    if (loadSavedPrinter(m_library->discoveredPrinters()))
        return done();
    // The timer, the list signal and the discovery callback all share this state, and over makes
    // done run only once, whichever of them ends the search first.
    struct Search {
        QMetaObject::Connection listed;
        bool over = false;
        std::function<void()> done;
    };
    auto search = std::make_shared<Search>();
    search->done = std::move(done);
    const auto finish = [guard = QPointer(this), search] {
        if (search->over)
            return;
        search->over = true;
        QObject::disconnect(search->listed);
        if (guard && guard->m_library)
            guard->m_library->stopDiscovery([](Error) {});
        search->done();
    };
    search->listed = QObject::connect(m_library, &receipt_printer::PrinterLibrary::discoveredPrintersChanged, this,
                                      [this, finish](const PrinterList& printers) {
                                          // Each list change is matched against the saved printer;
                                          // a match sets m_printer and ends the search.
                                          if (loadSavedPrinter(printers))
                                              finish();
                                      });
    // After 5000 ms the search ends even without a match, and done then runs with m_printer empty.
    QTimer::singleShot(kSavedPrinterSearchMs, this, finish);
    // A discovery that fails ends the search at once instead of waiting for the timer; a
    // successful start leaves the ending to the list signal or the timer.
    m_library->startDiscovery([finish](Error error) {
        if (error) {
            debugLine(QStringLiteral("PRINTER SEARCH ERROR: ") + *error);
            finish();
        }
    });
}

void PosPrinterService::lookForSavedPrinter()
{
    // Runs the same restore with nothing to do afterwards, and does not set m_printing.
    restoreSavedPrinter([] {});
}

void PosPrinterService::printReceipt(const SaleReceipt& sale, Printed done)
{
    // A second receipt while one is printing is refused, not queued.
    if (m_printing) {
        debugLine(QStringLiteral("PRINT ALREADY IN PROGRESS"));
        return done(QStringLiteral("The printer was busy with another receipt."));
    }
    // Set before the restore, so a receipt that arrives during a Bluetooth LE search is refused
    // too; every path below clears it before calling done.
    setPrinting(true);
    restoreSavedPrinter([guard = QPointer(this), sale, done] {
        if (guard)
            guard->printRestored(sale, done);
    });
}

void PosPrinterService::printRestored(const SaleReceipt& sale, Printed done)
{
    if (!m_printer) {
        debugLine(QStringLiteral("NO PRINTER CONFIGURED"));
        setPrinting(false);
        return done(QStringLiteral("No receipt printer is set up. Choose one under Printer."));
    }
    // Asked before every receipt: a queue paused or a printer switched off since the last one
    // would otherwise take the job and keep it.
    connectSaying(*m_printer, [this, sale, done](bool connected, const Error& error) {
        if (!connected) {
            debugLine(QStringLiteral("PRINTER COULD NOT CONNECT"));
            setPrinting(false);
            return done(notConnectedText(error));
        }
        // The net amount is worked out once and printed on both copies.
        const double netAmount = storeShare(sale.total);
        const QByteArray storeCopy = receipt_layout::createReceiptBytes(sale, netAmount, QStringLiteral("STORE COPY"));
        send(storeCopy, true, [this, sale, netAmount, done](Error error) {
            if (error) {
                debugLine(QStringLiteral("PRINT ERROR: ") + *error);
                setPrinting(false);
                return done(QStringLiteral("The printer reported: ") + printerErrorText(*error));
            }
            // The customer copy follows only when the store copy went out without error; after an
            // error it is not sent.
            QTimer::singleShot(kPauseBetweenCopiesMs, this,
                               [this, sale, netAmount, done] { sendCustomerCopy(sale, netAmount, done); });
        });
    });
}

void PosPrinterService::sendCustomerCopy(const SaleReceipt& sale, double netAmount, Printed done)
{
    const QByteArray customerCopy =
        receipt_layout::createReceiptBytes(sale, netAmount, QStringLiteral("CUSTOMER COPY"));
    // printing is cleared whether the customer copy succeeded or not.
    send(customerCopy, true, [this, done](Error error) {
        if (error)
            debugLine(QStringLiteral("PRINT ERROR: ") + *error);
        setPrinting(false);
        // nullopt tells the caller that both copies went out.
        done(error ? Failure(QStringLiteral("The printer reported: ") + printerErrorText(*error)) : std::nullopt);
    });
}

void PosPrinterService::testPrint(Result done)
{
    // A test print while busy is refused with a plain false.
    if (m_printing)
        return done(false);
    setPrinting(true);
    restoreSavedPrinter([guard = QPointer(this), done] {
        if (guard)
            guard->testPrintRestored(done);
    });
}

void PosPrinterService::testPrintRestored(Result done)
{
    if (!m_printer) {
        setPrinting(false);
        return done(false);
    }
    // Uses connect, which drops the error text, because a test print reports only success or
    // failure.
    connect(*m_printer, [this, done](bool connected) {
        if (!connected) {
            setPrinting(false);
            return done(false);
        }
        send(receipt_layout::createTestTicketBytes(), false, [this, done](Error error) {
            if (error)
                debugLine(QStringLiteral("TEST PRINT ERROR: ") + *error);
            setPrinting(false);
            // true only when the ticket was sent without an error.
            done(!error);
        });
    });
}
