// The receipt printer service against a scripted library: the saved printer, connecting, the
// two receipt copies with the pause between them, the test ticket, and the diagnostic lines.

#include "debug_capture.h"
#include "device_id_service.h"
#include "fake_printer_library.h"
#include "pos_printer_service.h"
#include "receipt_fixtures.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using receipt_printer::ConnectionType;
using receipt_printer::PrinterList;
using receipt_printer::PrinterRecord;
using Preferences = QMap<QString, QString>;
using SendErrors = QMap<int, QString>; // by the send's number

// Lets the QMap alias be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Preferences)

namespace {

// Takes the address before the optional name and ids and places them in the record's field order
// (name, address, type, vendor id, product id, connected). printer(ConnectionType::Ble, "CC:DD")
// thus makes a nameless, unconnected record.
PrinterRecord printer(ConnectionType type, const QString& address, std::optional<QString> name = {},
                      std::optional<QString> vendorId = {}, std::optional<QString> productId = {},
                      bool connected = false)
{
    return {std::move(name), address, type, std::move(vendorId), std::move(productId), connected};
}

// Saved by most tests, usually through withConnected. Its name, address and ids match the USB
// preferences rows below.
const PrinterRecord kUsbPrinter = printer(ConnectionType::Usb, "Receipts", "TM-T20", "04b8", "0e15");

// The text of the NET TOTAL row's amount cell.
QByteArray netTotalText(const QByteArray& receipt)
{
    const qsizetype row = receipt.indexOf("NET TOTAL");
    const qsizetype end = receipt.indexOf('\n', row);
    // The amount cell follows the last two-byte marker before the NET TOTAL line ends, and +2
    // skips the marker. For "…\x1c.N1,000.50\n" this returns "N1,000.50".
    const qsizetype start = receipt.lastIndexOf("\x1c.", end) + 2;
    return receipt.mid(start, end - start);
}

} // namespace

// Each test function gets a fresh temporary folder through init(), so preferences written by one
// test never reach another. m_failure is filled only by printAndWait.
class PosPrinterServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. Replacing the unique_ptr deletes the
    // previous QTemporaryDir and its files.
    void init();

    void loadSavedPrinter_data();
    void loadSavedPrinter();
    void loadSavedPrinterWithoutMatchKeepsThePrinter();
    void unreadablePreferencesAreALoadError();

    void savePrinterWritesFiveKeys_data();
    void savePrinterWritesFiveKeys();
    void savePrinterFailureReachesTheCaller();
    void clearPrinterRemovesTheNineKeysEvenWhenDisconnectFails();

    void connectAnswers_data();
    void connectAnswers();
    void disconnectMarksThePrinterNotConnected();

    void printReceiptOutcomes_data();
    void printReceiptOutcomes();
    void receiptCopiesAreTheLayoutsWithAPause();
    void netAmount_data();
    void netAmount();
    void secondReceiptBetweenTheCopiesIsRefused();
    void testPrintDuringAReceiptSendsNothing();

    void testPrintOutcomes_data();
    void testPrintOutcomes();

    void savedPrinterIsRestoredForTheFirstJob_data();
    void savedPrinterIsRestoredForTheFirstJob();
    void savedBluetoothPrinterIsFoundBeforeTheFirstReceipt();

private:
    // A new QSettings on each call. Its changes are written out when it is destroyed, so a
    // caller's writes are on disk by the time the pointer is dropped.
    [[nodiscard]] std::unique_ptr<QSettings> openPreferences() const;
    void writePreferences(const Preferences& values) const;
    [[nodiscard]] Preferences storedPreferences() const;
    std::optional<bool> printAndWait(PosPrinterService& service, const SaleReceipt& sale);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_preferencesPath;
    // Why the last printAndWait did not print.
    PosPrinterService::Failure m_failure;
};

void PosPrinterServiceTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferencesPath = m_folder->filePath(QStringLiteral("brevlo.ini"));
}

std::unique_ptr<QSettings> PosPrinterServiceTest::openPreferences() const
{
    return std::make_unique<QSettings>(m_preferencesPath, QSettings::IniFormat);
}

