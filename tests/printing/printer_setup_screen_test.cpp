// The printer setup screen in the real module, over a scripted receipt-printer library:
// discovery with its de-duplication, select, disconnect, remove, the test ticket and every
// status text. With BREVLO_SCREENSHOT_DIR set it also saves pictures of the screen.

#include "fake_printer_library.h"
#include "module_harness.h"
#include "pos_printer_service.h"
#include "printer_setup_screen.h"

#include <engine/module_api.h>
#include <plugin_names.h>
#include <receipt_printer/loaded_printers.h>

#include <QDir>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using receipt_printer::ConnectionType;
using receipt_printer::PrinterList;
using receipt_printer::PrinterRecord;

namespace {

// Builds a record in PrinterRecord's member order (name, address, type, vendor id, product id,
// then a flag left false); name and ids default to empty optionals, so a call with only a type and
// an address gives an unnamed printer without ids.
PrinterRecord printer(ConnectionType type, const QString& address, std::optional<QString> name = {},
                      std::optional<QString> vendorId = {}, std::optional<QString> productId = {})
{
    return {std::move(name), address, type, std::move(vendorId), std::move(productId), false};
}

// A USB printer with both ids, so its identifier line shows VID and PID rather than its address.
const PrinterRecord kUsb = printer(ConnectionType::Usb, "Receipts", "TM-T20", "04b8", "0e15");
// A BLE printer without ids, whose identifier is its address.
const PrinterRecord kBle = printer(ConnectionType::Ble, "66:22:B1:0C:7E:41", "PT-210");

} // namespace

// Each private slot is a test; QtTest runs init before it and cleanup after it, so every test gets
// a fresh folder, fake library, service and module.
class PrinterSetupScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printerDescriptions_data();
    void printerDescriptions();

    void opensWithoutASavedPrinter();
    void opensWithTheSavedPrinterRestored();
    void scanListsEachPrinterOnceInItsFirstPlace();
    void stoppingAScanThatFoundNothing();
    void scanErrors_data();
    void scanErrors();
    void selectConnectsAndSaves();
    void selectThatCannotConnectKeepsTheSavedPrinter();
    void renamedPrinterIsAnotherPrinter();
    void disconnectThenTestPrintConnectsAgain();
    void printingKeepsThePrinterConnected();
    void removeForgetsThePrinter();
    void failedTestPrint();
    void preferencesThatCannotBeWritten();
    void closingWhileConnectingStillSaves();
    void hostPublishesTheLibrary();
    void screenshots();

private:
    void openScreen();
    [[nodiscard]] QString status() const;
    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] QQuickItem* tile(int index) const;
    // A tile's texts after its icon.
    [[nodiscard]] QStringList tileTexts(int index) const;
    void clickIn(QQuickItem* parent, const QString& name);
    void click(QQuickItem* item);
    void selectFirst();
    void saveScreenshot(const QString& name);

    std::unique_ptr<QTemporaryDir> m_folder;
    // Read by the service's settings factory on every call, so a test can point later saves and
    // removals elsewhere by assigning it.
    QString m_preferencesPath;
    std::unique_ptr<FakePrinterLibrary> m_library;
    // Points into the service that install took over; it is valid only until the next install call
    // replaces that service.
    PosPrinterService* m_service = nullptr;
    // Declared last and reset first in cleanup, so the module goes away while the service and
    // library it uses still exist.
    std::unique_ptr<ModuleHarness> m_harness;
};

// The order matters: the service is installed before the harness starts the module, so the screen
// the module loads talks to the fake library rather than the host's one.
void PrinterSetupScreenTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_library = std::make_unique<FakePrinterLibrary>();
    m_preferencesPath = m_folder->filePath(QStringLiteral("brevlo.ini"));
    auto service = std::make_unique<PosPrinterService>(
        m_library.get(), [this] { return std::make_unique<QSettings>(m_preferencesPath, QSettings::IniFormat); });
    m_service = service.get();
    PosPrinterService::install(std::move(service));
    m_harness = std::make_unique<ModuleHarness>();
    QVERIFY(m_harness->start());
}

void PrinterSetupScreenTest::cleanup()
{
    // Any QML warning logged during a test fails it here; closingWhileConnectingStillSaves relies
    // on this to show that late events reach no destroyed screen.
    if (m_harness)
        QCOMPARE(m_harness->qmlWarnings(), QStringList());
    m_harness.reset();
    // The service holds a raw pointer to the fake library, so it is uninstalled before the library
    // is destroyed.
    PosPrinterService::install(nullptr);
    m_library.reset();
}

