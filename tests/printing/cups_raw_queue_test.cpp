// USB printers through a real CUPS scheduler: raw queues whose device writes every job's bytes
// to a file (cups_up starts it). A receipt printed through the service must arrive byte for byte;
// a stopped queue must not connect, and a job that does not print is a failure, never left waiting.
// Runs with CUPS_SERVER and BREVLO_CUPS_JOBS from the fixture.

#include "debug_capture.h"
#include "pos_printer_service.h"
#include "receipt_fixtures.h"

#include <receipt_printer/ble_printers.h>
#include <receipt_printer/receipt_printer_library.h>
#include <receipt_printer/spooler_printers.h>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace receipt_printer;

namespace {

// Builds the record that discovery is expected to report for a spooler queue. The description
// becomes the display name, or the queue name when there is none, and the queue name is the
// address. The type is USB, with no vendor or product id, not connected. For example,
// queue("Stopped") gives name "Stopped" and address "Stopped".
PrinterRecord queue(const QString& name, std::optional<QString> description = {})
{
    return {description ? description : std::optional(name), name, ConnectionType::Usb, {}, {}, false};
}

// Runs one of CUPS's administration commands against the fixture's scheduler.
QString runCups(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Failure never throws and never returns an exit code. A run that does not finish within 10 s,
    // crashes or exits non-zero comes back as text starting with "FAILED", followed by the command
    // and its stderr, so callers test startsWith("FAILED"). Success returns stdout.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + program + u' ' + arguments.join(u' ') + u' ' +
               QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The jobs still waiting in the queue, as lpstat lists them.
QStringList waitingJobs(const QString& name)
{
    // lpstat -o prints one line per unfinished job. SkipEmptyParts makes an empty queue give an
    // empty list, so tests compare against QStringList(). If lpstat itself fails, the single
    // "FAILED" line also fails that comparison.
    return runCups(QStringLiteral("lpstat"), {QStringLiteral("-o"), name}).split(u'\n', Qt::SkipEmptyParts);
}

// A queue whose device fails every job (its capture folder does not exist), though the queue is
// enabled and accepting: the spooler holds each job it cannot hand over.
const QString kFailingQueue = QStringLiteral("Failing");

} // namespace

// One object serves every test function. The job folder, the preferences folder and m_library
// persist from test to test, so each test counts job files before and after rather than expecting
// absolute numbers.
class CupsRawQueueTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all test functions. A QFAIL here skips the whole run.
    void initTestCase();
    void discoveryListsTheQueues();
    void receiptArrivesByteForByte();
    void savedQueuePrintsAfterARestart();
    void testTicketArrivesByteForByte();
    void stoppedOrMissingQueueDoesNotConnect_data();
    void stoppedOrMissingQueueDoesNotConnect();
    void unreachableSpoolerIsAFailure();
    void jobThatDoesNotPrintIsAFailure_data();
    void jobThatDoesNotPrintIsAFailure();
    void queuePausedBetweenTwoReceipts();
    void failingDeviceBehindAnEnabledQueue();
    void cleanupTestCase();

private:
    // Running lpadmin -p on a name that already exists modifies that queue, so calling this from
    // more than one test leaves one Failing queue.
    void addFailingQueue();
    // The jobs' bytes in the order CUPS numbered them.
    [[nodiscard]] QList<QByteArray> jobs() const;
    // Every service built here reads and writes the same ini file in m_preferences. A printer
    // saved by one test is therefore what the next service finds.
    std::unique_ptr<PosPrinterService> serviceFor(PrinterLibrary* library);

    // The folder where the capture device writes each job as job-<number>.prn. Files from earlier
    // tests stay in it.
    QDir m_jobs;
    QTemporaryDir m_preferences;
    SpoolerPrinters m_spooler;
    BlePrinters m_ble;
    // Declared after m_spooler and m_ble, so both exist before the library takes their addresses
    // and are destroyed after it.
    ReceiptPrinterLibrary m_library{&m_spooler, &m_ble};
};

void CupsRawQueueTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("BREVLO_CUPS_JOBS"))
        QFAIL("CUPS_SERVER and BREVLO_CUPS_JOBS come from the cups_up fixture");
    // The job folder must already exist, because the fixture's device writes there.
    m_jobs.setPath(qEnvironmentVariable("BREVLO_CUPS_JOBS"));
    QVERIFY(m_jobs.exists());
}

void CupsRawQueueTest::cleanupTestCase()
{
    // Results are ignored because the Failing queue may never have been added. Re-enabling
    // Receipts undoes queuePausedBetweenTwoReceipts if that test returned before its own
    // cupsenable.
    runCups(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kFailingQueue});
    runCups(QStringLiteral("cupsenable"), {QStringLiteral("Receipts")});
}

