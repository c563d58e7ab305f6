/*
 * Backs the printer setup screen: it keeps the list of discovered printers, the selected printer
 * and one status message. It passes connect, save, disconnect, remove and test-print requests to
 * the shared PosPrinterService, or straight to the printer library. Discovery results arrive
 * through the library's signals, connected in start, while each request reports back through a
 * callback guarded by a QPointer or wrapped by onReply. Printers are matched by printerUniqueKey
 * rather than by record, so a fresh record of the same printer replaces the old one in the list
 * and in the selection. Each request's outcome ends in setStatus.
 */
#include "printer_setup_screen.h"

#include "printer_error_text.h"

#include <QHash>

using receipt_printer::ConnectionType;
using receipt_printer::Error;
using receipt_printer::PrinterLibrary;
using receipt_printer::PrinterList;

// Uses the process-wide service from PosPrinterService::instance(); the second constructor lets a
// different service be passed in.
PrinterSetupScreenState::PrinterSetupScreenState(QObject* parent)
    : PrinterSetupScreenState(&PosPrinterService::instance(), parent)
{
}

// The library is read from the service once, here; m_library is a QPointer, so each use below
// checks it for null first.
PrinterSetupScreenState::PrinterSetupScreenState(PosPrinterService* service, QObject* parent)
    : ScreenState(parent), m_service(service), m_library(service->library())
{
    // Forwards the service's signal, so the printing property updates whenever any job starts or
    // ends, whichever screen started it.
    connect(service, &PosPrinterService::printingChanged, this, &PrinterSetupScreenState::printingChanged);
}

PrinterSetupScreenState::~PrinterSetupScreenState()
{
    // A discovery still running goes on; this screen only stops listening to it.
    disconnect(m_discovery);
    disconnect(m_discoveryErrors);
}

void PrinterSetupScreenState::start()
{
    startPrinterListener();
    loadExistingPrinter();
}

void PrinterSetupScreenState::startPrinterListener()
{
    // The previous connections are dropped first, so that running this again does not deliver each
    // discovery result or failure twice.
    disconnect(m_discovery);
    disconnect(m_discoveryErrors);
    if (!m_library)
        return;
    m_discovery = connect(m_library, &PrinterLibrary::discoveredPrintersChanged, this,
                          &PrinterSetupScreenState::printersDiscovered);
    m_discoveryErrors =
        connect(m_library, &PrinterLibrary::discoveryFailed, this, &PrinterSetupScreenState::scanFailed);
}

void PrinterSetupScreenState::loadExistingPrinter()
{
    // The printers the library already knows, from a search made earlier in this run, and the
    // one the service holds already: the first opening comes before any search of its own.
    PrinterList known = m_library ? m_library->discoveredPrinters() : PrinterList();
    // Adding the service's printer lets loadSavedPrinter match the saved printer even when no
    // search has listed it in this run.
    if (m_service->printer())
        known.append(*m_service->printer());
    const bool restored = m_service->loadSavedPrinter(known);
    m_selectedPrinter = m_service->printer();
    emit printersChanged();
    // The status says restored only when the saved printer was found in the list and the service
    // then holds a printer.
    setStatus(StatusLine::Info, restored && m_selectedPrinter ? QStringLiteral("Saved printer restored.")
                                                              : QStringLiteral("No saved printer."));
}

void PrinterSetupScreenState::printersDiscovered(const PrinterList& printers)
{
    // One entry per printer, in the place where it first appears, with its latest record.
    PrinterList unique;
    QHash<QString, qsizetype> places;
    for (const Printer& printer : printers) {
        const QString key = printerUniqueKey(printer);
        if (const auto place = places.constFind(key); place != places.cend()) {
            unique[*place] = printer;
        } else {
            places.insert(key, unique.size());
            unique.append(printer);
        }
    }
    m_discoveredPrinters = unique;

    // The selection takes the newest record for its key, such as one with a changed connected
    // flag; a selection that the search did not list is kept unchanged.
    if (m_selectedPrinter) {
        if (const auto place = places.constFind(printerUniqueKey(*m_selectedPrinter)); place != places.cend())
            m_selectedPrinter = unique.at(*place);
    }
    // The saved printer is found again as soon as a search lists it.
    if (m_service && !m_service->printer() && m_service->loadSavedPrinter(unique)) {
        m_selectedPrinter = m_service->printer();
        setStatus(StatusLine::Info, QStringLiteral("Saved printer restored."));
    }
    emit printersChanged();
}

void PrinterSetupScreenState::scanFailed(const QString& error)
{
    setScanning(false);
    setStatus(StatusLine::Error, QStringLiteral("Printer scan error: ") + printerErrorText(error));
}

