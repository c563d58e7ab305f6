// The order of a query's documents: numbers of both kinds in one exact order, and the watch state
// keeping the right rows when integers and doubles meet beyond 2^53.
#include "scripted_listen_server.h"

#include <firebase/document_order.h>
#include <firebase/watch_state.h>

#include <QTest>

#include <cmath>
#include <limits>
#include <map>

using firebase::OrderKey;
using firebase::Query;

namespace {

// Every qint64 and every double is exact in it: the oracle the order is checked against.
using Exact = long double;
// At least 64 mantissa bits hold every qint64 and every double without rounding. With fewer bits
// the test fails to compile rather than check against a rounded oracle.
static_assert(std::numeric_limits<Exact>::digits >= 64);

// Ascending on the one field n, used by the comparator checks and by the watch targets alike.
const QList<Query::SortKey> byN{{QStringLiteral("n"), Query::Direction::Ascending}};

// One path for all, so that only the value decides.
OrderKey keyOf(const QVariant& value)
{
    return OrderKey{{value}, QStringLiteral("c/same")};
}

bool precedes(const QVariant& a, const QVariant& b)
{
    // True when a sorts strictly before b under byN; this is the order under test.
    return firebase::keyPrecedes(keyOf(a), keyOf(b), byN);
}

bool isNan(const QVariant& value)
{
    // Only a double can be NaN, and std::isnan ignores the sign, so the negated quiet NaN counts
    // as well.
    return value.typeId() == QMetaType::Double && std::isnan(value.toDouble());
}

// NaN first, then by exact value.
bool exactlyPrecedes(const QVariant& a, const QVariant& b)
{
    // Two NaNs of any sign are equivalent, since neither precedes the other.
    if (isNan(a) || isNan(b))
        return isNan(a) && !isNan(b);
    const auto exact = [](const QVariant& v) {
        // Exact keeps every digit. The integer 2^53+1 stays above the double 2^53 rather than
        // rounding onto it, while -0.0, 0.0 and the integer 0 all compare equal.
        return v.typeId() == QMetaType::LongLong ? Exact(v.toLongLong()) : Exact(v.toDouble());
    };
    return exact(a) < exact(b);
}

// Values bunched where comparing through one common type goes wrong: near ±2^53, where doubles
// start skipping integers; near the qint64 limits and ±2^63; plus the infinities, both zeros, the
// smallest subnormal and both NaNs. There are 15 integers and 22 doubles, so the triple loop below
// visits 37^3 = 50653 triples.
QList<QVariant> mixedNumbers()
{
    constexpr qint64 maxInt = std::numeric_limits<qint64>::max();
    constexpr qint64 minInt = std::numeric_limits<qint64>::min();
    constexpr qint64 two53 = qint64(1) << 53;
    constexpr double two63 = 9223372036854775808.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    QList<QVariant> values;
    // For example, maxInt - 1024 is 2^63 - 1025, one below the double 2^63 - 1024, yet as a double
    // it rounds onto that value; maxInt - 1 and maxInt round to 2^63, which no qint64 holds.
    for (qint64 i : {minInt, minInt + 1, -two53 - 1, -two53, -two53 + 1, qint64(-1), qint64(0), qint64(1), two53 - 1,
                     two53, two53 + 1, two53 + 2, maxInt - 1024, maxInt - 1, maxInt})
        values << QVariant(i);
    // -two63 equals minInt exactly; its neighbours lie below every qint64 and at minInt + 1024.
    // -9007199254740994.0 is -2^53 - 2, so the integer -2^53 - 1 falls between two adjacent
    // doubles.
    for (double d : {-inf,
                     -std::numeric_limits<double>::max(),
                     std::nextafter(-two63, -inf),
                     -two63,
                     std::nextafter(-two63, 0.0),
                     -9007199254740994.0,
                     -9007199254740992.0,
                     -0.5,
                     -0.0,
                     0.0,
                     std::numeric_limits<double>::denorm_min(),
                     0.5,
                     1.0,
                     9007199254740991.0,
                     9007199254740992.0,
                     9007199254740994.0,
                     std::nextafter(two63, 0.0),
                     two63,
                     std::numeric_limits<double>::max(),
                     inf,
                     std::numeric_limits<double>::quiet_NaN(),
                     -std::numeric_limits<double>::quiet_NaN()})
        values << QVariant(d);
    return values;
}

QString describe(const QVariant& value)
{
    // Doubles print with 20 significant digits, so neighbours such as 9007199254740992 and
    // 9007199254740994 stay distinct in a failure message.
    return QStringLiteral("%1 %2").arg(QLatin1String(value.typeName()),
                                       value.typeId() == QMetaType::LongLong
                                           ? QString::number(value.toLongLong())
                                           : QString::number(value.toDouble(), 'g', 20));
}

} // namespace