void CupsRawQueueTest::addFailingQueue()
{
    // -p creates or modifies the queue, -E after it enables the queue and makes it accept jobs,
    // and -v points its device at a folder that does not exist. The scheduler accepts each job,
    // but the device cannot write it.
    const QString added = runCups(QStringLiteral("lpadmin"),
                                  {QStringLiteral("-p"), kFailingQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                                   QStringLiteral("capture:") + m_jobs.filePath(QStringLiteral("no-such-folder"))});
    QVERIFY2(!added.startsWith("FAILED"), qPrintable(added));
}

QList<QByteArray> CupsRawQueueTest::jobs() const
{
    QStringList names = m_jobs.entryList({QStringLiteral("job-*.prn")}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // The number between "job-" and ".prn" is cut out and compared as an integer. job-10.prn
        // therefore sorts after job-9.prn, where text order would put it before job-2.prn.
        return a.mid(4).chopped(4).toInt() < b.mid(4).chopped(4).toInt();
    });
    QList<QByteArray> contents;
    for (const QString& name : names) {
        QFile file(m_jobs.filePath(name));
        // A file that cannot be opened is skipped, so the list can be shorter than the folder's
        // file count.
        if (file.open(QIODevice::ReadOnly))
            contents.append(file.readAll());
    }
    return contents;
}

