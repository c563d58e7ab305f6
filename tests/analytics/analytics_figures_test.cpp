// The store analytics' figures and the payout history's cards, as tables: period starts at local
// midnight, money, paid-only sales, the sales trend's buckets and labels, the store filter.

#include "payout_card.h"
#include "store_analytics.h"

#include "firestore_fields.h"

#include <QJsonArray>
#include <QTest>

#include <ctime>

using namespace firestore_fields;

namespace {

using Documents = QList<firebase::DocumentSnapshot>;

// Local time of the test's zone (Lagos, UTC+1 all year).
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Qt::LocalTime makes these times follow the zone that initTestCase sets.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

firebase::DocumentSnapshot sale(const QDateTime& usedAt, const QJsonObject& amount,
                                const QString& status = QStringLiteral("used"))
{
    // A running counter gives each sale its own document id across all rows (p1, p2, …). The
    // amount is passed as given, so rows can use text.
    static int count = 0;
    return document(QStringLiteral("stores/S/purchases/p%1").arg(++count),
                    {{"status", text(status)}, {"usedAt", time(usedAt)}, {"amount", amount}});
}

firebase::DocumentSnapshot payout(const QJsonObject& fields)
{
    static int count = 0;
    // Like sale, this numbers payouts P1, P2, … across all rows.
    return document(QStringLiteral("payouts/P%1").arg(++count), fields);
}

} // namespace

// Registers the list type so that QFETCH can carry documents as a column.
Q_DECLARE_METATYPE(Documents)

class AnalyticsFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void periodStarts_data();
    void periodStarts();
    void money_data();
    void money();
    void salesCountOnlyPaidPayouts_data();
    void salesCountOnlyPaidPayouts();
    void chartBuckets_data();
    void chartBuckets();
    void chartLabels_data();
    void chartLabels();
    void valueTicksRiseAboveTheLargestPoint_data();
    void valueTicksRiseAboveTheLargestPoint();
    void storeFilter_data();
    void storeFilter();
    void payoutCards_data();
    void payoutCards();
    void payoutLines();
    void payoutItemCards_data();
    void payoutItemCards();
};

void AnalyticsFiguresTest::initTestCase()
{
    // A zone away from UTC, so that local midnight and UTC midnight differ.
    qputenv("TZ", "Africa/Lagos");
    // tzset makes the C library reread the TZ just set, before any row converts times.
    tzset();
    // Confirms the zone took effect: local midnight is 23:00 UTC of the day before.
    QCOMPARE(local(2026, 3, 3).toUTC(), QDateTime(QDate(2026, 3, 2), QTime(23, 0), Qt::UTC));
}

void AnalyticsFiguresTest::periodStarts_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("start");

    QTest::newRow("today") << "day" << local(2026, 3, 3, 15, 20) << local(2026, 3, 3);
    QTest::newRow("today, just after midnight") << "day" << local(2026, 3, 3, 0, 0) << local(2026, 3, 3);
    // 23:30 UTC is already 00:30 of the next local day, so that day's local midnight is the start.
    QTest::newRow("today, given in UTC of the day before")
        << "day" << QDateTime(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC) << local(2026, 3, 3);
    // The month period starts on the 1st at local midnight, not 30 days back.
    QTest::newRow("30 days is this month only") << "month" << local(2026, 3, 3, 9) << local(2026, 3, 1);
    QTest::newRow("month on its first day") << "month" << local(2026, 12, 1, 0, 5) << local(2026, 12, 1);
    QTest::newRow("month, given in UTC of the month before")
        << "month" << QDateTime(QDate(2026, 2, 28), QTime(23, 30), Qt::UTC) << local(2026, 3, 1);
    // The year period starts on 1 January at local midnight.
    QTest::newRow("1 year is this year only") << "year" << local(2026, 3, 3, 9) << local(2026, 1, 1);
    QTest::newRow("year on New Year's Eve") << "year" << local(2026, 12, 31, 23, 59) << local(2026, 1, 1);
}