void PrinterSetupScreenTest::openScreen()
{
    QQuickItem* navigator = m_harness->findItem(QStringLiteral("navigator"));
    QVERIFY(navigator);
    // Evaluated in the navigator's own QML context, so Screens and push resolve as they would for
    // a button in the app.
    QQmlExpression(qmlContext(navigator), navigator, QStringLiteral("push(Screens.url('PrinterSetupScreen'))"))
        .evaluate();
    QTRY_COMPARE(m_harness->currentScreen()->objectName(), QStringLiteral("PrinterSetupScreen"));
    // Clicks land where the screen is once it has slid in.
    QTRY_VERIFY(!navigator->property("busy").toBool());
}

QString PrinterSetupScreenTest::status() const
{
    QQuickItem* box = m_harness->findItem(QStringLiteral("statusBox"));
    QQuickItem* message = ModuleHarness::findIn(box, QStringLiteral("statusMessage"));
    // Returns an empty string while the box is hidden or missing, so a QTRY_COMPARE against a
    // message keeps waiting until that message is actually shown.
    return box && box->isVisible() && message ? message->property("text").toString() : QString();
}

QStringList PrinterSetupScreenTest::texts() const
{
    return ModuleHarness::visibleTexts(m_harness->currentScreen());
}

QQuickItem* PrinterSetupScreenTest::tile(int index) const
{
    return m_harness->findItem(QStringLiteral("printerTile%1").arg(index));
}

QStringList PrinterSetupScreenTest::tileTexts(int index) const
{
    // For the USB test printer this gives {"TM-T20", "USB", "VID: 04b8  PID: 0e15", ...}, without
    // the text that comes first.
    return ModuleHarness::visibleTexts(tile(index)).mid(1);
}

void PrinterSetupScreenTest::clickIn(QQuickItem* parent, const QString& name)
{
    QQuickItem* item = ModuleHarness::findIn(parent, name);
    // Both checks fail with the item's name, so a failure names the control that could not be
    // pressed.
    QVERIFY2(item && item->isVisible(), qPrintable(name));
    QVERIFY2(item->isEnabled(), qPrintable(name + " is disabled"));
    click(item);
}

void PrinterSetupScreenTest::click(QQuickItem* item)
{
    // A frame drawn after the last change: the layout has placed what it just got.
    QSignalSpy drawn(m_harness->window(), &QQuickWindow::frameSwapped);
    // Without the update request no frame may be drawn and the wait would time out after two
    // seconds.
    m_harness->window()->update();
    QVERIFY(drawn.wait(2000));
    m_harness->click(item);
}

// Waits for the success status, so the caller continues with the first listed printer connected,
// selected and saved.
void PrinterSetupScreenTest::selectFirst()
{
    QTRY_VERIFY(tile(0));
    clickIn(tile(0), QStringLiteral("selectButton"));
    QTRY_VERIFY(status().endsWith(QLatin1String(" selected successfully.")));
}