void PosPrinterServiceTest::writePreferences(const Preferences& values) const
{
    auto preferences = openPreferences();
    // The QSettings is destroyed when this function returns, which is when the values reach the
    // file.
    for (auto value = values.begin(); value != values.end(); ++value)
        preferences->setValue(value.key(), value.value());
}

Preferences PosPrinterServiceTest::storedPreferences() const
{
    auto preferences = openPreferences();
    Preferences values;
    // Every value is read back as a string, so an empty saved value compares as "" instead of
    // disappearing.
    for (const QString& key : preferences->allKeys())
        values.insert(key, preferences->value(key).toString());
    return values;
}

std::optional<bool> PosPrinterServiceTest::printAndWait(PosPrinterService& service, const SaleReceipt& sale)
{
    std::optional<bool> printed;
    m_failure.reset();
    service.printReceipt(sale, [&](const PosPrinterService::Failure& failure) {
        printed = !failure;
        m_failure = failure;
    });
    // Returns nullopt when no answer comes within 5 s. This keeps "never answered" apart from
    // "answered that it did not print".
    return QTest::qWaitFor([&] { return printed.has_value(); }, 5000) ? printed : std::nullopt;
}

void PosPrinterServiceTest::loadSavedPrinter_data()
{
    QTest::addColumn<Preferences>("saved");
    QTest::addColumn<PrinterList>("printers");
    // Rows show the matching rules. The saved type must be present and agree. A match can come
    // from the address, from both ids together, or from the name, and an empty name never matches.
    // The first listed printer that matches by any rule wins.
    QTest::addColumn<int>("match"); // place in the list, -1 for none

    // The BLE entry is listed as connected so the "listed as reported" row can show the record is
    // taken as it appears, connected flag included.
    const PrinterList usbAndBle{kUsbPrinter, printer(ConnectionType::Ble, "AA:BB", "PT-210", {}, {}, true)};
    QTest::newRow("no saved type") << Preferences{{"printer_name", "TM-T20"}, {"printer_address", "Receipts"}}
                                   << usbAndBle << -1;
    QTest::newRow("empty list") << Preferences{{"printer_type", "USB"}, {"printer_address", "Receipts"}}
                                << PrinterList() << -1;
    QTest::newRow("by address") << Preferences{{"printer_type", "USB"}, {"printer_address", "Receipts"}} << usbAndBle
                                << 0;
    QTest::newRow("listed as reported, connected")
        << Preferences{{"printer_type", "BLE"}, {"printer_address", "AA:BB"}} << usbAndBle << 1;
    QTest::newRow("type must agree") << Preferences{{"printer_type", "BLE"}, {"printer_address", "Receipts"}}
                                     << usbAndBle << -1;
    QTest::newRow("by vendor and product id") << Preferences{{"printer_type", "USB"},
                                                             {"printer_address", "Old"},
                                                             {"printer_vendor_id", "04b8"},
                                                             {"printer_product_id", "0e15"}}
                                              << usbAndBle << 0;
    QTest::newRow("vendor id alone does not match")
        << Preferences{{"printer_type", "USB"}, {"printer_address", "Old"}, {"printer_vendor_id", "04b8"}} << usbAndBle
        << -1;
    QTest::newRow("by name") << Preferences{{"printer_type", "USB"}, {"printer_name", "TM-T20"}} << usbAndBle << 0;
    QTest::newRow("empty saved name never matches a nameless printer")
        << Preferences{{"printer_type", "BLE"}, {"printer_name", ""}}
        << PrinterList{printer(ConnectionType::Ble, "CC:DD")} << -1;
    QTest::newRow("an earlier match by name wins over a later one by address")
        << Preferences{{"printer_type", "USB"}, {"printer_name", "TM-T20"}, {"printer_address", "Receipts"}}
        << PrinterList{printer(ConnectionType::Usb, "Other", "TM-T20"), printer(ConnectionType::Usb, "Receipts")} << 0;
}