using namespace watch;

// Each _data slot fills the table that the slot of the same name then reads row by row with
// QFETCH.
class DocumentOrderTest : public QObject {
    Q_OBJECT

private slots:
    void numbersCompareByExactValue();
    void numbersFormAStrictWeakOrder();
    void watchStateKeepsTheRightRows_data();
    void watchStateKeepsTheRightRows();
    void namesSharingAPathStayApart_data();
    void namesSharingAPathStayApart();
};

void DocumentOrderTest::numbersCompareByExactValue()
{
    const QList<QVariant> values = mixedNumbers();
    for (const QVariant& a : values) {
        for (const QVariant& b : values) {
            // Every ordered pair, each value with itself included, must agree with the exact
            // oracle, so a wrong "before" and a missed one both fail.
            QVERIFY2(precedes(a, b) == exactlyPrecedes(a, b),
                     qPrintable(describe(a) + QStringLiteral(" before ") + describe(b)));
        }
    }
}

// Checks the strict weak order that sorting needs. Transitive equivalence catches rounding: under
// it the integers 2^53 and 2^53+1 would each equal the double 2^53, though one precedes the other.
void DocumentOrderTest::numbersFormAStrictWeakOrder()
{
    const QList<QVariant> values = mixedNumbers();
    const auto equivalent = [](const QVariant& a, const QVariant& b) { return !precedes(a, b) && !precedes(b, a); };
    for (const QVariant& a : values) {
        QVERIFY2(!precedes(a, a), qPrintable(describe(a)));
        for (const QVariant& b : values) {
            QVERIFY2(!(precedes(a, b) && precedes(b, a)), qPrintable(describe(a) + u' ' + describe(b)));
            for (const QVariant& c : values) {
                const QString triple = describe(a) + u' ' + describe(b) + u' ' + describe(c);
                if (precedes(a, b) && precedes(b, c))
                    QVERIFY2(precedes(a, c), qPrintable(QStringLiteral("not transitive: ") + triple));
                if (equivalent(a, b) && equivalent(b, c))
                    QVERIFY2(equivalent(a, c), qPrintable(QStringLiteral("equivalence not transitive: ") + triple));
            }
        }
    }
}

// Steps of a stream on one target ordered by n, each followed by the ids it must then show in
// order. "a=i5" sends a with the integer 5, "b=d5" with the double 5, "-a" deletes a.
void DocumentOrderTest::watchStateKeepsTheRightRows_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");

    // Integer 2^53+1, double 2^53 and integer 2^53: a rounding order makes them a cycle.
    const QString cycle = QStringLiteral("ADD a=i9007199254740993 b=d9007199254740992 c=i9007199254740992 CURRENT");
    // b and c both hold 2^53 and are shown b before c, then a; the new d=1 goes first.
    QTest::newRow("all at once, the double deleted")
        << QStringList{cycle, "-b", "d=i1", "-a"} << QStringList{"b c a", "c a", "d c a", "d c"};
    // The empty first row comes from "ADD CURRENT". d, equal to b and c, goes after them, and
    // deleting a must leave b, c and d in place.
    QTest::newRow("one by one, the larger integer deleted")
        << QStringList{"ADD CURRENT",
                       "a=i9007199254740993",
                       "b=d9007199254740992",
                       "c=i9007199254740992",
                       "d=d9007199254740992",
                       "-a",
                       "e=i1"}
        << QStringList{"", "a", "b a", "b c a", "b c d a", "b c d", "e b c d"};
    // c moves past a to 2^53+2, and a moves to the front as -0.0. b then becomes the integer 0,
    // equal to -0.0, so the row stays a b c.
    QTest::newRow("moved across the others") << QStringList{cycle, "c=d9007199254740994", "a=d-0", "b=i0"}
                                             << QStringList{"b c a", "b a c", "a b c", "a b c"};
}

