// The sums that screens keep from each snapshot's changes (today's transactions by product, the
// analytics chart and total sales, the counter's figures) against the same sums made afresh over
// the whole result, after every snapshot of scripted change sequences.

#include "counter_figures_reducer.h"
#include "payout_summary_reducer.h"
#include "purchase_record.h"
#include "sales_trend_reducer.h"
#include "store_analytics.h"

#include <firebase/document_order.h>

#include <QTest>

#include <algorithm>
#include <functional>

using firebase::DocumentChange;
using firebase::DocumentSnapshot;
using firebase::QuerySnapshot;

namespace {

// Today's transactions' order: newest first.
const QList<firebase::Query::SortKey> kNewestFirst{{QStringLiteral("usedAt"), firebase::Query::Direction::Descending}};

// Leaves out each argument that is an invalid QVariant, so fixtures can drop the name or barcode.
// For example, line({}, 1, 5) holds only qty and price.
QVariantMap line(const QVariant& name, const QVariant& qty, const QVariant& price, const QVariant& barcode = {})
{
    QVariantMap entry;
    for (const auto& [key, value] : {std::pair{"name", name}, {"qty", qty}, {"price", price}, {"barcode", barcode}}) {
        if (value.isValid())
            entry.insert(QLatin1String(key), value);
    }
    return entry;
}

// Every fixture falls on the same day, so only the hour and minute decide their order.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute));
}

// The purchases the scripts name by number.
QVariantMap purchase(int n)
{
    const QString used = QStringLiteral("used");
    // Amounts and quantities come as numbers, as numeric text ("100.5", "3") and as non-numeric
    // text ("abc"). Oil appears twice in purchase 3, at different prices and barcodes, next to an
    // unnamed item. The incremental and fresh sums must treat every such form alike. Any other
    // number gives an empty map.
    switch (n) {
    case 1:
        return {{"status", used},
                {"usedAt", at(8, 15)},
                {"netAmount", 240},
                {"amount", 250},
                {"items", QVariantList{line("Rice", 2, 100, "r1"), line("Oil", 1, 50)}}};
    case 2:
        return {{"status", used},
                {"usedAt", at(9, 30)},
                {"netAmount", "100.5"},
                {"amount", 120.25},
                {"items", QVariantList{line("Rice", 1, 120, "r2")}}};
    case 3:
        return {{"status", used},
                {"usedAt", at(9, 45)},
                {"netAmount", 150},
                {"amount", 180},
                {"items", QVariantList{line("Oil", 3, 55.1, "o3"), line("Sugar", 2.0, 10), line({}, 1, 5),
                                       line("Oil", 1, 60, "o4")}}};
    case 4: // the newest
        return {{"status", used},
                {"usedAt", at(10, 5)},
                {"netAmount", "abc"},
                {"amount", 112},
                {"items", QVariantList{line("Sugar", 1, 12.3), line("Rice", 1, 100, "r4")}}};
    case 5: // not a sale
        return {{"status", "pending"},
                {"usedAt", at(7, 0)},
                {"amount", 120},
                {"items", QVariantList{line("Beans", 4, 30)}}};
    case 6: // at the same moment as 2
        return {{"status", used},
                {"usedAt", at(9, 30)},
                {"netAmount", 0.1},
                {"amount", 0.2},
                {"items", QVariantList{line("Beans", "3", "30.5", "b6"), line("Rice", 1, 99)}}};
    case 7: // no items, amounts as text
        return {{"status", used}, {"usedAt", at(8, 40)}, {"netAmount", 50}, {"amount", "300"}};
    default:
        return {};
    }
}

// The payouts the scripts name by number.
QVariantMap payout(int n)
{
    // Indexed by n - 1. QList::value gives an empty status and an invalid amount outside 1 to 7.
    // Payout 6 has no amount, and 3 and 4 are the 0.1 and 0.2 whose sum is inexact in floating
    // point.
    const QStringList statuses{"paid", "pending", "paid", "paid", "rejected", "paid", "paid"};
    const QVariantList amounts{1000.5, 200, 0.1, 0.2, 75, QVariant(), 33.33};
    return {{"status", statuses.value(n - 1)}, {"netAmount", amounts.value(n - 1)}};
}

// Plays steps of "a=3" (document a becomes fixture 3) and "-a" (document a leaves the result),
// each step one snapshot with its changes, the documents in the query's order.
class Script {
public:
    using Fixture = std::function<QVariantMap(int)>;
    Script(Fixture fixture, QList<firebase::Query::SortKey> order)
        : m_fixture(std::move(fixture)), m_order(std::move(order))
    {
    }

