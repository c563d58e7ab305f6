// Bluetooth LE printers with a fake at the GATT link: the print characteristic, chunks that fit
// the MTU, writes with or without response, and making a dropped link again once.

#include <receipt_printer/ble_printers.h>

#include <QBluetoothLocalDevice>
#include <QTest>
#include <QTimer>

using namespace receipt_printer;

namespace {

using Id = QBluetoothUuid::ServiceClassUuid;
using Char = QBluetoothUuid::CharacteristicType;

// Tests BlePrinters against a fake GATT link that records every chunk that reaches the printer.
// Each test sets up a FakeDevice and builds BlePrinters with a factory that hands out FakeBleLinks
// over that device. The test then drives connect, send, disconnect or discovery, and waits on the
// event loop for the callback. The fake answers each open and write one timer tick later. It can
// refuse to open, or drop the link at chosen write numbers, so reconnects and their limits can be
// checked through the device's counters.
const QBluetoothUuid kPrinterService(quint16(0x18F0));
const QBluetoothUuid kPrinterData(quint16(0x2AF1));

// Standard Device Name characteristic, writable with response only. It sits among the defaults so
// the tests show that a writable characteristic outside the printer service is not chosen for
// print data.
GattCharacteristic deviceName()
{
    return {QBluetoothUuid(Id::GenericAccess), QBluetoothUuid(Char::DeviceName), true, false};
}

GattCharacteristic printData(bool write, bool writeWithoutResponse)
{
    return {kPrinterService, kPrinterData, write, writeWithoutResponse};
}

// One printer as the fake links see it: what it offers, and what it received.
struct FakeDevice {
    int mtu = 23;
    QList<GattCharacteristic> characteristics{deviceName(), printData(true, true)};
    QString openError;
    // Numbers count from zero over every write attempt made while a link was open. A dropped write
    // is counted but lands in none of the lists below.
    QList<int> dropAtWrites; // the link drops instead of taking the write of this number
    int opens = 0;
    int writes = 0;
    QList<QByteArray> chunks;
    QList<bool> withResponse;
    QList<QBluetoothUuid> targets;
    QByteArray received;
};

class FakeBleLink final : public BleLink {
public:
    explicit FakeBleLink(FakeDevice& device) : m_device(device) { }

    // Counts the open at once but answers later on the event loop, like a real link. openError is
    // read when the answer fires, so a test can make reopening fail after the first connect.
    void open(Done done) override
    {
        ++m_device.opens;
        QTimer::singleShot(1, this, [this, done] {
            m_open = m_device.openError.isEmpty();
            done(m_open ? Error() : Error(m_device.openError));
        });
    }
    [[nodiscard]] QList<GattCharacteristic> characteristics() const override
    {
        return m_device.characteristics;
    }
    [[nodiscard]] int mtu() const override
    {
        return m_device.mtu;
    }
    // Write numbers are taken when the call is made, before the delayed answer, so they follow the
    // order of the calls.
    void write(const GattCharacteristic& characteristic, const QByteArray& chunk, bool withResponse, Done done) override
    {
        // A write to a closed link fails at once and is not counted, so dropAtWrites counts only
        // writes to an open link.
        if (!m_open)
            return done(QStringLiteral("not connected"));
        // The counter lives on the shared FakeDevice, so numbering runs on across the links a
        // reconnect makes.
        const int number = m_device.writes++;
        QTimer::singleShot(1, this, [=, this] {
            if (m_device.dropAtWrites.contains(number)) {
                m_open = false;
                // dropped is emitted before the write reports its error, so BlePrinters sees the
                // drop first and can handle it.
                emit dropped();
                return done(QStringLiteral("link lost"));
            }
            m_device.chunks.append(chunk);
            m_device.withResponse.append(withResponse);
            m_device.targets.append(characteristic.uuid);
            m_device.received += chunk;
            done(std::nullopt);
        });
    }
    void close() override
    {
        m_open = false;
    }

    // The printer went out of range while idle.
    void dropNow()
    {
        m_open = false;
        emit dropped();
    }

private:
    FakeDevice& m_device;
    bool m_open = false;
};

PrinterRecord blePrinter()
{
    return {QStringLiteral("PT-210"), QStringLiteral("AA:BB:CC:DD:EE:FF"), ConnectionType::Ble, {}, {}, false};
}

// Letters repeat A to Z, so a chunk sent twice, lost or out of order changes the bytes the printer
// receives.
QByteArray receiptBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char('A' + i % 26);
    return bytes;
}

} // namespace

