// Payout and payout item records as the consoles read them: defaults, number-only amounts, the
// status forms, and the queries against the real Firestore emulator.

#include "payout_records.h"

#include "await_result.h"
#include "emulator_admin.h"
#include "firebase_under_test.h"
#include "firestore_fields.h"

#include <QJsonArray>
#include <QTest>

using namespace firestore_fields;

namespace {

// Project id of the emulator test. The emulator test clears this project's data before writing its
// own documents, so data from an earlier run cannot show up in the expected id lists.
const QString kProject = QStringLiteral("payout-records-test");

// Keeps the order in which the snapshot lists its documents, so the results of ordered queries can
// be compared as lists. An empty snapshot gives an empty list.
QStringList idsOf(const firebase::QuerySnapshot& snapshot)
{
    QStringList ids;
    for (const auto& document : snapshot.documents)
        ids.append(document.id());
    return ids;
}

} // namespace

// Each slot builds documents in the stored field form with the firestore_fields helpers and checks
// what fromSnapshot reads from them. The last slot runs the record queries against a live emulator
// instead.
class PayoutRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void payoutFields();
    void payoutLinesAsStored();
    void statusForms_data();
    void statusForms();
    void amounts_data();
    void amounts();
    void payoutItemDefaults();
    void queriesOnTheEmulator();
};