void DocumentOrderTest::watchStateKeepsTheRightRows()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);

    constexpr int target = 1;
    firebase::WatchState state("projects/p/databases/(default)");
    state.add(target, firebase::WatchTarget{{}, byN, {}});
    // Incremented before each document change, so every change passes documentChange a number one
    // larger than the last, starting at 1.
    int clock = 0;
    QStringList seen;
    for (const QString& step : steps) {
        std::vector<ListenResponse> responses;
        for (const QString& word : step.split(u' ', Qt::SkipEmptyParts)) {
            if (word == u"ADD") {
                responses.push_back(targetChange(TargetChange::ADD, {target}));
            } else if (word == u"CURRENT") {
                responses.push_back(targetChange(TargetChange::CURRENT, {target}, "token"));
            } else if (word.startsWith(u'-')) {
                responses.push_back(documentDelete("c/" + word.mid(1).toStdString(), {target}));
            } else {
                const QString id = word.section(u'=', 0, 0);
                // mid(1) drops the i or d tag: "a=d-0" gives the id a and the number text -0.
                const QString number = word.section(u'=', 1).mid(1);
                ListenResponse change = documentChange("c/" + id.toStdString(), 0, {target}, ++clock);
                // at() throws std::out_of_range unless documentChange gave the document a field n;
                // only that field's value is replaced.
                auto& n = change.mutable_document_change()->mutable_document()->mutable_fields()->at("n");
                if (word.section(u'=', 1).startsWith(u'd'))
                    n.set_double_value(number.toDouble());
                else
                    n.set_integer_value(number.toLongLong());
                responses.push_back(change);
            }
        }
        // The expected list has one row per step, so the responses of a step, which end with
        // globalReadTime(), must yield exactly one snapshot between them.
        responses.push_back(globalReadTime());
        for (const ListenResponse& response : responses) {
            for (const auto& [id, snapshot] : state.handle(response).snapshots) {
                QStringList ids;
                for (const firebase::DocumentSnapshot& document : snapshot.documents)
                    ids << document.id();
                seen << ids.join(u' ');
            }
        }
    }
    // Whole, so that a failure shows which rows stayed and which vanished.
    QCOMPARE(seen.join(u" | "), shown.join(u" | "));
}

// A name in another database has the same path as ours: their keys tie, and deleting one must
// leave the other shown.
void DocumentOrderTest::namesSharingAPathStayApart_data()
{
    QTest::addColumn<std::string>("deleted");
    QTest::addColumn<QString>("left");

    QTest::newRow("ours deleted") << std::string("ours") << QStringLiteral("theirs");
    QTest::newRow("theirs deleted") << std::string("theirs") << QStringLiteral("ours");
}

void DocumentOrderTest::namesSharingAPathStayApart()
{
    QFETCH(std::string, deleted);
    QFETCH(QString, left);

    constexpr int target = 1;
    // Both names end in documents/c/a, so the two documents share the path c/a, though only the
    // first is in the state's database.
    const std::map<std::string, std::string> names{{"ours", "projects/p/databases/(default)/documents/c/a"},
                                                   {"theirs", "projects/p/databases/other/documents/c/a"}};
    firebase::WatchState state("projects/p/databases/(default)");
    state.add(target, firebase::WatchTarget{{}, byN, {}});
    std::vector<ListenResponse> responses{targetChange(TargetChange::ADD, {target})};
    // std::map visits ours before theirs; the field from tells the two copies apart in the rows.
    for (const auto& [from, name] : names) {
        ListenResponse change = documentChange("c/a", 1, {target});
        auto* document = change.mutable_document_change()->mutable_document();
        document->set_name(name);
        (*document->mutable_fields())["from"].set_string_value(from);
        responses.push_back(change);
    }
    responses.push_back(targetChange(TargetChange::CURRENT, {target}, "token"));
    responses.push_back(globalReadTime());
    ListenResponse deletion = documentDelete("c/a", {target});
    deletion.mutable_document_delete()->set_document(names.at(deleted));
    responses.push_back(deletion);
    responses.push_back(globalReadTime());

    QStringList seen;
    for (const ListenResponse& response : responses) {
        for (const auto& [id, snapshot] : state.handle(response).snapshots) {
            QStringList from;
            for (const firebase::DocumentSnapshot& document : snapshot.documents)
                from << document.data().value(QStringLiteral("from")).toString();
            seen << from.join(u' ');
        }
    }
    // One row is expected at the first globalReadTime and one after the deletion; the last row
    // must hold only the copy that was not deleted.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), left);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(DocumentOrderTest)
#include "document_order_test.moc"