    // The path keeps only the part before '=' and drops '-', so "b=3" and "-b" both name
    // stores/s/purchases/b. A "-x" word requires x to be held: the removal dereferences the found
    // entry.
    QuerySnapshot step(const QString& step)
    {
        QuerySnapshot snapshot;
        for (const QString& word : step.split(u' ', Qt::SkipEmptyParts)) {
            const QString path = QStringLiteral("stores/s/purchases/") + word.section(u'=', 0, 0).remove(u'-');
            const auto held = m_documents.constFind(path);
            if (word.startsWith(u'-')) {
                snapshot.docChanges.append({DocumentChange::Type::Removed, *held, -1, -1});
                m_documents.erase(held);
                continue;
            }
            const DocumentSnapshot document =
                DocumentSnapshot::existing(path, m_fixture(word.section(u'=', 1).toInt()));
            // Added when the path is not held, otherwise Modified. A document removed earlier and
            // named again counts as Added.
            const auto type = held == m_documents.cend() ? DocumentChange::Type::Added : DocumentChange::Type::Modified;
            snapshot.docChanges.append({type, document, -1, -1});
            m_documents.insert(path, document);
        }
        // QMap gives the documents in path order. The sort then puts them in the query's order, as
        // the reducers see them in a real snapshot. An empty step yields no changes but the same
        // documents.
        snapshot.documents = m_documents.values();
        std::sort(snapshot.documents.begin(), snapshot.documents.end(), [this](const auto& a, const auto& b) {
            return firebase::keyPrecedes(firebase::orderKeyOf(a, m_order), firebase::orderKeyOf(b, m_order), m_order);
        });
        return snapshot;
    }

private:
    Fixture m_fixture;
    QList<firebase::Query::SortKey> m_order;
    // The result between steps, keyed by path.
    QMap<QString, DocumentSnapshot> m_documents;
};

// Absolute tolerance, so sums of the same values added in a different order, such as 0.1 + 0.2,
// still compare equal.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// Text for failure messages only, with totals at six decimals.
QString describe(const PayoutSummary& summary)
{
    QStringList rows;
    for (const PayoutRow& row : summary.rows) {
        rows << QStringLiteral("%1 x%2 @%3 %4 =%5")
                    .arg(row.name)
                    .arg(row.qty)
                    .arg(row.unitPrice)
                    .arg(row.barcode)
                    .arg(row.total, 0, 'f', 6);
    }
    return rows.join(u'|') +
           QStringLiteral(" items %1 net %2").arg(summary.itemsTotal, 0, 'f', 6).arg(summary.netTotal, 0, 'f', 6);
}

QString describe(const QList<QPointF>& points)
{
    QStringList shown;
    for (const QPointF& point : points)
        shown << QStringLiteral("%1:%2").arg(point.x()).arg(point.y(), 0, 'f', 6);
    return shown.join(u' ');
}

} // namespace

class ChangeReducersTest : public QObject {
    Q_OBJECT

private slots:
    void payoutSummary_data();
    void payoutSummary();
    void salesTrend_data()
    {
        // Each reducer test runs the same scripts.
        payoutSummary_data();
    }
    void salesTrend();
    void totalSales_data()
    {
        payoutSummary_data();
    }
    void totalSales();
    void counterFigures_data()
    {
        payoutSummary_data();
    }
    void counterFigures();
};

void ChangeReducersTest::payoutSummary_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("added one by one") << QStringList{"a=1", "b=2", "c=3", "d=4", "e=7"};
    QTest::newRow("changed in place") << QStringList{"a=1 b=2 c=3", "b=3", "a=6", "c=1"};
    // Purchase 4 is the newest, so document a moves to the front of the order and then back.
    QTest::newRow("changed to the newest") << QStringList{"a=1 b=2 c=3", "a=4", "a=1"};
    QTest::newRow("removed") << QStringList{"a=1 b=2 c=3", "-b", "-a -c"};
    // Sugar and the unnamed item occur only in purchase 3, so their rows must go when a leaves and
    // come back with it.
    QTest::newRow("last holder of a name leaves") << QStringList{"a=3 b=1", "-a", "a=3"};
    // Purchase 5 is pending, so a stays in the result while it enters and leaves the sums.
    QTest::newRow("counted, then not") << QStringList{"a=5", "a=1", "a=5", "a=2"};
    QTest::newRow("several at once") << QStringList{"a=1 b=2 c=3", "-a d=4 b=7 c=1", "a=2 -d b=6", "-a -b -c"};
    // Purchases 2 and 6 share a usedAt, so their order rests on the tie rule alone.
    QTest::newRow("at the same moment") << QStringList{"a=2 b=6", "-a", "a=6 b=2"};
    QTest::newRow("from nothing and back") << QStringList{"", "a=1", "-a", "b=2"};
}