void PrinterSetupScreenTest::printerDescriptions_data()
{
    QTest::addColumn<PrinterRecord>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("typeLabel");
    QTest::addColumn<QString>("identifier");
    // The key joins type, address, vendor id, product id and raw name with colons; here USB,
    // Receipts, 04b8, 0e15 and TM-T20.
    QTest::newRow("usb with ids") << kUsb << "USB:Receipts:04b8:0e15:TM-T20"
                                  << "TM-T20"
                                  << "USB"
                                  << "VID: 04b8  PID: 0e15";
    // With only a vendor id the product field stays empty, both in the key (04b8::P) and after
    // "PID: ".
    QTest::newRow("usb with a vendor id only") << printer(ConnectionType::Usb, "Q", "P", "04b8") << "USB:Q:04b8::P"
                                               << "P"
                                               << "USB"
                                               << "VID: 04b8  PID: ";
    // A USB printer without ids is identified by its address instead of VID and PID.
    QTest::newRow("usb without ids shows its address")
        << printer(ConnectionType::Usb, "Receipts", "Desk") << "USB:Receipts:::Desk"
        << "Desk"
        << "USB"
        << "Receipts";
    // The BLE address keeps its own colons inside the key, followed by two empty id fields.
    QTest::newRow("ble") << kBle << "BLE:66:22:B1:0C:7E:41:::PT-210"
                         << "PT-210"
                         << "Bluetooth / BLE"
                         << "66:22:B1:0C:7E:41";
    // BLE ids still go into the key but never into the identifier, which is always the address.
    QTest::newRow("ble ids are not shown") << printer(ConnectionType::Ble, "AA", "X", "1", "2") << "BLE:AA:1:2:X"
                                           << "X"
                                           << "Bluetooth / BLE"
                                           << "AA";
    // The key keeps the name's spaces while the display name is trimmed to "Kitchen".
    QTest::newRow("network") << printer(ConnectionType::Network, "10.0.0.9:9100", "  Kitchen  ")
                             << "NETWORK:10.0.0.9:9100:::  Kitchen  "
                             << "Kitchen"
                             << "Network"
                             << "10.0.0.9:9100";
    // A name of spaces only trims to nothing and is shown as "Unnamed Printer", though the key
    // keeps the spaces.
    QTest::newRow("blank name") << printer(ConnectionType::Ble, "CC", "   ") << "BLE:CC:::   "
                                << "Unnamed Printer"
                                << "Bluetooth / BLE"
                                << "CC";
    // No name at all ends the key with an empty name field after the two empty ids.
    QTest::newRow("no name") << printer(ConnectionType::Ble, "DD") << "BLE:DD:::"
                             << "Unnamed Printer"
                             << "Bluetooth / BLE"
                             << "DD";
}

void PrinterSetupScreenTest::printerDescriptions()
{
    QFETCH(PrinterRecord, record);
    QFETCH(QString, key);
    QFETCH(QString, displayName);
    QFETCH(QString, typeLabel);
    QFETCH(QString, identifier);
    // These are static functions of PrinterSetupScreenState, so the rows are checked without
    // opening the screen.
    QCOMPARE(PrinterSetupScreenState::printerUniqueKey(record), key);
    QCOMPARE(PrinterSetupScreenState::displayName(record), displayName);
    QCOMPARE(PrinterSetupScreenState::typeLabel(record), typeLabel);
    QCOMPARE(PrinterSetupScreenState::printerIdentifier(record), identifier);
}

void PrinterSetupScreenTest::opensWithoutASavedPrinter()
{
    openScreen();
    QTRY_COMPARE(status(), QStringLiteral("No saved printer."));
    const QStringList shown = texts();
    for (const char* text : {"POS Printer Setup", "Configured Printer", "No printer selected.", "Scan Printers",
                             "Searches for USB, Bluetooth/BLE and network printers.", "No printers detected.",
                             "Make sure the printer is powered on and connected, then scan again."})
        QVERIFY2(shown.contains(text), text);
    // Without a printer there is nothing to test, so the Test Print button is hidden.
    QVERIFY(!ModuleHarness::findIn(m_harness->currentScreen(), "testPrintButton")->isVisible());
    // Opening the screen alone must not start discovery; only the scan button does.
    QCOMPARE(m_library->starts, 0); // no search until asked
}

void PrinterSetupScreenTest::opensWithTheSavedPrinterRestored()
{
    m_service->savePrinter(kUsb);
    // Uninstalling drops the first service, so the next one knows the printer only through what
    // savePrinter wrote to the preferences file.
    PosPrinterService::install(nullptr); // a new run: the saved printer only
    // Captures the path by value, so this service keeps reading brevlo.ini even if
    // m_preferencesPath changes.
    auto service = std::make_unique<PosPrinterService>(m_library.get(), [path = m_folder->filePath("brevlo.ini")] {
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    });
    m_service = service.get();
    PosPrinterService::install(std::move(service));
    m_library->announce({kBle, kUsb}); // what an earlier search of this run found

    openScreen();
    QTRY_COMPARE(status(), QStringLiteral("Saved printer restored."));
    const QStringList shown = texts();
    for (const char* text : {"TM-T20", "USB", "VID: 04b8  PID: 0e15", "Not connected", "Test Print"})
        QVERIFY2(shown.contains(text), text);
    // The restored printer has no connected flag set: restoring reads preferences and does not
    // connect.
    QCOMPARE(m_service->printer(), std::optional(kUsb));
}