void PayoutRecordsTest::payoutFields()
{
    // UTC, so the value read back from the timestamp field compares exactly with createdAt.
    const QDateTime created(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    // Every field is present and of the expected kind. The total is stored as an integer and
    // netAmount as a double; both are read as doubles, so 5400 becomes 5400.0.
    const PayoutRecord full = PayoutRecord::fromSnapshot(
        document("payouts/P1", {{"staffId", text("u1")},
                                {"storeId", text("S1")},
                                {"createdAt", time(created)},
                                {"status", text("paid")},
                                {"total", whole(5400)},
                                {"netAmount", real(5000.5)},
                                {"bankDetails", map({{"bankName", text("Zenith")},
                                                     {"accountNumber", text("0123456789")},
                                                     {"accountName", text("Adunni Provisions")}})},
                                {"name", text("Chidi")},
                                {"email", text("chidi@example.com")}}));
    QCOMPARE(full.id, QStringLiteral("P1"));
    QCOMPARE(full.staffId, QStringLiteral("u1"));
    QCOMPARE(full.storeId, QStringLiteral("S1"));
    QCOMPARE(full.createdAt, std::optional<QDateTime>(created));
    QVERIFY(full.isPaid());
    QCOMPARE(full.total, 5400.0);
    QCOMPARE(full.netAmount, 5000.5);
    QVERIFY(full.bankDetails);
    QCOMPARE(full.bankDetails->bankName, QStringLiteral("Zenith"));
    QCOMPARE(full.bankDetails->accountNumber, QStringLiteral("0123456789"));
    QCOMPARE(full.bankDetails->accountName, QStringLiteral("Adunni Provisions"));
    QCOMPARE(full.name, QStringLiteral("Chidi"));
    QCOMPARE(full.email, QStringLiteral("chidi@example.com"));

    // Every field missing, or of a kind that cannot be read as meant.
    for (const QJsonObject& fields : {QJsonObject{}, QJsonObject{{"createdAt", text("2026-12-01")},
                                                                 {"bankDetails", text("Zenith 0123456789")},
                                                                 {"items", text("Rice x2")}}}) {
        // Both field sets, the empty one and the one with text where a timestamp, a map or a list
        // belongs, must end in the same defaults.
        const PayoutRecord empty = PayoutRecord::fromSnapshot(document("payouts/P2", fields));
        QVERIFY(!empty.createdAt);
        // A missing status reads as the PENDING label, and isPaid is false.
        QCOMPARE(empty.statusLabel(), QStringLiteral("PENDING"));
        QVERIFY(!empty.isPaid());
        QCOMPARE(empty.total, 0.0);
        QCOMPARE(empty.netAmount, 0.0);
        QVERIFY(!empty.bankDetails);
        QVERIFY(empty.items.isEmpty());
        // Missing name and email fall back to placeholder strings, not to empty strings.
        QCOMPARE(empty.name, QStringLiteral("Unknown Staff"));
        QCOMPARE(empty.email, QStringLiteral("-"));
    }
}

void PayoutRecordsTest::payoutLinesAsStored()
{
    // The stored list holds three entries: a full line, a line with only a quantity stored as
    // text, and an entry that is not a map at all.
    const PayoutRecord record = PayoutRecord::fromSnapshot(
        document("payouts/P1",
                 {{"items", list({map({{"name", text("Rice 5kg")}, {"qty", whole(2)}, {"unitPrice", real(7500.5)}}),
                                  map({{"qty", text("3")}}), text("not a line")})}}));
    // Only the two map entries become lines. The plain text entry is dropped, so the size is two,
    // not three.
    QCOMPARE(record.items.size(), 2);
    QCOMPARE(record.items[0].name, std::optional<QString>(QStringLiteral("Rice 5kg")));
    // Line fields are kept as optional strings whatever their stored kind: the integer 2 reads as
    // "2" and the double 7500.5 as "7500.5".
    QCOMPARE(record.items[0].qty, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(record.items[0].unitPrice, std::optional<QString>(QStringLiteral("7500.5")));
    // Keys that are absent stay empty optionals instead of taking a default, while the quantity
    // stored as text "3" reads unchanged.
    QVERIFY(!record.items[1].name);
    QCOMPARE(record.items[1].qty, std::optional<QString>(QStringLiteral("3")));
    QVERIFY(!record.items[1].unitPrice);
}

void PayoutRecordsTest::statusForms_data()
{
    // Each row gives the stored fields, the label that must be shown and whether isPaid holds.
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("paid");
    QTest::newRow("paid") << QJsonObject{{"status", text("paid")}} << "PAID" << true;
    QTest::newRow("missing") << QJsonObject{} << "PENDING" << false;
    // Any other status word is shown upper-cased as its label.
    QTest::newRow("another word") << QJsonObject{{"status", text("processing")}} << "PROCESSING" << false;
    // The label is upper-cased, but isPaid compares the stored word exactly: a stored "PAID" shows
    // PAID yet does not count as paid.
    QTest::newRow("paid in capitals") << QJsonObject{{"status", text("PAID")}} << "PAID" << false;
}

void PayoutRecordsTest::statusForms()
{
    QFETCH(QJsonObject, fields);
    const PayoutRecord record = PayoutRecord::fromSnapshot(document("payouts/P1", fields));
    QTEST(record.statusLabel(), "label");
    QTEST(record.isPaid(), "paid");
}

void PayoutRecordsTest::amounts_data()
{
    // Each row pairs one stored value with the double it must read as. Only the integer and double
    // kinds count as numbers.
    QTest::addColumn<QJsonObject>("amount");
    QTest::addColumn<double>("read");
    QTest::newRow("whole") << whole(2600) << 2600.0;
    QTest::newRow("real") << real(1250.75) << 1250.75;
    // Numeric text is not parsed: "2600" reads as 0.0, just as a boolean or a null does.
    QTest::newRow("text") << text("2600") << 0.0;
    QTest::newRow("boolean") << QJsonObject{{"booleanValue", true}} << 0.0;
    QTest::newRow("null") << QJsonObject{{"nullValue", QJsonValue::Null}} << 0.0;
}

void PayoutRecordsTest::amounts()
{
    QFETCH(QJsonObject, amount);
    QFETCH(double, read);
    // The same value goes under every amount key, so each row checks the amount fields of both
    // record types in one pass.
    const auto fields = QJsonObject{{"total", amount}, {"netAmount", amount}, {"amount", amount}};
    const PayoutRecord payout = PayoutRecord::fromSnapshot(document("payouts/P1", fields));
    QCOMPARE(payout.total, read);
    QCOMPARE(payout.netAmount, read);
    const PayoutItemRecord item = PayoutItemRecord::fromSnapshot(document("payout_items/I1", fields));
    QCOMPARE(item.amount, read);
    QCOMPARE(item.netAmount, read);
}

void PayoutRecordsTest::payoutItemDefaults()
{
    // An item document without fields reads as token "-" with zero amounts. The second document
    // checks that a stored token is kept as is and that an integer amount reads as a double.
    const PayoutItemRecord empty = PayoutItemRecord::fromSnapshot(document("payout_items/I1", {}));
    QCOMPARE(empty.token, QStringLiteral("-"));
    QCOMPARE(empty.amount, 0.0);
    QCOMPARE(empty.netAmount, 0.0);
    const PayoutItemRecord item = PayoutItemRecord::fromSnapshot(
        document("payout_items/I2", {{"token", text("K7M2Q9X4TA")}, {"amount", whole(2600)}}));
    QCOMPARE(item.token, QStringLiteral("K7M2Q9X4TA"));
    QCOMPARE(item.amount, 2600.0);
}

void PayoutRecordsTest::queriesOnTheEmulator()
{
    // Without both emulator variables the test is skipped rather than failed, so the suite still
    // runs without an emulator.
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    if (!endpoints)
        QSKIP("FIRESTORE_EMULATOR_HOST and FIREBASE_AUTH_EMULATOR_HOST are not set: no emulator to query.");
    EmulatorAdmin admin(*endpoints);
    // Clearing the project first means the expected lists below contain only the documents written
    // here.
    QVERIFY(admin.clearFirestore(kProject));
    FirebaseUnderTest firebase(*endpoints, kProject);
    QVERIFY(firebase.initialized);

    // Local midnight of a fixed day, used as the start of the day for the queries. Offsets from
    // it: yesterday is one minute before, dawn one minute after, other-staff at 01:00, other-store
    // at 02:00, morning at 09:00, tomorrow exactly one day later and last-week eight days before.
    const QDateTime dayStart(QDate(2026, 12, 14), QTime(0, 0));
    // Writes a payout with only staff, store and creation time set, and returns whether the write
    // succeeded.
    const auto payout = [&](const QString& id, const QString& staff, const QString& store, const QDateTime& at) {
        return admin.writeDocument(kProject, "payouts/" + id,
                                   {{"staffId", text(staff)}, {"storeId", text(store)}, {"createdAt", time(at)}});
    };
    QVERIFY(payout("yesterday", "u1", "S1", dayStart.addSecs(-60)));
    QVERIFY(payout("morning", "u1", "S1", dayStart.addSecs(9 * 3600)));
    QVERIFY(payout("dawn", "u1", "S1", dayStart.addSecs(60)));
    QVERIFY(payout("tomorrow", "u1", "S1", dayStart.addDays(1)));
    // Each of the last three payouts differs from staff u1, store S1 and the test day in a single
    // way, so each result shows which filter left a document out.
    QVERIFY(payout("other-staff", "u2", "S1", dayStart.addSecs(3600)));
    QVERIFY(payout("other-store", "u1", "S2", dayStart.addSecs(7200)));
    QVERIFY(payout("last-week", "u1", "S1", dayStart.addDays(-8)));
    // Two items belong to store S1 and payout dawn. i3 has payout dawn but store S2, and i4 has
    // store S1 but payout morning, so only i1 and i2 match both fields.
    for (const auto& [id, store, payoutId] : {std::tuple{"i1", "S1", "dawn"}, std::tuple{"i2", "S1", "dawn"},
                                              std::tuple{"i3", "S2", "dawn"}, std::tuple{"i4", "S1", "morning"}})
        QVERIFY(admin.writeDocument(kProject, QStringLiteral("payout_items/") + id,
                                    {{"storeId", text(store)}, {"payoutId", text(payoutId)}}));

    // Runs a query and waits for it through awaitResult. A missing or failed answer is logged and
    // becomes the single id "<failed>", so the comparison fails on a value that can be read.
    const auto run = [&](const firebase::Query& query) {
        const auto result = awaitResult<firebase::QuerySnapshot>(
            [&](QObject* context, firebase::Callback<firebase::QuerySnapshot> done) {
                firebase.firestore.runQuery(query, context, std::move(done));
            });
        if (!result || !result->ok()) {
            qWarning() << "query failed:" << (result ? describe(*result) : QByteArray("no answer"));
            return QStringList{QStringLiteral("<failed>")};
        }
        QStringList ids = idsOf(result->value());
        return ids;
    };
    // Used for queries whose order the test does not fix: sorting lets the comparison ignore
    // order.
    const auto sorted = [](QStringList ids) {
        ids.sort();
        return ids;
    };

    // Two payouts of one staff member today: only the first of them, in creation order.
    QCOMPARE(run(staffPayoutOfDay("u1", dayStart)), QStringList{"dawn"});
    // A staff member with no payouts gives an empty result, not a failure.
    QCOMPARE(run(staffPayoutOfDay("u3", dayStart)), QStringList{});
    // Seven days back includes all of u1's payouts in both stores from yesterday on, newest first:
    // tomorrow (+24h), morning (+9h), other-store (+2h), dawn (+1min), yesterday (-1min).
    // last-week, at eight days back, falls outside, and other-staff belongs to u2.
    QCOMPARE(run(staffPayoutsSince("u1", dayStart.addDays(-7))),
             (QStringList{"tomorrow", "morning", "other-store", "dawn", "yesterday"}));
    // All six S1 payouts, from any day and any staff member. Only other-store is left out.
    QCOMPARE(sorted(run(storePayouts("S1"))),
             (QStringList{"dawn", "last-week", "morning", "other-staff", "tomorrow", "yesterday"}));
    // S1 from the start of the day, newest first: tomorrow, morning, other-staff, dawn. yesterday
    // and last-week fall before the start.
    QCOMPARE(run(storePayoutsSince("S1", dayStart)), (QStringList{"tomorrow", "morning", "other-staff", "dawn"}));
    // Both store and payout id must match: i3 (other store) and i4 (other payout) are left out.
    QCOMPARE(sorted(run(payoutItemsOf("S1", "dawn"))), (QStringList{"i1", "i2"}));
}

// A guiless main gives an event loop without a GUI application, which the asynchronous emulator
// calls need.
QTEST_GUILESS_MAIN(PayoutRecordsTest)
#include "payout_records_test.moc"