// Rows are compared position by position, so the reducer must match the fresh summary's row order
// as well as its values.
void ChangeReducersTest::payoutSummary()
{
    QFETCH(QStringList, steps);
    Script script(purchase, kNewestFirst);
    // Built once and fed each snapshot in turn, so what it carries from one call to the next is
    // what is checked.
    const PayoutSummaryReducer reducer(kNewestFirst);
    for (const QString& step : steps) {
        const QuerySnapshot snapshot = script.step(step);
        const PayoutSummary kept = reducer(snapshot);
        const PayoutSummary afresh = summarisePayout(snapshot.documents);
        QCOMPARE(kept.rows.size(), afresh.rows.size());
        bool same = near(kept.itemsTotal, afresh.itemsTotal) && near(kept.netTotal, afresh.netTotal);
        for (qsizetype row = 0; row < kept.rows.size(); ++row) {
            const PayoutRow& a = kept.rows.at(row);
            const PayoutRow& b = afresh.rows.at(row);
            same = same && a.name == b.name && a.qty == b.qty && a.unitPrice == b.unitPrice && a.barcode == b.barcode &&
                   near(a.total, b.total);
        }
        QVERIFY2(
            same,
            qPrintable(QStringLiteral("after \"%1\": %2\n expected %3").arg(step, describe(kept), describe(afresh))));
    }
}

void ChangeReducersTest::salesTrend()
{
    QFETCH(QStringList, steps);
    // Each period gets its own script and reducer, so the two runs share no documents.
    for (const QString period : {"day", "month"}) {
        Script script(purchase, {});
        const SalesTrendReducer reducer(period);
        for (const QString& step : steps) {
            const QuerySnapshot snapshot = script.step(step);
            const QList<QPointF> kept = reducer(snapshot);
            const QList<QPointF> afresh = buildChart(period, snapshot.documents);
            const bool same =
                kept.size() == afresh.size() &&
                std::equal(kept.begin(), kept.end(), afresh.begin(),
                           [](const QPointF& a, const QPointF& b) { return a.x() == b.x() && near(a.y(), b.y()); });
            QVERIFY2(same, qPrintable(QStringLiteral("%1 after \"%2\": %3\n expected %4")
                                          .arg(period, step, describe(kept), describe(afresh))));
        }
    }
}

void ChangeReducersTest::totalSales()
{
    QFETCH(QStringList, steps);
    // Uses the payout fixtures, so e=7 in the first script is a paid 33.33.
    Script script(payout, {});
    const auto reducer = salesTally();
    for (const QString& step : steps) {
        const QuerySnapshot snapshot = script.step(step);
        const double kept = reducer(snapshot);
        QVERIFY2(near(kept, calculateSales(snapshot.documents)),
                 qPrintable(QStringLiteral("after \"%1\": %2").arg(step).arg(kept)));
    }
}

void ChangeReducersTest::counterFigures()
{
    QFETCH(QStringList, steps);
    Script script(purchase, kNewestFirst);
    const CounterFiguresReducer reducer;
    for (const QString& step : steps) {
        const QuerySnapshot snapshot = script.step(step);
        const CounterFigures kept = reducer(snapshot);
        // The qualifier is needed: inside the class, the bare name would find the test slot
        // counterFigures instead of the free function.
        const CounterFigures afresh = ::counterFigures(snapshot.documents);
        // Item counts must match exactly. Earnings are sums of doubles and get the tolerance.
        QCOMPARE(kept.itemsSold, afresh.itemsSold);
        QVERIFY2(
            near(kept.earnings, afresh.earnings),
            qPrintable(
                QStringLiteral("after \"%1\": %2, expected %3").arg(step).arg(kept.earnings).arg(afresh.earnings)));
    }
}

QTEST_GUILESS_MAIN(ChangeReducersTest)
#include "change_reducers_test.moc"