void PrinterSetupScreenState::scanAllPrinters()
{
    // A second scan request while one runs is ignored; scanning stays true until stopScanning or a
    // failure turns it off.
    if (m_scanning)
        return;
    setScanning(true);
    // The list is emptied first, so the tiles show only printers that this scan reports.
    m_discoveredPrinters.clear();
    emit printersChanged();
    setStatus(StatusLine::Progress, QStringLiteral("Scanning USB, Bluetooth and network printers..."));
    // scanFailed turns scanning back off, so the flag set above does not stay on when there is no
    // library.
    if (!m_library)
        return scanFailed(QStringLiteral("The receipt-printer library is not available."));
    // The QPointer guard skips the callback if the screen is gone by then. On success only the
    // progress text changes, showing the count found so far.
    m_library->startDiscovery([guard = QPointer(this)](Error error) {
        if (!guard)
            return;
        if (error)
            return guard->scanFailed(*error);
        guard->setStatus(StatusLine::Progress,
                         guard->foundMessage(QStringLiteral(" printer(s) found. Scanning..."),
                                             QStringLiteral("Scanning... No printers found yet.")));
    });
}

void PrinterSetupScreenState::stopScanning()
{
    // The stop error is ignored: scanning ends and the count is shown whatever the library
    // replied, and straight away when there is no library.
    const auto stopped = [guard = QPointer(this)](Error) {
        if (!guard)
            return;
        guard->setScanning(false);
        guard->setStatus(StatusLine::Info, guard->foundMessage(QStringLiteral(" printer(s) found."),
                                                               QStringLiteral("No printers found.")));
    };
    if (!m_library)
        return stopped(std::nullopt);
    m_library->stopDiscovery(stopped);
}

QString PrinterSetupScreenState::foundMessage(const QString& some, const QString& none) const
{
    // Example: with three printers listed and some " printer(s) found.", the text is "3 printer(s)
    // found.".
    return m_discoveredPrinters.isEmpty() ? none : QString::number(m_discoveredPrinters.size()) + some;
}

void PrinterSetupScreenState::selectPrinter(int index)
{
    const std::optional<Printer> printer = printerAt(index);
    // Nothing happens for an out-of-range index or while the screen is busy.
    if (busy() || !printer)
        return;
    setPhase(Connecting);
    setStatus(StatusLine::Progress, QStringLiteral("Connecting to ") + displayName(*printer) + QStringLiteral("..."));
    // The reply passes through onReply with busy set, and reaches connectEnded with nothing on
    // success or with the text to show on failure.
    auto ended =
        onReply([this, printer = *printer](const std::optional<QString>& problem) { connectEnded(printer, problem); },
                {.busy = true});
    // Saved even when the screen has gone meanwhile.
    m_service->connect(*printer, [service = m_service, printer = *printer, ended](bool connected) mutable {
        if (!connected)
            return ended(QStringLiteral("Could not connect to printer."));
        // A std::exception thrown by savePrinter becomes the problem text instead of leaving the
        // callback.
        try {
            if (service)
                service->savePrinter(printer.withConnected(true));
        } catch (const std::exception& error) {
            return ended(QStringLiteral("Printer connection error: ") + QString::fromUtf8(error.what()));
        }
        ended(std::nullopt);
    });
}

void PrinterSetupScreenState::connectEnded(const Printer& printer, const std::optional<QString>& problem)
{
    setPhase(Idle);
    if (problem)
        return setStatus(StatusLine::Error, *problem);
    // The selection is read back from the service, so it matches the record the service now holds
    // rather than the tile that was tapped.
    m_selectedPrinter = m_service ? m_service->printer() : std::nullopt;
    emit printersChanged();
    setStatus(StatusLine::Success, displayName(printer) + QStringLiteral(" selected successfully."));
}

void PrinterSetupScreenState::disconnectPrinter(int index)
{
    const std::optional<Printer> printer = printerAt(index);
    // Disconnecting now would cut off the job or the connection under way.
    if (!printer || !m_library || busy() || printing())
        return;
    m_library->disconnectPrinter(*printer, [guard = QPointer(this), service = m_service,
                                            printer = *printer](Error error) {
        // markDisconnected runs before the guard check, so the service learns of the disconnection
        // even when this screen has closed.
        if (!error && service)
            service->markDisconnected();
        if (!guard)
            return;
        if (error)
            return guard->setStatus(StatusLine::Error, QStringLiteral("Disconnect error: ") + printerErrorText(*error));
        // The selection changes only when the disconnected printer is the selected one; its copy
        // is marked not connected so the tile shows that.
        if (guard->isSelected(printer)) {
            guard->m_selectedPrinter = printer.withConnected(false);
            emit guard->printersChanged();
        }
        guard->setStatus(StatusLine::Success, displayName(printer) + QStringLiteral(" disconnected."));
    });
}

void PrinterSetupScreenState::removePrinter()
{
    // Removing disconnects the printer, which would cut off a job under way.
    if (busy() || printing())
        return;
    // On error the selection stays as it was, and only the status reports the preferences'
    // message.
    m_service->clearPrinter([guard = QPointer(this)](std::optional<QString> error) {
        if (!guard)
            return;
        if (error)
            return guard->setStatus(StatusLine::Error, QStringLiteral("Could not remove printer: ") + *error);
        guard->m_selectedPrinter.reset();
        emit guard->printersChanged();
        guard->setStatus(StatusLine::Success, QStringLiteral("Printer removed."));
    });
}