void AnalyticsFiguresTest::periodStarts()
{
    QFETCH(QString, period);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QVERIFY(isAnalyticsPeriod(period));
    // Each period name must be accepted before its start is compared.
    QCOMPARE(periodStart(period, now), start);
}

void AnalyticsFiguresTest::money_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("shown");
    // Money shows the naira sign, groups thousands and keeps two decimals, and 99.999 rounds up to
    // 100.00.
    QTest::newRow("grouped, two decimals") << 1234.5 << "₦1,234.50";
    QTest::newRow("nothing") << 0.0 << "₦0.00";
    QTest::newRow("millions") << 1250000.0 << "₦1,250,000.00";
    QTest::newRow("rounded") << 99.999 << "₦100.00";
}

void AnalyticsFiguresTest::money()
{
    QFETCH(double, amount);
    QFETCH(QString, shown);
    QCOMPARE(formatNaira(amount), shown);
}

void AnalyticsFiguresTest::salesCountOnlyPaidPayouts_data()
{
    QTest::addColumn<Documents>("payouts");
    QTest::addColumn<double>("sales");

    // A payout created a year ago still counts, because the sum ignores time.
    const QDateTime lastYear = QDateTime::currentDateTime().addYears(-1);
    QTest::newRow("none") << Documents{} << 0.0;
    QTest::newRow("paid ones add up, whenever they were made")
        << Documents{payout({{"status", text("paid")}, {"netAmount", whole(5200)}}),
                     payout({{"status", text("paid")}, {"netAmount", real(1000.5)}, {"createdAt", time(lastYear)}})}
        << 6200.5;
    // Only the exact lowercase "paid" counts, so "PAID" and a missing status add nothing, and only
    // 400 of the five is counted.
    QTest::newRow("pending, other words and no status count nothing")
        << Documents{payout({{"status", text("pending")}, {"netAmount", whole(3000)}}),
                     payout({{"status", text("processing")}, {"netAmount", whole(100)}}),
                     payout({{"status", text("PAID")}, {"netAmount", whole(100)}}), payout({{"netAmount", whole(700)}}),
                     payout({{"status", text("paid")}, {"netAmount", whole(400)}})}
        << 400.0;
    // The text "900" is not parsed, and a missing amount counts 0, so the total is 50.
    QTest::newRow("a missing or text net amount counts 0")
        << Documents{payout({{"status", text("paid")}}), payout({{"status", text("paid")}, {"netAmount", text("900")}}),
                     payout({{"status", text("paid")}, {"netAmount", whole(50)}})}
        << 50.0;
}

void AnalyticsFiguresTest::salesCountOnlyPaidPayouts()
{
    QFETCH(Documents, payouts);
    QFETCH(double, sales);
    QCOMPARE(calculateSales(payouts), sales);
}