void PrinterSetupScreenTest::scanListsEachPrinterOnceInItsFirstPlace()
{
    // Delaying the library's answers keeps the first scanning message on screen long enough to be
    // seen.
    m_library->answerDelayMs = 100;
    openScreen();
    clickIn(m_harness->currentScreen(), "scanButton");
    QTRY_COMPARE(status(), QStringLiteral("Scanning USB, Bluetooth and network printers..."));
    QVERIFY(texts().contains("Stop Scanning"));
    QVERIFY(!m_harness->findItem("emptyPrinterState")->isVisible());
    QTRY_COMPARE(status(), QStringLiteral("Scanning... No printers found yet."));

    // Same key as kUsb, since the key holds no connected flag, so it must replace kUsb's tile
    // instead of adding a third.
    const PrinterRecord renamedLater = kUsb.withConnected(true);
    m_library->announce({kUsb, kBle, renamedLater});
    QTRY_VERIFY(tile(1));
    QVERIFY(!tile(2));
    QVERIFY(texts().contains("Available Printers (2)"));
    // The first place, with the later record.
    QCOMPARE(tileTexts(0), (QStringList{"TM-T20", "USB", "VID: 04b8  PID: 0e15", "Connected", "Select"}));
    QCOMPARE(tileTexts(1), (QStringList{"PT-210", "Bluetooth / BLE", "66:22:B1:0C:7E:41", "Available", "Select"}));

    clickIn(m_harness->currentScreen(), "scanButton");
    QTRY_COMPARE(status(), QStringLiteral("2 printer(s) found."));
    // The second press of the same button stops the search, which the fake library counts once.
    QCOMPARE(m_library->stops, 1);
    QVERIFY(texts().contains("Scan Printers"));

    // A new scan begins with an empty list and counts what the start found.
    m_library->announce({kBle});
    clickIn(m_harness->currentScreen(), "scanButton");
    QTRY_COMPARE(status(), QStringLiteral("Scanning USB, Bluetooth and network printers..."));
    // The previous scan's tiles are gone as soon as the new scan starts.
    QVERIFY(!tile(0));
    m_library->announce({kBle});
    QTRY_COMPARE(status(), QStringLiteral("1 printer(s) found. Scanning..."));
}

void PrinterSetupScreenTest::stoppingAScanThatFoundNothing()
{
    openScreen();
    clickIn(m_harness->currentScreen(), "scanButton");
    QTRY_COMPARE(status(), QStringLiteral("Scanning... No printers found yet."));
    clickIn(m_harness->currentScreen(), "scanButton");
    QTRY_COMPARE(status(), QStringLiteral("No printers found."));
    QTRY_VERIFY(m_harness->findItem("emptyPrinterState")->isVisible());
}

void PrinterSetupScreenTest::scanErrors_data()
{
    QTest::addColumn<bool>("failsToStart");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    // An error text the screen recognises and replaces with the plain wording of the next line.
    const QString spoolerDown = "cannot reach the print spooler: Bad file descriptor";
    const QString plainSpoolerDown = "Printer scan error: The computer's print service is not running or cannot be "
                                     "reached. Start it, or restart the computer, then try again.";
    QTest::newRow("the start fails") << true << "spooler unavailable"
                                     << "Printer scan error: spooler unavailable";
    QTest::newRow("the search fails later") << false << "spooler unavailable"
                                            << "Printer scan error: spooler unavailable";
    QTest::newRow("no spooler, in plain words") << true << spoolerDown << plainSpoolerDown;
}

void PrinterSetupScreenTest::scanErrors()
{
    QFETCH(bool, failsToStart);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    // Set before the click, so the library's start call itself reports the error.
    if (failsToStart)
        m_library->startError = error;
    openScreen();
    clickIn(m_harness->currentScreen(), "scanButton");
    if (!failsToStart) {
        QTRY_COMPARE(status(), QStringLiteral("Scanning... No printers found yet."));
        // Checked before the failure, so the Error kind asserted below can only come from
        // failDiscovery.
        QVERIFY(m_harness->findObject("printerSetupState")->property("statusKind").toInt() != StatusLine::Error);
        m_library->failDiscovery(error);
    }
    QTRY_COMPARE(status(), shown);
    // Shown as an error, not as information.
    QCOMPARE(m_harness->findObject("printerSetupState")->property("statusKind").toInt(), int(StatusLine::Error));
    // After either kind of failure the button offers a new scan instead of Stop Scanning.
    QVERIFY(texts().contains("Scan Printers"));
}