class BlePrinterTest : public QObject {
    Q_OBJECT

private slots:
    void chunksFitTheMtu_data();
    void chunksFitTheMtu();
    void printDataGoesToThePrinterServiceNotTheDeviceName();
    void noWritableCharacteristicCannotConnect();
    void dropMidSendIsMadeAgainOnce();
    void secondDropFailsTheSend();
    void dropWhileIdleConnectsAgainBeforeSending();
    void linkThatCannotBeMadeAgainFailsTheSend();
    void disconnectDuringASendEndsIt();
    void noAdapterFindsNoPrinters();

private:
    BlePrinters printersFor(FakeDevice& device);
    // How an operation ended: "ready", "not ready" or "done", else the error's text.
    QString connectAndWait(BlePrinters& printers);
    QString sendAndWait(BlePrinters& printers, const QByteArray& bytes, bool longData);

    // The link that the factory most recently made. The raw pointer is only meaningful while the
    // BlePrinters that owns the link is alive.
    FakeBleLink* m_lastLink = nullptr;
};

BlePrinters BlePrinterTest::printersFor(FakeDevice& device)
{
    // The factory ignores its string argument and makes a new FakeBleLink over the same device on
    // each call, so device.opens and the write numbering span reconnects.
    return BlePrinters([this, &device](const QString&) {
        auto link = std::make_unique<FakeBleLink>(device);
        m_lastLink = link.get();
        return link;
    });
}

namespace {

// Error behaves as an optional text: the error's text if there is one, otherwise the given success
// word.
QString outcome(Error error, const QString& success)
{
    return error.value_or(success);
}

} // namespace

QString BlePrinterTest::connectAndWait(BlePrinters& printers)
{
    std::optional<QString> answer;
    printers.connectPrinter(blePrinter(), [&](bool ready, Error error) {
        answer = outcome(error, ready ? QStringLiteral("ready") : QStringLiteral("not ready"));
    });
    // After 5 seconds without a callback the result is "no answer", which fails the comparison
    // instead of hanging the test.
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 5000))
        return QStringLiteral("no answer");
    return *answer;
}

QString BlePrinterTest::sendAndWait(BlePrinters& printers, const QByteArray& bytes, bool longData)
{
    std::optional<QString> answer;
    printers.sendBytes(blePrinter(), bytes, longData,
                       [&](Error error) { answer = outcome(error, QStringLiteral("done")); });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000))
        return QStringLiteral("no answer");
    return *answer;
}

void BlePrinterTest::chunksFitTheMtu_data()
{
    QTest::addColumn<int>("mtu");
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("writeWithoutResponse");
    QTest::addColumn<bool>("longData");
    QTest::addColumn<QList<int>>("chunkSizes");
    QTest::addColumn<bool>("withResponse");
    // With MTU 23 a chunk holds at most 20 bytes (the MTU minus 3), so 45 bytes go as 20, 20, 5.
    // Long data uses write with response when the characteristic offers both kinds of write.
    QTest::newRow("MTU 23, long data waits for answers") << 23 << true << true << true << QList<int>{20, 20, 5} << true;
    QTest::newRow("MTU 23, short data without answers")
        << 23 << true << true << false << QList<int>{20, 20, 5} << false;
    // 182 bytes fit in one chunk, so all 45 go at once.
    QTest::newRow("MTU 185") << 185 << true << true << true << QList<int>{45} << true;
    // 40 minus 3 is 37, so 45 bytes split into 37 and 8.
    QTest::newRow("MTU 40") << 40 << true << true << false << QList<int>{37, 8} << false;
    QTest::newRow("only with response") << 23 << true << false << false << QList<int>{20, 20, 5} << true;
    // With only write-without-response offered, it is used even for long data.
    QTest::newRow("only without response") << 23 << false << true << true << QList<int>{20, 20, 5} << false;
    QTest::newRow("an MTU below the least is taken as 23")
        << 0 << true << true << true << QList<int>{20, 20, 5} << true;
}

void BlePrinterTest::chunksFitTheMtu()
{
    QFETCH(int, mtu);
    QFETCH(bool, write);
    QFETCH(bool, writeWithoutResponse);
    QFETCH(bool, longData);
    QFETCH(QList<int>, chunkSizes);
    QFETCH(bool, withResponse);
    FakeDevice device;
    device.mtu = mtu;
    // Only the print characteristic is offered here, so the chosen write kind depends on just the
    // two flags.
    device.characteristics = {printData(write, writeWithoutResponse)};
    BlePrinters printers = printersFor(device);

    QCOMPARE(connectAndWait(printers), "ready");
    const QByteArray bytes = receiptBytes(45);
    QCOMPARE(sendAndWait(printers, bytes, longData), "done");
    QList<int> sizes;
    for (const QByteArray& chunk : device.chunks)
        sizes.append(int(chunk.size()));
    QCOMPARE(sizes, chunkSizes);
    QCOMPARE(device.received, bytes);
    QCOMPARE(device.withResponse, QList<bool>(chunkSizes.size(), withResponse));
    // One open shows that no reconnect happened during a send that went without drops.
    QCOMPARE(device.opens, 1);
}