void PosPrinterServiceTest::loadSavedPrinter()
{
    QFETCH(Preferences, saved);
    QFETCH(PrinterList, printers);
    QFETCH(int, match);
    writePreferences(saved);
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });

    // True only when a printer matched. Loading picks a printer but must never connect it.
    QCOMPARE(service.loadSavedPrinter(printers), match >= 0);
    if (match >= 0)
        QCOMPARE(service.printer(), std::optional(printers.at(match)));
    else
        QVERIFY(!service.printer());
    QVERIFY(library.connects.isEmpty());
}

void PosPrinterServiceTest::loadSavedPrinterWithoutMatchKeepsThePrinter()
{
    writePreferences({{"printer_type", "USB"}, {"printer_address", "Elsewhere"}});
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    service.savePrinter(kUsbPrinter);
    // The saved file points elsewhere and the list has no match, so the result is false. The
    // printer saved during this run stays.
    QVERIFY(!service.loadSavedPrinter({printer(ConnectionType::Usb, "Gone")}));
    QCOMPARE(service.printer(), std::optional(kUsbPrinter));
}

void PosPrinterServiceTest::unreadablePreferencesAreALoadError()
{
    DebugCapture debug;
    FakePrinterLibrary library;
    // A folder where the preferences file should be cannot be read as one.
    PosPrinterService service(&library,
                              [this] { return std::make_unique<QSettings>(m_folder->path(), QSettings::IniFormat); });
    QVERIFY(!service.loadSavedPrinter({kUsbPrinter}));
    QCOMPARE(debug.lines(), QStringList{"LOAD SAVED PRINTER ERROR: the preferences could not be read"});
}

void PosPrinterServiceTest::savePrinterWritesFiveKeys_data()
{
    QTest::addColumn<PrinterRecord>("saved");
    QTest::addColumn<Preferences>("expected");
    QTest::newRow("usb with every field") << kUsbPrinter
                                          << Preferences{{"printer_name", "TM-T20"},
                                                         {"printer_address", "Receipts"},
                                                         {"printer_type", "USB"},
                                                         {"printer_vendor_id", "04b8"},
                                                         {"printer_product_id", "0e15"}};
    // A nameless BLE record still writes all five keys, with empty strings for the missing fields.
    QTest::newRow("nameless ble") << printer(ConnectionType::Ble, "AA:BB")
                                  << Preferences{{"printer_name", ""},
                                                 {"printer_address", "AA:BB"},
                                                 {"printer_type", "BLE"},
                                                 {"printer_vendor_id", ""},
                                                 {"printer_product_id", ""}};
}

void PosPrinterServiceTest::savePrinterWritesFiveKeys()
{
    QFETCH(PrinterRecord, saved);
    QFETCH(Preferences, expected);
    // An unrelated key written beforehand must survive; saving only touches the printer's keys.
    writePreferences({{"brevlo_device_id", "d-1"}});
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    service.savePrinter(saved);
    QCOMPARE(service.printer(), std::optional(saved));
    expected.insert("brevlo_device_id", "d-1");
    QCOMPARE(storedPreferences(), expected);

    // A new service of a later run finds it again.
    PosPrinterService later(&library, [this] { return openPreferences(); });
    QVERIFY(later.loadSavedPrinter({saved}));
}