void AnalyticsFiguresTest::chartBuckets_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<Documents>("purchases");
    QTest::addColumn<QList<QPointF>>("points");

    QTest::newRow("no purchases") << "month" << Documents{} << QList<QPointF>{};
    // For the day period, x is the local hour.
    QTest::newRow("half past midnight is hour 0")
        << "day" << Documents{sale(local(2026, 3, 3, 0, 30), whole(1500))} << QList<QPointF>{{0, 1500}};
    // 14:59 and 14:01 share hour 14, so 300 + 200 = 500. Points come sorted by x.
    QTest::newRow("hours in local time, summed, sorted, empty hours left out")
        << "day"
        << Documents{sale(local(2026, 3, 3, 14, 59), whole(300)), sale(local(2026, 3, 3, 9, 0), real(1000.5)),
                     sale(local(2026, 3, 3, 14, 1), whole(200)),
                     // 23:30 UTC of the day before is 00:30 here.
                     sale(QDateTime(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC), whole(50))}
        << QList<QPointF>{{0, 50}, {9, 1000.5}, {14, 500}};
    // The month period uses the day of the month, so 700 + 300 on the 3rd gives 1000.
    QTest::newRow("days of the month") << "month"
                                       << Documents{sale(local(2026, 3, 3, 18), whole(700)),
                                                    sale(local(2026, 3, 1, 8), whole(100)),
                                                    sale(local(2026, 3, 3, 7), whole(300))}
                                       << QList<QPointF>{{1, 100}, {3, 1000}};
    // In the year period x is still the day of the month, so the 5ths of two months sum to 1200 +
    // 800 = 2000.
    QTest::newRow("a year folds every month's 5th into x = 5")
        << "year"
        << Documents{sale(local(2026, 1, 5, 10), whole(1200)), sale(local(2026, 3, 5, 16), whole(800)),
                     sale(local(2026, 2, 28, 12), whole(40))}
        << QList<QPointF>{{5, 2000}, {28, 40}};
    // Only the exact status "used" with a timestamp usedAt counts. The others are dropped
    // entirely, leaving day 2 with 10.
    QTest::newRow("only used purchases with a completion time")
        << "month"
        << Documents{sale(local(2026, 3, 2), whole(999), QStringLiteral("paid")),
                     sale(local(2026, 3, 2), whole(999), QStringLiteral("USED")),
                     document("stores/S/purchases/no-time", {{"status", text("used")}, {"amount", whole(999)}}),
                     document("stores/S/purchases/text-time",
                              {{"status", text("used")}, {"usedAt", text("2026-03-02")}, {"amount", whole(999)}}),
                     sale(local(2026, 3, 2), whole(10))}
        << QList<QPointF>{{2, 10}};
    // Unlike a dropped purchase, a used purchase with a bad amount still makes a point at 0.
    QTest::newRow("a missing or text amount counts 0")
        << "month"
        << Documents{sale(local(2026, 3, 4), text("2500")),
                     document("stores/S/purchases/no-amount",
                              {{"status", text("used")}, {"usedAt", time(local(2026, 3, 4))}}),
                     sale(local(2026, 3, 6), whole(30))}
        << QList<QPointF>{{4, 0}, {6, 30}};
}

void AnalyticsFiguresTest::chartBuckets()
{
    QFETCH(QString, period);
    QFETCH(Documents, purchases);
    QFETCH(QList<QPointF>, points);
    QCOMPARE(buildChart(period, purchases), points);
}

void AnalyticsFiguresTest::chartLabels_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("tooltip");
    // Axis labels from a thousand up show k with one decimal. Below that they show the whole part
    // unrounded, so 999.9 becomes 999. Tooltips keep two decimals and no grouping.
    QTest::newRow("thousands") << 1500.0 << "1.5k"
                               << "₦1500.00";
    QTest::newRow("tens of thousands") << 12000.0 << "12.0k"
                                       << "₦12000.00";
    QTest::newRow("exactly a thousand") << 1000.0 << "1.0k"
                                        << "₦1000.00";
    QTest::newRow("below a thousand, whole part") << 999.9 << "999"
                                                  << "₦999.90";
    QTest::newRow("zero") << 0.0 << "0"
                          << "₦0.00";
    QTest::newRow("tooltip has no grouping") << 12500.0 << "12.5k"
                                             << "₦12500.00";
}

void AnalyticsFiguresTest::chartLabels()
{
    QFETCH(double, value);
    QFETCH(QString, axis);
    QFETCH(QString, tooltip);
    QCOMPARE(chartValueLabel(value), axis);
    QCOMPARE(chartTooltip(value), tooltip);
}

void AnalyticsFiguresTest::valueTicksRiseAboveTheLargestPoint_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<QStringList>("labels");
    // An empty chart still gets an axis from 0 to 1.
    QTest::newRow("empty chart") << 0.0 << QStringList{"0", "1"};
    QTest::newRow("small sums") << 7.0 << QStringList{"0", "2", "4", "6", "8"};
    QTest::newRow("a day's sales") << 17300.0 << QStringList{"0", "5.0k", "10.0k", "15.0k", "20.0k"};
    // A largest point exactly on a step gets one more step, so 1000 ends at 1.5k.
    QTest::newRow("room above a point on a step") << 1000.0 << QStringList{"0", "500", "1.0k", "1.5k"};
}