void PrinterSetupScreenState::testPrint()
{
    // The ticket goes to the service's printer; the selection here only decides whether a test may
    // be asked for.
    if (!m_selectedPrinter)
        return setStatus(StatusLine::Info, QStringLiteral("Select a printer first."));
    if (busy())
        return;
    setPhase(TestPrinting);
    setStatus(StatusLine::Progress, QStringLiteral("Sending test receipt..."));
    m_service->testPrint(onReply(
        [this](bool printed) {
            // The phase returns to Idle on both outcomes, before the status is set.
            setPhase(Idle);
            if (printed)
                return setStatus(StatusLine::Success, QStringLiteral("Test receipt printed successfully."));
            setStatus(StatusLine::Error, QStringLiteral("Test print failed."));
        },
        {.busy = true}));
}

void PrinterSetupScreenState::setStatus(StatusLine::Kind kind, const QString& message)
{
    m_statusMessage = message;
    m_statusKind = kind;
    emit statusChanged();
}

void PrinterSetupScreenState::setScanning(bool scanning)
{
    // Signals are emitted only on a real change, here and in setPhase.
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    emit scanningChanged();
}

void PrinterSetupScreenState::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

bool PrinterSetupScreenState::printing() const
{
    return m_service && m_service->isPrinting();
}

bool PrinterSetupScreenState::isSelected(const Printer& printer) const
{
    // Compared by key, so two records of one printer that differ only in connected still count as
    // the same printer.
    return m_selectedPrinter && printerUniqueKey(*m_selectedPrinter) == printerUniqueKey(printer);
}

std::optional<PrinterSetupScreenState::Printer> PrinterSetupScreenState::printerAt(int index) const
{
    // Out-of-range indexes, negative ones included, give nothing rather than failing.
    if (index < 0 || index >= m_discoveredPrinters.size())
        return std::nullopt;
    return m_discoveredPrinters.at(index);
}

QString PrinterSetupScreenState::printerUniqueKey(const Printer& printer)
{
    // An absent vendor id, product id or name becomes an empty field, so a missing value and an
    // empty one give the same key; the connected flag is not part of the key.
    return QStringList{receipt_printer::connectionTypeName(printer.connectionType), printer.address,
                       printer.vendorId.value_or(QString()), printer.productId.value_or(QString()),
                       printer.name.value_or(QString())}
        .join(u':');
}

QString PrinterSetupScreenState::displayName(const Printer& printer)
{
    // A missing name, or one made only of spaces, shows as "Unnamed Printer".
    const QString name = printer.name.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Unnamed Printer") : name;
}

QString PrinterSetupScreenState::printerIdentifier(const Printer& printer)
{
    const QString vendorId = printer.vendorId.value_or(QString());
    const QString productId = printer.productId.value_or(QString());
    // USB printers show their ids when at least one is present: with vendor "1a2b" and no product
    // id the text is "VID: 1a2b  PID: ". All other printers show their address.
    if (printer.connectionType == ConnectionType::Usb && (!vendorId.isEmpty() || !productId.isEmpty()))
        return QStringLiteral("VID: ") + vendorId + QStringLiteral("  PID: ") + productId;
    return printer.address;
}

// A Material icon's name.
QString PrinterSetupScreenState::iconName(const Printer& printer)
{
    switch (printer.connectionType) {
    case ConnectionType::Usb:
        return QStringLiteral("usb");
    case ConnectionType::Ble:
        return QStringLiteral("bluetooth");
    case ConnectionType::Network:
        return QStringLiteral("lan");
    }
    // Reached only for a connection type outside the three cases above.
    return QStringLiteral("print");
}

QString PrinterSetupScreenState::typeLabel(const Printer& printer)
{
    switch (printer.connectionType) {
    case ConnectionType::Usb:
        return QStringLiteral("USB");
    case ConnectionType::Ble:
        return QStringLiteral("Bluetooth / BLE");
    case ConnectionType::Network:
        return QStringLiteral("Network");
    }
    // As in iconName, this is the fallback for any other connection type.
    return QStringLiteral("Unknown");
}

QVariantMap PrinterSetupScreenState::describe(const Printer& printer) const
{
    // These keys are the ones that each tile and selectedPrinter expose to QML.
    return {
        {QStringLiteral("displayName"), displayName(printer)},      {QStringLiteral("typeLabel"), typeLabel(printer)},
        {QStringLiteral("identifier"), printerIdentifier(printer)}, {QStringLiteral("icon"), iconName(printer)},
        {QStringLiteral("connected"), printer.connected},           {QStringLiteral("selected"), isSelected(printer)}};
}

QVariantList PrinterSetupScreenState::printers() const
{
    QVariantList tiles;
    for (const Printer& printer : m_discoveredPrinters)
        tiles.append(describe(printer));
    return tiles;
}

QVariantMap PrinterSetupScreenState::selectedPrinter() const
{
    // Without a selection QML gets an empty map, which hasSelectedPrinter also reports.
    return m_selectedPrinter ? describe(*m_selectedPrinter) : QVariantMap();
}