void PosPrinterServiceTest::savePrinterFailureReachesTheCaller()
{
    // A plain file where a directory is needed makes the ini path impossible to create, so writing
    // the preferences fails.
    QFile blocker(m_folder->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakePrinterLibrary library;
    PosPrinterService service(&library, [path = blocker.fileName()] {
        return std::make_unique<QSettings>(path + "/brevlo.ini", QSettings::IniFormat);
    });
    // The write failure must surface as a PreferencesError thrown from savePrinter.
    QVERIFY_THROWS_EXCEPTION(PreferencesError, service.savePrinter(kUsbPrinter));
    // The printer was taken before the preferences failed.
    QCOMPARE(service.printer(), std::optional(kUsbPrinter));
}

void PosPrinterServiceTest::clearPrinterRemovesTheNineKeysEvenWhenDisconnectFails()
{
    // Nine printer keys plus the device id. Clearing must remove exactly the nine printer keys.
    writePreferences({{"printer_name", "TM-T20"},
                      {"printer_address", "Receipts"},
                      {"printer_type", "USB"},
                      {"printer_vendor_id", "04b8"},
                      {"printer_product_id", "0e15"},
                      {"printer_identifier", "x"},
                      {"printer_ip", "10.0.0.9"},
                      {"printer_port", "9100"},
                      {"printer_ble_address", "AA:BB"},
                      {"brevlo_device_id", "d-1"}});
    DebugCapture debug;
    FakePrinterLibrary library;
    library.disconnectError = "link lost";
    PosPrinterService service(&library, [this] { return openPreferences(); });
    // Connected, so clearing has to ask the library to disconnect, and that disconnect is scripted
    // to fail.
    service.savePrinter(kUsbPrinter.withConnected(true));

    // The outer optional records that the callback ran; the inner one is its error. An empty inner
    // value therefore means success, not silence.
    std::optional<std::optional<QString>> cleared;
    service.clearPrinter([&](std::optional<QString> error) { cleared = error; });
    QTRY_VERIFY(cleared.has_value());
    // The disconnect failure is only logged. Clearing still reports success, forgets the printer
    // and removes its keys.
    QCOMPARE(*cleared, std::nullopt);
    QCOMPARE(library.disconnects.size(), 1);
    QVERIFY(!service.printer());
    QCOMPARE(storedPreferences(), (Preferences{{"brevlo_device_id", "d-1"}}));
    QCOMPARE(debug.lines(), QStringList{"PRINTER DISCONNECT ERROR: link lost"});
}

void PosPrinterServiceTest::connectAnswers_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("debugLines");
    QTest::newRow("ready") << true << QString() << true << QStringList();
    QTest::newRow("not ready") << false << QString() << false << QStringList();
    // The fake answers ready only when there is no error, so this row reports not ready although
    // connectReady is true.
    QTest::newRow("failure") << true << "no such queue" << false << QStringList{"PRINTER CONNECT ERROR: no such queue"};
}

void PosPrinterServiceTest::connectAnswers()
{
    QFETCH(bool, ready);
    QFETCH(QString, error);
    QFETCH(bool, connected);
    QFETCH(QStringList, debugLines);
    DebugCapture debug;
    FakePrinterLibrary library;
    library.connectReady = ready;
    // Only a non-empty text is assigned, so rows without an error leave connectError unset.
    if (!error.isEmpty())
        library.connectError = error;
    PosPrinterService service(&library, [this] { return openPreferences(); });

    std::optional<bool> result;
    service.connect(kUsbPrinter, [&](bool answer) { result = answer; });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, connected);
    // Only a connected printer becomes the service's printer.
    QCOMPARE(service.printer(), connected ? std::optional(kUsbPrinter.withConnected(true)) : std::nullopt);
    QCOMPARE(debug.lines(), debugLines);
}