void PrinterSetupScreenTest::selectConnectsAndSaves()
{
    // Slow answers keep the connection pending long enough to check the busy state.
    m_library->answerDelayMs = 200;
    openScreen();
    m_library->announce({kUsb, kBle});
    QTRY_VERIFY(tile(0));
    clickIn(tile(0), "selectButton");
    QTRY_COMPARE(status(), QStringLiteral("Connecting to TM-T20..."));
    // One selection at a time, and nothing else meanwhile.
    QVERIFY(!ModuleHarness::findIn(tile(1), "selectButton")->isEnabled());
    QVERIFY(!m_harness->findItem("scanButton")->isEnabled());

    QTRY_COMPARE(status(), QStringLiteral("TM-T20 selected successfully."));
    // Exactly one connect, for the record as listed, not connected.
    QCOMPARE(m_library->connects, QList<PrinterRecord>{kUsb});
    // The service keeps the record as connected after the connect succeeds.
    QCOMPARE(m_service->printer(), std::optional(kUsb.withConnected(true)));
    QVERIFY(tileTexts(0).contains("SELECTED"));
    QVERIFY(!ModuleHarness::findIn(tile(0), "selectButton")->isVisible());
    QVERIFY(texts().contains("Connected"));

    QSettings saved(m_folder->filePath("brevlo.ini"), QSettings::IniFormat);
    // The selection is written under printer_address and printer_type; the type is stored as the
    // same word that starts the unique key.
    QCOMPARE(saved.value("printer_address").toString(), QStringLiteral("Receipts"));
    QCOMPARE(saved.value("printer_type").toString(), QStringLiteral("USB"));
}

void PrinterSetupScreenTest::selectThatCannotConnectKeepsTheSavedPrinter()
{
    m_service->savePrinter(kBle);
    // Makes the fake library's connection attempts fail.
    m_library->connectReady = false;
    openScreen();
    m_library->announce({kUsb});
    QTRY_VERIFY(tile(0));
    clickIn(tile(0), "selectButton");
    QTRY_COMPARE(status(), QStringLiteral("Could not connect to printer."));
    QSettings saved(m_folder->filePath("brevlo.ini"), QSettings::IniFormat);
    // A failed selection leaves the earlier saved printer in the preferences untouched.
    QCOMPARE(saved.value("printer_address").toString(), kBle.address);
    QVERIFY(ModuleHarness::findIn(tile(0), "selectButton")->isEnabled());
}

void PrinterSetupScreenTest::renamedPrinterIsAnotherPrinter()
{
    openScreen();
    m_library->announce({kUsb});
    selectFirst();
    PrinterRecord renamed = kUsb;
    // Only the name changes, but the name is part of the unique key, so this record no longer
    // matches the selected one.
    renamed.name = QStringLiteral("TM-T20 II");
    m_library->announce({renamed});
    QTRY_COMPARE(tileTexts(0).first(), QStringLiteral("TM-T20 II"));
    QVERIFY(ModuleHarness::findIn(tile(0), "selectButton")->isVisible());
    // The configured printer is still the one selected.
    QVERIFY(ModuleHarness::visibleTexts(m_harness->findItem("configuredPrinterCard")).contains("TM-T20"));
}

void PrinterSetupScreenTest::disconnectThenTestPrintConnectsAgain()
{
    openScreen();
    m_library->announce({kUsb});
    selectFirst();
    // Clicking the selected, connected printer's tile disconnects it without forgetting it, as the
    // following checks show.
    click(tile(0));
    QTRY_COMPARE(status(), QStringLiteral("TM-T20 disconnected."));
    QCOMPARE(m_library->disconnects.size(), 1);
    QVERIFY(texts().contains("Not connected"));
    QCOMPARE(m_service->printer(), std::optional(kUsb));

    clickIn(m_harness->currentScreen(), "testPrintButton");
    QTRY_COMPARE(status(), QStringLiteral("Test receipt printed successfully."));
    // The test print connected again on its own: one connect from selecting, one from printing.
    QCOMPARE(m_library->connects.size(), 2);
    QCOMPARE(m_library->sends.size(), 1);
}