void AnalyticsFiguresTest::valueTicksRiseAboveTheLargestPoint()
{
    QFETCH(double, largest);
    QFETCH(QStringList, labels);
    const QList<ChartTick> ticks = chartValueTicks(largest);
    QStringList shown;
    for (const ChartTick& tick : ticks)
        shown.append(tick.label);
    QCOMPARE(shown, labels);
    // The last tick must lie strictly above the largest point.
    QVERIFY(ticks.constLast().value > largest);
}

void AnalyticsFiguresTest::storeFilter_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("listed");

    const QVariantMap ikeja{{"name", "Adunni Provisions Ikeja"}, {"address", "12 Allen Avenue, ikeja"}};
    // An empty search matches every store.
    QTest::newRow("empty search lists all") << ikeja << "" << true;
    QTest::newRow("part of the name") << ikeja << "provisions" << true;
    // Matching ignores case and looks at either the name or the address.
    QTest::newRow("capitals find the address in lower case")
        << QVariantMap{{"name", "HQ"}, {"address", "Allen avenue"}} << "AVENUE" << true;
    // The spaces in the search are kept, so " ikeja " finds nothing.
    QTest::newRow("not trimmed") << ikeja << " ikeja " << false;
    QTest::newRow("neither") << ikeja << "lekki" << false;
    // A store with neither field matches only the empty search.
    QTest::newRow("no name nor address, empty search") << QVariantMap{} << "" << true;
    QTest::newRow("no name nor address, some search") << QVariantMap{} << "a" << false;
}

void AnalyticsFiguresTest::storeFilter()
{
    QFETCH(QVariantMap, store);
    QFETCH(QString, search);
    QFETCH(bool, listed);
    QCOMPARE(storeMatchesSearch(store, search), listed);
}

void AnalyticsFiguresTest::payoutCards_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QVariantMap>("shown"); // the card's entries that the row checks

    const QJsonObject bank = map({{"bankName", text("Lagos Merchant Bank")},
                                  {"accountName", text("Adunni Ikeja")},
                                  {"accountNumber", text("0123456789")}});
    // Status is shown in capitals, and paid is true only for "paid". Local 09:07 shows as 09:07
    // AM, and money is grouped.
    QTest::newRow("paid, every field") << QJsonObject{{"createdAt", time(local(2026, 3, 5, 9, 7))},
                                                      {"status", text("paid")},
                                                      {"name", text("Chidi Okafor")},
                                                      {"email", text("chidi@example.com")},
                                                      {"netAmount", whole(5200)},
                                                      {"total", real(5400.5)},
                                                      {"bankDetails", bank}}
                                       << QVariantMap{{"time", "05 Mar 2026 • 09:07 AM"},
                                                      {"status", "PAID"},
                                                      {"paid", true},
                                                      {"staff", "Staff: Chidi Okafor"},
                                                      {"email", "Email: chidi@example.com"},
                                                      {"net", "Net Amount: ₦5,200.00"},
                                                      {"revenue", "Revenue: ₦5,400.50"},
                                                      {"bankName", "Bank: Lagos Merchant Bank"},
                                                      {"accountName", "Account Name: Adunni Ikeja"},
                                                      {"accountNumber", "Account Number: 0123456789"}};
    // Missing fields fall back to defaults: status PENDING, an unknown-staff name, "-" for text,
    // ₦0.00 for money and an empty items list.
    QTest::newRow("nothing but the time")
        << QJsonObject{{"createdAt", time(local(2026, 3, 5, 21, 45))}}
        << QVariantMap{
               {"time", "05 Mar 2026 • 09:45 PM"},     {"status", "PENDING"},    {"paid", false},
               {"staff", "Staff: Unknown Staff"},      {"email", "Email: -"},    {"net", "Net Amount: ₦0.00"},
               {"revenue", "Revenue: ₦0.00"},          {"bankName", "Bank: -"},  {"accountName", "Account Name: -"},
               {"accountNumber", "Account Number: -"}, {"items", QVariantList{}}};
    // Without createdAt the time shows "-". The bank fields fall back one by one.
    QTest::newRow("another status, bank details in part")
        << QJsonObject{{"status", text("processing")}, {"bankDetails", map({{"bankName", text("Zenith")}})}}
        << QVariantMap{{"time", "-"},
                       {"status", "PROCESSING"},
                       {"paid", false},
                       {"bankName", "Bank: Zenith"},
                       {"accountName", "Account Name: -"},
                       {"accountNumber", "Account Number: -"}};
}