void PosPrinterServiceTest::disconnectMarksThePrinterNotConnected()
{
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    bool done = false;
    // With no printer the callback runs inside the call and the library is never asked.
    service.disconnect([&] { done = true; });
    QVERIFY(done); // without a printer there is nothing to do
    QVERIFY(library.disconnects.isEmpty());

    service.savePrinter(kUsbPrinter.withConnected(true));
    done = false;
    service.disconnect([&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(library.disconnects, QList<PrinterRecord>{kUsbPrinter.withConnected(true)});
    // After disconnecting, the service keeps the printer, with its connected flag cleared.
    QCOMPARE(service.printer(), std::optional(kUsbPrinter));
}

void PosPrinterServiceTest::printReceiptOutcomes_data()
{
    QTest::addColumn<bool>("hasPrinter");
    QTest::addColumn<bool>("printerConnected");
    QTest::addColumn<bool>("connectReady");
    QTest::addColumn<QString>("connectError");
    QTest::addColumn<SendErrors>("sendErrors");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("connects");
    QTest::addColumn<int>("sends");
    QTest::addColumn<QStringList>("debugLines");
    // The columns say whether a printer is saved and connected, and how the fake answers connect
    // and each send. The rest are the outcome, the expected connect and send counts, the debug
    // lines and the cashier's message.
    QTest::addColumn<QString>("failure"); // what the cashier is told; empty when printed

    const SendErrors none;
    const QString unreachable = "The printer could not be reached. Check that it is on and connected.";
    QTest::newRow("no printer") << false << false << true << QString() << none << false << 0 << 0
                                << QStringList{"NO PRINTER CONFIGURED"}
                                << "No receipt printer is set up. Choose one under Printer.";
    // A printer connected for the last receipt is asked again: it may have stopped since.
    QTest::newRow("connected printer, both copies")
        << true << true << true << QString() << none << true << 1 << 2 << QStringList() << "";
    QTest::newRow("connected printer no longer ready") << true << true << false << QString() << none << false << 1 << 0
                                                       << QStringList{"PRINTER COULD NOT CONNECT"} << unreachable;
    QTest::newRow("connects first") << true << false << true << QString() << none << true << 1 << 2 << QStringList()
                                    << "";
    QTest::newRow("printer not ready") << true << false << false << QString() << none << false << 1 << 0
                                       << QStringList{"PRINTER COULD NOT CONNECT"} << unreachable;
    QTest::newRow("connect fails") << true << false << true << "spooler down" << none << false << 1 << 0
                                   << QStringList{"PRINTER CONNECT ERROR: spooler down", "PRINTER COULD NOT CONNECT"}
                                   << unreachable;
    // A failed store copy stops the job, so the customer copy is never sent: one send, not two.
    QTest::newRow("store copy fails") << true << true << true << QString() << SendErrors{{0, "paper out"}} << false << 1
                                      << 1 << QStringList{"PRINT ERROR: paper out"}
                                      << "The printer reported: paper out";
    QTest::newRow("customer copy fails") << true << true << true << QString() << SendErrors{{1, "cover open"}} << false
                                         << 1 << 2 << QStringList{"PRINT ERROR: cover open"}
                                         << "The printer reported: cover open";
    // The cashier gets a plain explanation of a lost spooler, while the debug line keeps the back
    // end's raw reason.
    QTest::newRow("spooler gone while sending")
        << true << true << true << QString() << SendErrors{{0, "cannot reach the print spooler: Bad file descriptor"}}
        << false << 1 << 1 << QStringList{"PRINT ERROR: cannot reach the print spooler: Bad file descriptor"}
        << "The printer reported: The computer's print service is not running or cannot be reached. Start it, or "
           "restart the computer, then try again.";
}

void PosPrinterServiceTest::printReceiptOutcomes()
{
    QFETCH(bool, hasPrinter);
    QFETCH(bool, printerConnected);
    QFETCH(bool, connectReady);
    QFETCH(QString, connectError);
    QFETCH(SendErrors, sendErrors);
    QFETCH(bool, printed);
    QFETCH(int, connects);
    QFETCH(int, sends);
    QFETCH(QStringList, debugLines);
    QFETCH(QString, failure);

    DebugCapture debug;
    FakePrinterLibrary library;
    library.connectReady = connectReady;
    if (!connectError.isEmpty())
        library.connectError = connectError;
    library.sendErrors = sendErrors;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    if (hasPrinter)
        service.savePrinter(kUsbPrinter.withConnected(printerConnected));
    // printingChanged must fire exactly twice per job, once when the flag is set and once when it
    // is cleared. This holds even when no printer is configured.
    int flagChanges = 0;
    connect(&service, &PosPrinterService::printingChanged, this, [&] { ++flagChanges; });

    // The expected value is wrapped in an optional so a missing answer (nullopt) fails the
    // comparison too.
    QCOMPARE(printAndWait(service, loadReceiptFixture("one_item").sale), std::optional(printed));
    QCOMPARE(m_failure.value_or(QString()), failure);
    QCOMPARE(library.connects.size(), connects);
    QCOMPARE(library.sends.size(), sends);
    QCOMPARE(debug.lines(), debugLines);
    // Set for the job and cleared on every way out.
    QVERIFY(!service.isPrinting());
    QCOMPARE(flagChanges, 2);
}

void PosPrinterServiceTest::receiptCopiesAreTheLayoutsWithAPause()
{
    FakePrinterLibrary library;
    // Each send takes 50 ms, so the first copy's doneMs comes clearly after its start, and the
    // pause is measured from the moment the copy was handed over.
    library.sendMs = 50;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    service.savePrinter(kUsbPrinter.withConnected(true));

    QCOMPARE(printAndWait(service, loadReceiptFixture("one_item").sale), std::optional(true));
    QCOMPARE(library.sends.size(), 2);
    QCOMPARE(library.sends[0].bytes, loadGoldenBytes("one_item.store_copy.hex"));
    QCOMPARE(library.sends[1].bytes, loadGoldenBytes("one_item.customer_copy.hex"));
    for (const auto& sent : library.sends) {
        QCOMPARE(sent.printer, kUsbPrinter.withConnected(true));
        // Receipt copies are sent with longData true; the test ticket is sent with it false.
        QVERIFY(sent.longData);
    }
    // The customer copy starts half a second after the store copy was handed over.
    QVERIFY2(library.sends[1].startedMs - library.sends[0].doneMs >= 500,
             qPrintable(QString::number(library.sends[1].startedMs - library.sends[0].doneMs)));
}

void PosPrinterServiceTest::netAmount_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QByteArray>("net");
    // The rows show 200 taken off the total, with a floor of zero and thousands separators: 150
    // and 200 both give 0.00, and 1200.5 − 200 gives 1,000.50.
    QTest::newRow("below the charge") << 150.0 << QByteArray("N0.00");
    QTest::newRow("the charge") << 200.0 << QByteArray("N0.00");
    QTest::newRow("above it") << 1200.5 << QByteArray("N1,000.50");
}

void PosPrinterServiceTest::netAmount()
{
    QFETCH(double, total);
    QFETCH(QByteArray, net);
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    service.savePrinter(kUsbPrinter.withConnected(true));
    SaleReceipt sale = loadReceiptFixture("one_item").sale;
    sale.total = total;
    QCOMPARE(printAndWait(service, sale), std::optional(true));
    // Both copies must show the same net amount.
    QCOMPARE(netTotalText(library.sends[0].bytes), net);
    QCOMPARE(netTotalText(library.sends[1].bytes), net);
}

void PosPrinterServiceTest::secondReceiptBetweenTheCopiesIsRefused()
{
    DebugCapture debug;
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    service.savePrinter(kUsbPrinter.withConnected(true));
    const SaleReceipt sale = loadReceiptFixture("one_item").sale;

    std::optional<bool> first;
    service.printReceipt(sale, [&](const PosPrinterService::Failure& failure) { first = !failure; });
    QTRY_COMPARE(library.sends.size(), 1);
    // The first send has been answered, so the service is now waiting between the copies.
    QTRY_VERIFY(library.sends[0].doneMs >= 0); // now in the pause
    std::optional<bool> second;
    service.printReceipt(sale, [&](const PosPrinterService::Failure& failure) { second = !failure; });
    // Compared without waiting: the refusal arrives inside the call, while the first job is still
    // printing.
    QCOMPARE(second, std::optional(false));
    QVERIFY(service.isPrinting());

    QTRY_COMPARE(first, std::optional(true));
    // The refused receipt sent nothing; only the first job's two copies reached the library.
    QCOMPARE(library.sends.size(), 2);
    QCOMPARE(debug.lines(), QStringList{"PRINT ALREADY IN PROGRESS"});
}

void PosPrinterServiceTest::testPrintDuringAReceiptSendsNothing()
{
    DebugCapture debug;
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    service.savePrinter(kUsbPrinter.withConnected(true));

    std::optional<bool> receipt;
    service.printReceipt(loadReceiptFixture("one_item").sale,
                         [&](const PosPrinterService::Failure& failure) { receipt = !failure; });
    std::optional<bool> test;
    service.testPrint([&](bool printed) { test = printed; });
    // The test ticket is refused inside the call. Unlike a refused receipt, it writes no debug
    // line.
    QCOMPARE(test, std::optional(false));
    QTRY_COMPARE(receipt, std::optional(true));
    QCOMPARE(library.sends.size(), 2);
    // Neither sent job contains the test ticket's text, so the refused ticket was not mixed into
    // the receipt.
    QVERIFY(!library.sends[0].bytes.contains("PRINTER TEST"));
    QVERIFY(!library.sends[1].bytes.contains("PRINTER TEST"));
    QCOMPARE(debug.lines(), QStringList());
}

void PosPrinterServiceTest::testPrintOutcomes_data()
{
    QTest::addColumn<bool>("hasPrinter");
    QTest::addColumn<bool>("printerConnected");
    QTest::addColumn<bool>("connectReady");
    QTest::addColumn<QString>("sendError");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("connects");
    QTest::addColumn<QStringList>("debugLines");
    // Unlike receipts, a missing printer or a failed connect logs nothing for the test ticket.
    // Only a failed send writes a line.
    QTest::newRow("no printer") << false << false << true << QString() << false << 0 << QStringList();
    QTest::newRow("connected printer") << true << true << true << QString() << true << 1 << QStringList();
    QTest::newRow("connected printer no longer ready")
        << true << true << false << QString() << false << 1 << QStringList();
    QTest::newRow("a disconnected printer connects again")
        << true << false << true << QString() << true << 1 << QStringList();
    QTest::newRow("not ready") << true << false << false << QString() << false << 1 << QStringList();
    QTest::newRow("send fails") << true << true << true << "paper out" << false << 1
                                << QStringList{"TEST PRINT ERROR: paper out"};
}

void PosPrinterServiceTest::testPrintOutcomes()
{
    QFETCH(bool, hasPrinter);
    QFETCH(bool, printerConnected);
    QFETCH(bool, connectReady);
    QFETCH(QString, sendError);
    QFETCH(bool, printed);
    QFETCH(int, connects);
    QFETCH(QStringList, debugLines);

    DebugCapture debug;
    FakePrinterLibrary library;
    library.connectReady = connectReady;
    if (!sendError.isEmpty())
        library.sendErrors.insert(0, sendError);
    PosPrinterService service(&library, [this] { return openPreferences(); });
    if (hasPrinter)
        service.savePrinter(kUsbPrinter.withConnected(printerConnected));

    std::optional<bool> result;
    service.testPrint([&](bool answer) { result = answer; });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, printed);
    QCOMPARE(library.connects.size(), connects);
    // Something is sent only when a printer exists and the scripted connect answers ready. It is
    // then one job: the test ticket bytes with longData false.
    const bool sent = hasPrinter && connectReady;
    QCOMPARE(library.sends.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(library.sends[0].bytes, loadGoldenBytes("test_ticket.hex"));
        QVERIFY(!library.sends[0].longData);
    }
    QVERIFY(!service.isPrinting());
    QCOMPARE(debug.lines(), debugLines);
}