void BlePrinterTest::printDataGoesToThePrinterServiceNotTheDeviceName()
{
    FakeDevice device;
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "ready");
    QCOMPARE(sendAndWait(printers, "hello", false), "done");
    QCOMPARE(device.targets, QList<QBluetoothUuid>{kPrinterData});
}

void BlePrinterTest::noWritableCharacteristicCannotConnect()
{
    FakeDevice device;
    device.characteristics = {deviceName(), printData(false, false)};
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "The device offers no writable characteristic for print data.");
}

void BlePrinterTest::dropMidSendIsMadeAgainOnce()
{
    FakeDevice device;
    // The third write drops. With MTU 23 and 100 bytes that is the chunk of bytes 40 to 59, which
    // must be sent again on the new link.
    device.dropAtWrites = {2};
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "ready");
    const QByteArray bytes = receiptBytes(100);
    QCOMPARE(sendAndWait(printers, bytes, true), "done");
    QCOMPARE(device.opens, 2);
    // The chunk that was lost goes again: the printer gets every byte once, in order.
    QCOMPARE(device.received, bytes);
}

void BlePrinterTest::secondDropFailsTheSend()
{
    FakeDevice device;
    // Write 1 drops and the link is made again. Write 2 resends that chunk, then write 3 drops
    // too. Two opens show there is no second reconnect.
    device.dropAtWrites = {1, 3};
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "ready");
    QCOMPARE(sendAndWait(printers, receiptBytes(100), true), "The printer connection dropped again.");
    QCOMPARE(device.opens, 2);
}

void BlePrinterTest::dropWhileIdleConnectsAgainBeforeSending()
{
    FakeDevice device;
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "ready");
    // The link drops with no write pending. The next send must open again (2 opens) before its
    // first write, because a write to the closed link would fail.
    m_lastLink->dropNow();
    QCOMPARE(sendAndWait(printers, receiptBytes(30), false), "done");
    QCOMPARE(device.opens, 2);
    QCOMPARE(device.received, receiptBytes(30));
}

void BlePrinterTest::linkThatCannotBeMadeAgainFailsTheSend()
{
    FakeDevice device;
    device.dropAtWrites = {0};
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "ready");
    // Set after the first connect, so only the reopen that follows the drop at write 0 fails, and
    // its text appears in the send's error.
    device.openError = "device not found";
    QCOMPARE(sendAndWait(printers, receiptBytes(30), true), "The printer connection dropped: device not found");
}

void BlePrinterTest::disconnectDuringASendEndsIt()
{
    FakeDevice device;
    BlePrinters printers = printersFor(device);
    QCOMPARE(connectAndWait(printers), "ready");
    std::optional<QString> answer;
    // 200 short bytes at MTU 23 make ten chunks, so the send is still running after the first
    // chunk arrives.
    printers.sendBytes(blePrinter(), receiptBytes(200), false,
                       [&](Error error) { answer = outcome(error, QStringLiteral("done")); });
    QTRY_VERIFY(!device.chunks.isEmpty());
    bool disconnected = false;
    printers.disconnectPrinter(blePrinter(), [&](Error) { disconnected = true; });
    // The disconnect callback must already have run when disconnectPrinter returns.
    QVERIFY(disconnected);
    QTRY_COMPARE(answer, std::optional<QString>("The printer was disconnected."));
    // The send ended early, so not all 200 bytes reached the printer.
    QVERIFY(device.received.size() < 200);
}

void BlePrinterTest::noAdapterFindsNoPrinters()
{
    // This test only runs on a machine without a Bluetooth adapter, where discovery must finish
    // empty.
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        QSKIP("this computer has a Bluetooth adapter");
    BlePrinters printers;
    int events = 0;
    connect(&printers, &PrinterLibrary::discoveredPrintersChanged, this, [&] { ++events; });
    std::optional<QString> started;
    printers.startDiscovery([&](Error error) { started = outcome(error, QStringLiteral("done")); });
    QTRY_COMPARE(started, std::optional<QString>("done"));
    QVERIFY(printers.discoveredPrinters().isEmpty());
    // The list stays empty, yet discoveredPrintersChanged is emitted exactly once.
    QCOMPARE(events, 1);
}

QTEST_GUILESS_MAIN(BlePrinterTest)
#include "ble_printer_test.moc"