void PrinterSetupScreenTest::printingKeepsThePrinterConnected()
{
    openScreen();
    m_library->announce({kUsb});
    selectFirst();
    // A slow send keeps the receipt in progress while the tile is clicked.
    m_library->sendMs = 400;
    std::optional<bool> printed;
    SaleReceipt sale;
    sale.storeName = QStringLiteral("Corner Shop");
    // The callback records success as the absence of a failure, so printed stays empty until
    // printing ends.
    m_service->printReceipt(sale, [&](const PosPrinterService::Failure& failure) { printed = !failure; });
    // Remove is disabled while a receipt prints.
    QTRY_VERIFY(!m_harness->findItem("removeButton")->isEnabled());

    click(tile(0)); // would cut the receipt off
    // qWaitFor returns false when 100 ms pass without a disconnect, which is the expected outcome
    // here.
    QVERIFY(!QTest::qWaitFor([this] { return !m_library->disconnects.isEmpty(); }, 100));
    QVERIFY(status().endsWith(QLatin1String(" selected successfully.")));

    QTRY_COMPARE_WITH_TIMEOUT(printed, std::optional(true), 5000);
    QTRY_VERIFY(m_harness->findItem("removeButton")->isEnabled());
}

void PrinterSetupScreenTest::removeForgetsThePrinter()
{
    openScreen();
    m_library->announce({kUsb});
    selectFirst();
    clickIn(m_harness->currentScreen(), "removeButton");
    QTRY_COMPARE(status(), QStringLiteral("Printer removed."));
    QVERIFY(texts().contains("No printer selected."));
    QVERIFY(ModuleHarness::findIn(tile(0), "selectButton")->isVisible());
    // Removing deletes every key the selection wrote, leaving the file without settings.
    QVERIFY(QSettings(m_folder->filePath("brevlo.ini"), QSettings::IniFormat).allKeys().isEmpty());

    // The next sale receipt finds no printer.
    std::optional<bool> printed;
    m_service->printReceipt(SaleReceipt(), [&](const PosPrinterService::Failure& failure) { printed = !failure; });
    // Compared at once, not with QTRY: without a printer the callback has already run with a
    // failure.
    QCOMPARE(printed, std::optional(false));
    QVERIFY(m_harness->debugLines().contains("NO PRINTER CONFIGURED"));
}

void PrinterSetupScreenTest::failedTestPrint()
{
    openScreen();
    m_library->announce({kUsb, kBle});
    selectFirst();
    // Queues "paper out" as the error for the fake library's sends under 0, and the slow send
    // keeps the busy state visible.
    m_library->sendErrors.insert(0, QStringLiteral("paper out"));
    m_library->sendMs = 200;
    // By keyboard: the button gives up the focus while it prints and has it back afterwards.
    QQuickItem* testPrint = m_harness->findItem("testPrintButton");
    // Tab focus makes the focus visible, which the visualFocus check at the end relies on.
    testPrint->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_harness->window(), Qt::Key_Space);
    QTRY_COMPARE(status(), QStringLiteral("Sending test receipt..."));
    QVERIFY(texts().contains("Printing..."));
    QVERIFY(!testPrint->isEnabled());
    // No other printer is connected while the ticket is on its way.
    QVERIFY(!ModuleHarness::findIn(tile(1), "selectButton")->isEnabled());
    // The screen shows its own failure message, not the library's error text.
    QTRY_COMPARE(status(), QStringLiteral("Test print failed."));
    QVERIFY(texts().contains("Test Print"));
    QTRY_VERIFY(testPrint->hasActiveFocus());
    QVERIFY(testPrint->property("visualFocus").toBool());
}

