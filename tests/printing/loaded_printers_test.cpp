// The receipt-printer library without its back ends: Qt Bluetooth and the spooler's client load
// with the first operation that needs a printer, and the loaded back ends then work as linked ones
// would (against the real CUPS scheduler of the cups_up fixture). A back end that cannot be loaded
// fails every operation with its reason. Links only the library, never the back ends.

#include <receipt_printer/loaded_printers.h>
#include <receipt_printer/receipt_printer_library.h>

#include <QDir>
#include <QFile>
#include <QTest>

using namespace receipt_printer;

namespace {

// What the back ends bring; none of it is mapped before a printer is used.
const QStringList kBackEndLibraries = {QStringLiteral("libbrevlo_receipt_printer_back_ends"),
                                       QStringLiteral("libQt6Bluetooth"), QStringLiteral("libcups")};

QStringList mappedBackEndLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    const QString mapped = QString::fromUtf8(maps.readAll());
    QStringList found;
    for (const QString& library : kBackEndLibraries) {
        if (mapped.contains(u'/' + library))
            found.append(library);
    }
    return found;
}

QByteArray jobBytes(const QDir& jobs, const QString& name)
{
    QFile file(jobs.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LoadedPrintersTest : public QObject {
    Q_OBJECT

private slots:
    void backEndsLoadWithTheFirstUseAndPrint();
    void backEndThatCannotLoadFailsEveryOperation();
};

void LoadedPrintersTest::backEndsLoadWithTheFirstUseAndPrint()
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("BREVLO_CUPS_JOBS"))
        QFAIL("CUPS_SERVER and BREVLO_CUPS_JOBS come from the cups_up fixture");
    const QDir jobs(qEnvironmentVariable("BREVLO_CUPS_JOBS"));

    auto* usb = new LoadedPrinters(ConnectionType::Usb);
    auto* ble = new LoadedPrinters(ConnectionType::Ble);
    ReceiptPrinterLibrary library(usb, ble);
    usb->setParent(&library);
    ble->setParent(&library);

    // Asking what was found, or stopping a search that never began, needs no back end.
    QCOMPARE(library.discoveredPrinters(), PrinterList{});
    bool stopped = false;
    library.stopDiscovery([&](Error error) { stopped = !error; });
    QVERIFY(stopped);
    QCOMPARE(mappedBackEndLibraries(), QStringList{});

    PrinterList announced;
    connect(&library, &PrinterLibrary::discoveredPrintersChanged, this,
            [&](const PrinterList& printers) { announced = printers; });
    std::optional<Error> started;
    library.startDiscovery([&](Error error) { started = error; });
    QTRY_VERIFY(started.has_value());
    QCOMPARE(started->value_or(QStringLiteral("started")), QStringLiteral("started"));
    QCOMPARE(mappedBackEndLibraries(), kBackEndLibraries);
    const PrinterRecord receipts{
        QStringLiteral("Counter receipt printer"), QStringLiteral("Receipts"), ConnectionType::Usb, {}, {}, false};
    QTRY_VERIFY(announced.contains(receipts));
    library.stopDiscovery([](Error) {});

    std::optional<bool> ready;
    library.connectPrinter(receipts, [&](bool isReady, Error) { ready = isReady; });
    QTRY_COMPARE(ready, std::optional(true));
    const auto jobNames = [&jobs] { return jobs.entryList({QStringLiteral("job-*.prn")}, QDir::Files); };
    const QStringList before = jobNames();
    const QByteArray bytes("\x1b"
                           "@loaded back end\n");
    std::optional<Error> sent;
    library.sendBytes(receipts, bytes, false, [&](Error error) { sent = error; });
    QTRY_VERIFY_WITH_TIMEOUT(sent.has_value(), 10000);
    QCOMPARE(sent->value_or(QStringLiteral("sent")), QStringLiteral("sent"));
    QTRY_COMPARE_WITH_TIMEOUT(jobNames().size(), before.size() + 1, 10000);
    QStringList added = jobNames();
    for (const QString& name : before)
        added.removeOne(name);
    QTRY_COMPARE_WITH_TIMEOUT(jobBytes(jobs, added.value(0)), bytes, 10000);
}

void LoadedPrintersTest::backEndThatCannotLoadFailsEveryOperation()
{
    const QString reason = QStringLiteral("Printers cannot be used: the file is missing");
    int loads = 0;
    LoadedPrinters printers(ConnectionType::Ble, [&](ConnectionType, QObject*) {
        ++loads;
        return LoadedBackEnd{nullptr, reason};
    });
    const PrinterRecord printer{
        QStringLiteral("Printer"), QStringLiteral("00:11:22:33:44:55"), ConnectionType::Ble, {}, {}, false};

    QList<Error> errors;
    const auto collect = [&](Error error) { errors.append(error); };
    printers.startDiscovery(collect);
    printers.disconnectPrinter(printer, collect);
    printers.sendBytes(printer, "x", true, collect);
    std::optional<bool> ready;
    printers.connectPrinter(printer, [&](bool isReady, Error error) {
        ready = isReady;
        errors.append(error);
    });
    QCOMPARE(errors, QList<Error>(4, reason));
    QCOMPARE(ready, std::optional(false));
    // Nothing was searching, so stopping succeeds; the load was tried once.
    printers.stopDiscovery(collect);
    QCOMPARE(errors.last(), Error());
    QCOMPARE(printers.discoveredPrinters(), PrinterList{});
    QCOMPARE(loads, 1);
}

QTEST_GUILESS_MAIN(LoadedPrintersTest)
#include "loaded_printers_test.moc"