void AnalyticsFiguresTest::payoutCards()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QVariantMap, shown);
    // The id is the last part of the document path, P9. Only the entries the row lists are
    // compared.
    const QVariantMap card = payoutCard(PayoutRecord::fromSnapshot(document("payouts/P9", fields)));
    QCOMPARE(card.value("id").toString(), QStringLiteral("P9"));
    for (auto entry = shown.cbegin(); entry != shown.cend(); ++entry)
        QCOMPARE(card.value(entry.key()), entry.value());
}

void AnalyticsFiguresTest::payoutLines()
{
    const QVariantMap card = payoutCard(PayoutRecord::fromSnapshot(document(
        "payouts/P1", {{"items", list({map({{"name", text("Sugar 1kg")}, {"qty", whole(2)}, {"unitPrice", real(1500)}}),
                                       map({{"name", text("Bread")}, {"qty", text("3")}}),
                                       map({{"qty", whole(1)}, {"unitPrice", whole(300)}})})}})));
    const QVariantList items = card.value("items").toList();
    QCOMPARE(items.size(), 3);
    // As stored: a real keeps its decimal point, nothing is grouped.
    QCOMPARE(items[0].toMap(), (QVariantMap{{"name", "Sugar 1kg"}, {"detail", "Qty: 2  Price: ₦1500.0"}}));
    // The text qty "3" is shown as it is, and a missing price shows ₦0.
    QCOMPARE(items[1].toMap(), (QVariantMap{{"name", "Bread"}, {"detail", "Qty: 3  Price: ₦0"}}));
    // An item without a name shows "-".
    QCOMPARE(items[2].toMap(), (QVariantMap{{"name", "-"}, {"detail", "Qty: 1  Price: ₦300"}}));
}

void AnalyticsFiguresTest::payoutItemCards_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    // Both amounts are money-formatted with grouping and put on separate lines.
    QTest::newRow("numbers") << QJsonObject{{"token", text("N5PL3W8XFD")},
                                            {"amount", whole(5400)},
                                            {"netAmount", real(5200.5)}}
                             << "Token: N5PL3W8XFD"
                             << "Amount: ₦5,400.00\nNet: ₦5,200.50";
    // Text amounts are not parsed, so both show ₦0.00.
    QTest::newRow("text amounts count 0")
        << QJsonObject{{"token", text("K7")}, {"amount", text("5400")}, {"netAmount", text("5200")}} << "Token: K7"
        << "Amount: ₦0.00\nNet: ₦0.00";
    // A missing token shows "-".
    QTest::newRow("nothing") << QJsonObject{} << "Token: -"
                             << "Amount: ₦0.00\nNet: ₦0.00";
}

void AnalyticsFiguresTest::payoutItemCards()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    const QVariantMap card = payoutItemCard(PayoutItemRecord::fromSnapshot(document("payout_items/I1", fields)));
    QCOMPARE(card.value("title").toString(), title);
    QCOMPARE(card.value("detail").toString(), detail);
}

// No GUI application object is made, because these checks need no window.
QTEST_GUILESS_MAIN(AnalyticsFiguresTest)
#include "analytics_figures_test.moc"