void PosPrinterServiceTest::savedPrinterIsRestoredForTheFirstJob_data()
{
    QTest::addColumn<Preferences>("saved");
    QTest::addColumn<PrinterList>("found"); // what a search lists once it has started
    // USB rows restore the printer straight from the preferences, without a search. BLE rows need
    // exactly one search, and the printer is matched by its saved address and name among what the
    // search lists.
    QTest::addColumn<bool>("testTicket"); // the job: the test ticket, else a receipt
    QTest::addColumn<PrinterList>("connects");
    QTest::addColumn<int>("searches");

    const Preferences usb{{"printer_name", "TM-T20"},
                          {"printer_address", "Receipts"},
                          {"printer_type", "USB"},
                          {"printer_vendor_id", "04b8"},
                          {"printer_product_id", "0e15"}};
    const Preferences ble{{"printer_name", "PT-210"}, {"printer_address", "AA:BB"}, {"printer_type", "BLE"}};
    const PrinterRecord blePrinter = printer(ConnectionType::Ble, "AA:BB", "PT-210");
    const PrinterRecord otherBle = printer(ConnectionType::Ble, "CC:DD", "PT-210 (2)");

    // The record rebuilt from the USB preferences equals kUsbPrinter, unconnected, and it is the
    // one passed to connect.
    QTest::newRow("spooler queue by its saved name") << usb << PrinterList() << false << PrinterList{kUsbPrinter} << 0;
    QTest::newRow("the test ticket too") << usb << PrinterList() << true << PrinterList{kUsbPrinter} << 0;
    // otherBle is listed before the saved printer but matches neither its address nor its name, so
    // blePrinter alone is connected.
    QTest::newRow("Bluetooth printer found by a short search")
        << ble << PrinterList{kUsbPrinter, otherBle, blePrinter} << false << PrinterList{blePrinter} << 1;
    QTest::newRow("Bluetooth printer not around") << ble << PrinterList{otherBle} << false << PrinterList() << 1;
    QTest::newRow("nothing saved") << Preferences() << PrinterList() << false << PrinterList() << 0;
}