void PrinterSetupScreenTest::preferencesThatCannotBeWritten()
{
    const QString writable = m_preferencesPath;
    // An ordinary file, so a path under it cannot be created and any settings written there are
    // lost.
    QFile blocker(m_folder->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = blocker.fileName() + "/brevlo.ini";

    openScreen();
    m_library->announce({kUsb});
    // Switched after the screen opens, so only the coming selection's save goes to the path that
    // cannot be written.
    m_preferencesPath = unwritable;
    QTRY_VERIFY(tile(0));
    clickIn(tile(0), "selectButton");
    QTRY_COMPARE(status(),
                 QStringLiteral("Printer connection error: the printer could not be saved in the preferences"));
    // A save that fails leaves no printer selected, even though the connection succeeded.
    QVERIFY(texts().contains("No printer selected."));
    QVERIFY(ModuleHarness::findIn(tile(0), "selectButton")->isEnabled());

    m_preferencesPath = writable;
    selectFirst();
    // A directory is read as an empty or broken settings file and cannot be written, so removing
    // the printer fails.
    m_preferencesPath = m_folder->path(); // a folder: neither read nor written as preferences
    clickIn(m_harness->currentScreen(), "removeButton");
    QTRY_COMPARE(
        status(),
        QStringLiteral("Could not remove printer: the saved printer could not be removed from the preferences"));
    // A removal that cannot reach the preferences keeps the printer configured.
    QVERIFY(ModuleHarness::visibleTexts(m_harness->findItem("configuredPrinterCard")).contains("TM-T20"));
}

void PrinterSetupScreenTest::closingWhileConnectingStillSaves()
{
    // Slow answers keep the connection pending after the screen has been popped.
    m_library->answerDelayMs = 300;
    openScreen();
    m_library->announce({kUsb});
    QTRY_VERIFY(tile(0));
    clickIn(tile(0), "selectButton");
    // A QPointer becomes null when the screen object is destroyed, which the check below waits
    // for.
    const QPointer<QQuickItem> closedScreen = m_harness->currentScreen();
    QQuickItem* navigator = m_harness->findItem(QStringLiteral("navigator"));
    QQmlExpression(qmlContext(navigator), navigator, QStringLiteral("pop()")).evaluate();
    QTRY_COMPARE(m_harness->stackDepth(), 1);
    // The connection started from the closed screen still finishes and is saved.
    QTRY_COMPARE(m_service->printer(), std::optional(kUsb.withConnected(true)));
    QCOMPARE(QSettings(m_preferencesPath, QSettings::IniFormat).value("printer_address").toString(),
             QStringLiteral("Receipts"));
    QTRY_VERIFY(closedScreen.isNull());
    // Discovery events for a closed screen go nowhere: nothing connects, nothing changes, no screen shows
    // them (and the QML logs no error, which cleanup checks).
    m_library->announce({kUsb, kBle});
    // Waits 50 ms and expects the connect count to stay at one.
    QVERIFY(!QTest::qWaitFor([this] { return m_library->connects.size() != 1; }, 50));
    QCOMPARE(m_service->printer(), std::optional(kUsb.withConnected(true)));
    QCOMPARE(m_harness->stackDepth(), 1);
    QCOMPARE(m_harness->findItem(QStringLiteral("printerTile1")), nullptr);
}

// The host's plug-in table publishes the real library, and the module's service takes it.
void PrinterSetupScreenTest::hostPublishesTheLibrary()
{
    // Looked up by plug-in name from the host's table, not from the fake library installed in
    // init.
    auto* library = engine::pluginService<receipt_printer::PrinterLibrary>(plugin_names::kReceiptPrinter);
    QVERIFY(library);
    QVERIFY(engine::pluginService<receipt_printer::LoadedPrinters>(plugin_names::kBluetoothLe));
    // With nothing installed, instance() builds a service around the published library, which must
    // be the same pointer.
    PosPrinterService::install(nullptr);
    QCOMPARE(PosPrinterService::instance().library(), library);
}

void PrinterSetupScreenTest::screenshots()
{
    openScreen();
    saveScreenshot(QStringLiteral("printer_setup_empty"));
    // The third printer has no name, so its tile reads "Unnamed Printer".
    m_library->announce({kUsb, kBle, printer(ConnectionType::Ble, "5C:01:3B:8A:10:F2")});
    selectFirst();
    QTRY_VERIFY(tile(2));
    QVERIFY(texts().contains("Unnamed Printer"));
    saveScreenshot(QStringLiteral("printer_setup_selected"));

    // Slow answers keep the scan and the test print both running, so the busy picture shows them
    // together.
    m_library->answerDelayMs = 2000;
    clickIn(m_harness->currentScreen(), "scanButton");
    clickIn(m_harness->currentScreen(), "testPrintButton");
    QTRY_VERIFY(texts().contains("Printing..."));
    QVERIFY(texts().contains("Stop Scanning"));
    saveScreenshot(QStringLiteral("printer_setup_busy"));
}

void PrinterSetupScreenTest::saveScreenshot(const QString& name)
{
    // Without the variable the test still runs all its checks but saves no pictures.
    const QString folder = qEnvironmentVariable("BREVLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(400); // transitions and busy indicators settle
    // The picture is saved as name.png in the given folder; a failed save fails the test.
    QVERIFY(m_harness->window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PrinterSetupScreenTest)
#include "printer_setup_screen_test.moc"