std::unique_ptr<PosPrinterService> CupsRawQueueTest::serviceFor(PrinterLibrary* library)
{
    const QString path = m_preferences.filePath(QStringLiteral("brevlo.ini"));
    return std::make_unique<PosPrinterService>(
        library, [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

// QtTest runs slots in declaration order, so this test runs before any test adds the Failing
// queue. Only the fixture's Receipts and Stopped queues are expected, in that order.
void CupsRawQueueTest::discoveryListsTheQueues()
{
    QList<PrinterList> events;
    // The connection is bound to this local object. It is cut when the function returns, before
    // the captured events list goes out of scope.
    QObject listening; // ends the listening with this test
    connect(&m_library, &PrinterLibrary::discoveredPrintersChanged, &listening,
            [&](const PrinterList& printers) { events.append(printers); });
    std::optional<Error> started;
    m_library.startDiscovery([&](Error error) { started = error; });
    QTRY_VERIFY(started.has_value());
    // Error is optional. value_or turns success (no message) into "started", while a failure shows
    // its own text in the comparison.
    QCOMPARE(started->value_or("started"), "started");

    const PrinterList expected{queue("Receipts", "Counter receipt printer"), queue("Stopped")};
    QCOMPARE(m_library.discoveredPrinters(), expected);
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.last(), expected);

    bool stopped = false;
    // The error is ignored. The wait only makes sure the search has stopped before the next test
    // uses m_library.
    m_library.stopDiscovery([&](Error) { stopped = true; });
    QTRY_VERIFY(stopped);
}

void CupsRawQueueTest::receiptArrivesByteForByte()
{
    auto service = serviceFor(&m_library);
    std::optional<bool> connected;
    service->connect(queue("Receipts", "Counter receipt printer"), [&](bool ready) { connected = ready; });
    QTRY_COMPARE(connected, std::optional(true));

    // The receipt's two jobs are found by position after the files that already exist.
    const qsizetype before = jobs().size();
    std::optional<bool> printed;
    service->printReceipt(loadReceiptFixture("one_item").sale,
                          [&](const PosPrinterService::Failure& failure) { printed = !failure; });
    QTRY_COMPARE_WITH_TIMEOUT(printed, std::optional(true), 10000);
    // The print callback can arrive before the device has written both files, so the file count is
    // waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(jobs().size(), before + 2, 10000);

    const QList<QByteArray> copies = jobs().mid(before);
    const QByteArray store = loadGoldenBytes("one_item.store_copy.hex");
    const QByteArray customer = loadGoldenBytes("one_item.customer_copy.hex");
    // The store copy must be the lower-numbered job and the customer copy the next one.
    // firstDifference names the first byte that differs when they do not match.
    QVERIFY2(copies[0] == store, qPrintable(firstDifference(copies[0], store)));
    QVERIFY2(copies[1] == customer, qPrintable(firstDifference(copies[1], customer)));
}

void CupsRawQueueTest::savedQueuePrintsAfterARestart()
{
    {
        // The inner scope destroys this service before the next one is built. The saved printer
        // then lives only in the ini file.
        auto before = serviceFor(&m_library);
        before->savePrinter(queue("Receipts", "Counter receipt printer"));
    }
    // A new process: only the preferences remember the queue, and no setup screen has opened.
    SpoolerPrinters spooler;
    // A fresh SpoolerPrinters, not m_library. Nothing from the earlier service's back end is
    // reused, and the check below shows nothing is loaded at construction.
    auto service = serviceFor(&spooler);
    QVERIFY(!service->printer());
    const qsizetype before = jobs().size();
    std::optional<bool> printed;
    service->printReceipt(loadReceiptFixture("one_item").sale,
                          [&](const PosPrinterService::Failure& failure) { printed = !failure; });
    QTRY_COMPARE_WITH_TIMEOUT(printed, std::optional(true), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(jobs().size(), before + 2, 10000);
    QCOMPARE(jobs().at(before), loadGoldenBytes("one_item.store_copy.hex"));
}

// The printer is saved but never connected through the service, so testPrint must connect by
// itself and send a single job.
void CupsRawQueueTest::testTicketArrivesByteForByte()
{
    auto service = serviceFor(&m_library);
    service->savePrinter(queue("Receipts", "Counter receipt printer"));
    const qsizetype before = jobs().size();
    std::optional<bool> printed;
    service->testPrint([&](bool result) { printed = result; });
    QTRY_COMPARE_WITH_TIMEOUT(printed, std::optional(true), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(jobs().size(), before + 1, 10000);
    QCOMPARE(jobs().last(), loadGoldenBytes("test_ticket.hex"));
}

void CupsRawQueueTest::stoppedOrMissingQueueDoesNotConnect_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("debugLines");
    QTest::addColumn<QString>("failure");
    // A paused queue exists, so its connect attempt logs the spooler's reason before the generic
    // line. A queue that does not exist logs only the generic line.
    QTest::newRow("stopped")
        << "Stopped"
        << QStringList{"PRINTER CONNECT ERROR: the printer is paused (Paused)", "PRINTER COULD NOT CONNECT"}
        << "The printer is paused. Resume it in the computer's printer settings, then print again.";
    QTest::newRow("missing") << "NoSuchQueue" << QStringList{"PRINTER COULD NOT CONNECT"}
                             << "The printer could not be reached. Check that it is on and connected.";
}

void CupsRawQueueTest::stoppedOrMissingQueueDoesNotConnect()
{
    QFETCH(QString, name);
    QFETCH(QStringList, debugLines);
    QFETCH(QString, failure);
    DebugCapture debug;
    auto service = serviceFor(&m_library);
    service->savePrinter(queue(name));
    const qsizetype before = jobs().size();

    std::optional<PosPrinterService::Failure> outcome;
    service->printReceipt(loadReceiptFixture("one_item").sale,
                          [&](const PosPrinterService::Failure& printed) { outcome = printed; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    QCOMPARE(*outcome, PosPrinterService::Failure(failure));
    QCOMPARE(debug.lines(), debugLines);
    // qWaitFor returns true as soon as the job count changes. Expecting false means no file
    // appeared within 300 ms after the failure was reported.
    QVERIFY(!QTest::qWaitFor([&] { return jobs().size() != before; }, 300));
}

void CupsRawQueueTest::unreachableSpoolerIsAFailure()
{
    // A new back end asks the spooler from a new thread, which reads CUPS_SERVER afresh.
    const QByteArray server = qgetenv("CUPS_SERVER");
    // Nothing listens at this socket path, so any spooler request from a back end built after this
    // line fails.
    qputenv("CUPS_SERVER", QDir::temp().filePath("brevlo-no-cupsd.sock").toUtf8());
    SpoolerPrinters unreachable;
    DebugCapture debug;
    auto service = serviceFor(&unreachable);
    std::optional<bool> connected;
    service->connect(queue("Receipts"), [&](bool ready) { connected = ready; });
    QTRY_COMPARE(connected, std::optional(false));

    std::optional<Error> started;
    unreachable.startDiscovery([&](Error error) { started = error; });
    QTRY_VERIFY(started.has_value());
    // Restored before the comparisons below, so a failing comparison cannot leave later tests
    // without the fixture's scheduler.
    qputenv("CUPS_SERVER", server);

    // Exactly one debug line is expected, from the failed connect. The failed discovery reports
    // only through its callback.
    QCOMPARE(debug.lines().size(), 1);
    QVERIFY2(debug.lines().first().startsWith("PRINTER CONNECT ERROR: cannot reach the print spooler: "),
             qPrintable(debug.lines().first()));
    // The outer optional says the callback ran; the inner one holding a value means discovery
    // failed.
    QVERIFY(started->has_value());
    QVERIFY2(started->value().startsWith("cannot reach the print spooler: "), qPrintable(started->value()));
}

// The back end itself, without the service's readiness check before the job: the job is
// followed, reported with the spooler's reason and cancelled, so it cannot print later beside a
// reprint.
void CupsRawQueueTest::jobThatDoesNotPrintIsAFailure_data()
{
    // Two ways a job can fail to print. One queue is paused; the other is enabled, but its device
    // cannot write, so the spooler holds the job.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure");
    QTest::newRow("paused queue") << "Stopped"
                                  << "the printer is paused (Paused)";
    QTest::newRow("failing device") << kFailingQueue
                                    << "the print spooler is holding the print job (resources-are-not-ready)";
}

void CupsRawQueueTest::jobThatDoesNotPrintIsAFailure()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    if (name == kFailingQueue)
        addFailingQueue();
    const qsizetype before = jobs().size();
    // A fresh back end is called directly with longData false. No service sits in between, so its
    // readiness check does not run.
    SpoolerPrinters spooler;
    std::optional<Error> sent;
    spooler.sendBytes(queue(name), loadGoldenBytes("test_ticket.hex"), false, [&](Error error) { sent = error; });
    // The longer timeout leaves room for the back end to follow the job until the spooler reports
    // why it is not printing.
    QTRY_VERIFY_WITH_TIMEOUT(sent.has_value(), 20000);
    QCOMPARE(*sent, Error(failure));
    // No job is left waiting and no file was written: the job was cancelled, not merely reported.
    QCOMPARE(waitingJobs(name), QStringList());
    QCOMPARE(jobs().size(), before);
}

// Paused after a receipt printed: the next receipt is refused before any job is made.
void CupsRawQueueTest::queuePausedBetweenTwoReceipts()
{
    auto service = serviceFor(&m_library);
    service->savePrinter(queue("Receipts", "Counter receipt printer"));
    const qsizetype before = jobs().size();
    std::optional<PosPrinterService::Failure> outcome;
    const auto print = [&] {
        // Cleared so each call waits for its own answer rather than seeing the previous one.
        outcome.reset();
        service->printReceipt(loadReceiptFixture("one_item").sale,
                              [&](const PosPrinterService::Failure& failure) { outcome = failure; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
    };
    print();
    QCOMPARE(*outcome, std::nullopt);
    // Checked without waiting: both copies' files must already be in the folder when the callback
    // runs.
    QCOMPARE(jobs().size(), before + 2); // both copies printed before the answer came

    const QString paused = runCups(QStringLiteral("cupsdisable"), {QStringLiteral("Receipts")});
    QVERIFY2(!paused.startsWith("FAILED"), qPrintable(paused));
    print();
    // Re-enabled before the comparisons, so a failing one cannot leave Receipts paused for the
    // tests that follow.
    runCups(QStringLiteral("cupsenable"), {QStringLiteral("Receipts")});
    QCOMPARE(*outcome, PosPrinterService::Failure(
                           "The printer is paused. Resume it in the computer's printer settings, then print again."));
    // Refused before a job was made, so nothing waits in the queue and no new file appears.
    QCOMPARE(waitingJobs(QStringLiteral("Receipts")), QStringList());
    QCOMPARE(jobs().size(), before + 2);
}

// The queue is enabled and takes the job, but the device behind it fails: the cashier is told
// why, and PRINT AGAIN after the fault is mended prints one receipt, not two.
void CupsRawQueueTest::failingDeviceBehindAnEnabledQueue()
{
    // The queue may already exist from the data-driven test; lpadmin -p then only modifies it.
    addFailingQueue();
    DebugCapture debug;
    auto service = serviceFor(&m_library);
    service->savePrinter(queue(kFailingQueue));
    std::optional<PosPrinterService::Failure> outcome;
    service->printReceipt(loadReceiptFixture("one_item").sale,
                          [&](const PosPrinterService::Failure& failure) { outcome = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
    // The service puts "The printer reported: " before the spooler's reason for the cashier. The
    // debug line keeps the reason after "PRINT ERROR: ".
    QCOMPARE(*outcome, PosPrinterService::Failure("The printer reported: the print spooler is holding the print "
                                                  "job (resources-are-not-ready)"));
    QCOMPARE(debug.lines(), QStringList{"PRINT ERROR: the print spooler is holding the print job "
                                        "(resources-are-not-ready)"});
    // The held job was cancelled. A later PRINT AGAIN is then the only copy that can print.
    QCOMPARE(waitingJobs(kFailingQueue), QStringList());
    QVERIFY(!service->isPrinting());
}

QTEST_GUILESS_MAIN(CupsRawQueueTest)
#include "cups_raw_queue_test.moc"
