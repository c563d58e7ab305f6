// The sale receipt and the test ticket, byte for byte, and the receipt's money and date forms.
// Runs with TZ=Africa/Lagos (UTC+1 all year).

#include "receipt_fixtures.h"
#include "receipt_layout.h"

#include <QTest>

#include <ctime>

class ReceiptLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Receipt dates are local: the expected texts are Lagos time, whatever zone runs the suite.
        qputenv("TZ", "Africa/Lagos");
        // tzset makes the C library reread TZ at once, before any local-time conversion, so the
        // new zone takes effect inside this running process.
        tzset();
    }

    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Amounts get two decimals and comma groups of three: 1234567.891 becomes 1,234,567.89.
        QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
        QTest::newRow("below a thousand") << 999.0 << "999.00";
        QTest::newRow("a thousand") << 1000.0 << "1,000.00";
        // The minus sign goes before the digits, and grouping works on the magnitude alone.
        QTest::newRow("negative") << -1234.5 << "-1,234.50";
        QTest::newRow("negative below a thousand") << -999.0 << "-999.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("a hundred thousand") << 100000.0 << "100,000.00";
        QTest::newRow("net of 1,200.5") << 1000.5 << "1,000.50";
        // The fixed-point conversion of the double as it is: 2.675 is just below 2.675.
        QTest::newRow("binary rounding") << 2.675 << "2.67";
        // The double stored for 0.005 lies just above it, so it rounds up to 0.01.
        QTest::newRow("rounds up") << 0.005 << "0.01";
    }

    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(receipt_layout::money(amount), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        // Lagos is UTC+1, so 08:07 UTC prints as 09:07. The day comes first and hours use the
        // 24-hour clock.
        QTest::newRow("morning") << QDateTime(QDate(2026, 3, 5), QTime(8, 7), Qt::UTC) << "05/03/2026 09:07";
        QTest::newRow("afternoon in 24 hours")
            << QDateTime(QDate(2026, 3, 5), QTime(14, 45), Qt::UTC) << "05/03/2026 15:45";
        // 23:30 UTC on 31 December is 00:30 on 1 January in Lagos, so the date and the year roll
        // over too.
        QTest::newRow("next local day") << QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC) << "01/01/2027 00:30";
        // A date already in local time is printed as given, with no shift.
        QTest::newRow("local time as given")
            << QDateTime(QDate(2026, 7, 9), QTime(0, 0), Qt::LocalTime) << "09/07/2026 00:00";
    }

    void formatDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(receipt_layout::formatDate(date), expected);
    }

    // Each row names a fixture JSON, the copy label printed on the receipt, and the golden file it
    // must match. The one-item sale is checked with both labels.
    void receiptBytes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("copyLabel");
        QTest::addColumn<QString>("golden");
        QTest::newRow("one item, store copy") << "one_item"
                                              << "STORE COPY"
                                              << "one_item.store_copy.hex";
        QTest::newRow("one item, customer copy") << "one_item"
                                                 << "CUSTOMER COPY"
                                                 << "one_item.customer_copy.hex";
        QTest::newRow("several items") << "several_items"
                                       << "CUSTOMER COPY"
                                       << "several_items.customer_copy.hex";
        QTest::newRow("no items") << "no_items"
                                  << "STORE COPY"
                                  << "no_items.store_copy.hex";
        QTest::newRow("long texts") << "long_texts"
                                    << "STORE COPY"
                                    << "long_texts.store_copy.hex";
        QTest::newRow("outside text") << "hostile_text"
                                      << "STORE COPY"
                                      << "hostile_text.store_copy.hex";
    }

    void receiptBytes()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, copyLabel);
        QFETCH(QString, golden);
        const ReceiptFixture sale = loadReceiptFixture(fixture);
        const QByteArray actual = receipt_layout::createReceiptBytes(sale.sale, sale.netAmount, copyLabel);
        const QByteArray expected = loadGoldenBytes(golden);
        // QVERIFY2 with firstDifference reports the offset and the hex around it, instead of
        // dumping two whole byte arrays.
        QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    }

    void testTicketBytes()
    {
        // The test ticket takes no sale data, so it is compared directly against its golden file.
        const QByteArray actual = receipt_layout::createTestTicketBytes();
        const QByteArray expected = loadGoldenBytes(QStringLiteral("test_ticket.hex"));
        QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    }
};

// No application object is created, since these tests need no event loop.
QTEST_APPLESS_MAIN(ReceiptLayoutTest)
#include "receipt_layout_test.moc"