void PosPrinterServiceTest::savedPrinterIsRestoredForTheFirstJob()
{
    QFETCH(Preferences, saved);
    QFETCH(PrinterList, found);
    QFETCH(bool, testTicket);
    QFETCH(PrinterList, connects);
    QFETCH(int, searches);

    // A restarted program: the preferences hold a printer, the service holds none yet.
    writePreferences(saved);
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    std::optional<bool> printed;
    if (testTicket)
        service.testPrint([&](bool answer) { printed = answer; });
    else
        service.printReceipt(loadReceiptFixture("one_item").sale,
                             [&](const PosPrinterService::Failure& failure) { printed = !failure; });
    // The list is announced only after the search has started, as a real back end would list
    // printers after starting.
    if (searches > 0) {
        QTRY_COMPARE(library.starts, 1);
        library.announce(found);
    }
    QTRY_VERIFY_WITH_TIMEOUT(printed.has_value(), 10000);
    QCOMPARE(*printed, !connects.isEmpty());
    QCOMPARE(library.connects, connects);
    // No connect means nothing is sent. Otherwise the test ticket is one send and a receipt is
    // two.
    QCOMPARE(library.sends.size(), connects.isEmpty() ? 0 : testTicket ? 1 : 2);
    QCOMPARE(library.starts, searches);
    // Each search is stopped once, whether or not it found the printer.
    QCOMPARE(library.stops, searches);
    QVERIFY(!service.isPrinting());
}

void PosPrinterServiceTest::savedBluetoothPrinterIsFoundBeforeTheFirstReceipt()
{
    writePreferences({{"printer_name", "PT-210"}, {"printer_address", "AA:BB"}, {"printer_type", "BLE"}});
    FakePrinterLibrary library;
    PosPrinterService service(&library, [this] { return openPreferences(); });
    const PrinterRecord blePrinter = printer(ConnectionType::Ble, "AA:BB", "PT-210");

    // The counter opens: the search runs while no receipt waits for it.
    service.lookForSavedPrinter();
    QTRY_COMPARE(library.starts, 1);
    library.announce({blePrinter});
    QTRY_VERIFY(service.printer().has_value());
    QCOMPARE(service.printer()->address, QStringLiteral("AA:BB"));
    QCOMPARE(library.stops, 1);

    // The first receipt goes straight to it, with no second search.
    std::optional<bool> printed;
    service.printReceipt(loadReceiptFixture("one_item").sale,
                         [&](const PosPrinterService::Failure& failure) { printed = !failure; });
    QTRY_VERIFY(printed.has_value());
    QVERIFY(*printed);
    // Still one search: the printer found earlier is used directly and connected once.
    QCOMPARE(library.starts, 1);
    QCOMPARE(library.connects, PrinterList{blePrinter});
}

QTEST_GUILESS_MAIN(PosPrinterServiceTest)
#include "pos_printer_service_test.moc"
