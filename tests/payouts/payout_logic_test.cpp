// Today's transactions and the manager console, worked out from records and replies: the sums by
// product, the request body, what a reply leads to, how the payout CSV is saved, and the
// console's figures and device states.

#include "backend_actions.h"
#include "checked_tokens_sheet.h"
#include "manager_console_figures.h"
#include "naira_format.h"
#include "payout_reply.h"
#include "payout_rows.h"
#include "safe_file.h"
#include "staff_payouts_sheet.h"

#include <firebase/firestore_values.h>

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QTest>

using firebase::DocumentSnapshot;
using nlohmann::ordered_json;

namespace {

// A purchase record as the Firestore client hands it on; whole numbers are qint64, as Firestore
// types them.
DocumentSnapshot document(const QString& id, const QVariantMap& fields)
{
    // Each field is encoded into Firestore's typed value form and wrapped in a full document name
    // ending in the id, so the snapshot has the shape the client hands on.
    QJsonObject typed;
    for (auto field = fields.constBegin(); field != fields.constEnd(); ++field)
        typed.insert(field.key(), firebase::encodeValue(field.value()).value());
    return DocumentSnapshot::fromDocument(
        {{"name", "projects/p/databases/(default)/documents/stores/s/purchases/" + id}, {"fields", typed}});
}

// Name and barcode are left out when blank rather than stored empty, so tests can reach the
// defaults for missing fields.
QVariantMap line(const QString& name, const QVariant& qty, const QVariant& price, const QString& barcode = {})
{
    QVariantMap entry{{"qty", qty}, {"price", price}};
    if (!name.isEmpty())
        entry.insert("name", name);
    if (!barcode.isEmpty())
        entry.insert("barcode", barcode);
    return entry;
}
BackendReply httpReply(int status, const ordered_json& body)
{
    // Serialises the json body to raw bytes and pairs it with the status, the same form fromHttp
    // takes in replyOutcomes.
    return BackendReply::fromHttp(status, QByteArray::fromStdString(body.dump()));
}

} // namespace

// Checks of the payout and console helpers on records and replies built in memory, with no
// network; the file test uses a temporary folder.
class PayoutLogicTest : public QObject {
    Q_OBJECT

private slots:
    void rowsSumEveryOccurrenceAtItsOwnPrice();
    void rowsTakeDefaultsForMissingValues();
    void noPurchasesGiveAnEmptyRequest();
    void requestBodyKeepsTheWireOrder();
    void replyOutcomes_data();
    void replyOutcomes();
    void csvIsSavedAsANewFileNeverOverwriting();
    void csvNameMayNotChooseTheFolder_data();
    void csvNameMayNotChooseTheFolder();
    void amountsAreGrouped_data();
    void amountsAreGrouped();
    void recentLogin_data();
    void recentLogin();
    void deviceStateAndActive_data();
    void deviceStateAndActive();
    void cardDataTakesTheMerchantUserRecordsFields();
    void staffFiguresFailOnATextAmount();
    void storeSalesReadTheAmountsText();
    void todayPayoutStatus();
    void sheetLines();
};

void PayoutLogicTest::rowsSumEveryOccurrenceAtItsOwnPrice()
{
    // Newest first: rice at 120 once, then the older purchase with rice at 100 twice.
    const PayoutSummary summary = summarisePayout(
        {document("newer", {{"netAmount", "300.5"},
                            {"items", QVariantList{line("Rice", 1, 120, "111"), line("Milk", 2, 50, "222")}}}),
         document("older", {{"netAmount", 400},
                            {"items", QVariantList{line("Rice", 2, 100, "999"), line("rice", 1, 10, "333")}}})});
    // Rice keeps the first-seen price and barcode, 120 and 111, from the newer purchase, while qty
    // sums 1 + 2 = 3 and total sums each occurrence at its own price: 1×120 + 2×100 = 320.
    QCOMPARE(summary.rows.size(), 3);
    QCOMPARE(summary.rows[0].name, QStringLiteral("Rice"));
    QCOMPARE(summary.rows[0].qty, 3);
    QCOMPARE(summary.rows[0].unitPrice, 120.0);
    QCOMPARE(summary.rows[0].barcode, QStringLiteral("111"));
    QCOMPARE(summary.rows[0].total, 320.0);
    QCOMPARE(summary.rows[1].name, QStringLiteral("Milk"));
    // Names are compared exactly.
    QCOMPARE(summary.rows[2].name, QStringLiteral("rice"));
    // itemsTotal adds the row totals, 320 + Milk 2×50 + rice 1×10 = 430; netTotal adds the text
    // 300.5 to 400, giving 700.5.
    QCOMPARE(summary.itemsTotal, 430.0);
    QCOMPARE(summary.netTotal, 700.5);
}

void PayoutLogicTest::rowsTakeDefaultsForMissingValues()
{
    // Purchase b has no items, so it adds no row, and its net amount is text that is not a number.
    const PayoutSummary summary =
        summarisePayout({document("a", {{"items", QVariantList{line({}, "3", "25"), line("Oil", 2.5, "x")}}}),
                         document("b", {{"netAmount", "none"}})});
    QCOMPARE(summary.rows.size(), 2);
    // No name: summed under "Item"; no barcode: "code"; quantity as text counts.
    QCOMPARE(summary.rows[0].name, QStringLiteral("Item"));
    QCOMPARE(summary.rows[0].barcode, QStringLiteral("code"));
    QCOMPARE(summary.rows[0].qty, 3);
    // Text qty "3" times text price "25" gives 75.
    QCOMPARE(summary.rows[0].total, 75.0);
    // A quantity of 2.5 is not a whole number: 1; an unreadable price: 0.
    QCOMPARE(summary.rows[1].qty, 1);
    QCOMPARE(summary.rows[1].unitPrice, 0.0);
    // Neither purchase has a readable netAmount: a has none and b has unreadable text, so the sum
    // is 0.
    QCOMPARE(summary.netTotal, 0.0);
}

void PayoutLogicTest::noPurchasesGiveAnEmptyRequest()
{
    const PayoutSummary summary = summarisePayout({});
    const ordered_json body =
        backendActionBody("submitPayout", payoutRequestValues({"s1", "Shop", "u1", "Staff", "Email"}, summary));
    // With no rows the body still carries every key, items as an empty array and both totals as
    // 0.0, with type first and then the fields in request order.
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(R"({"type":"submitPayout","storeId":"s1","storeName":"Shop","staffId":"u1",)"
                            R"("staffName":"Staff","staffEmail":"Email","items":[],"total":0.0,"netAmount":0.0})"));
}

void PayoutLogicTest::requestBodyKeepsTheWireOrder()
{
    PayoutSummary summary;
    summary.rows = {{"Milk", 3, 1200, "615", 3600}};
    summary.itemsTotal = 3600;
    summary.netTotal = 3400.5;
    const ordered_json body =
        backendActionBody("submitPayout", payoutRequestValues({"s1", "Shop", "u1", "Chidi", "c@x"}, summary));
    // The row's total is not sent; the quantity is a whole number, the price a real.
    QCOMPARE(QString::fromStdString(body["items"].dump()),
             QStringLiteral(R"([{"name":"Milk","qty":3,"unitPrice":1200.0,"barcode":"615"}])"));
    // total and netAmount come from the summary as given, not recomputed from the rows.
    QCOMPARE(body["total"].get<double>(), 3600.0);
    QCOMPARE(body["netAmount"].get<double>(), 3400.5);
}

void PayoutLogicTest::replyOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kind"); // empty: a CSV to save
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message"); // or the CSV's file name
    QTest::addColumn<bool>("messageIsPrefix");

    QTest::newRow("csv with its name") << 200
                                       << QByteArray(R"({"success":true,"csvContent":"a,b\n","csvFileName":"p.csv"})")
                                       << ""
                                       << ""
                                       << "p.csv" << false;
    QTest::newRow("csv without a name") << 200 << QByteArray(R"({"success":true,"csvContent":"a"})") << ""
                                        << ""
                                        << "payout_1700000000123.csv" << false;
    QTest::newRow("no csv") << 200 << QByteArray(R"({"success":true})") << "Warning"
                            << "Payout Submitted"
                            << "Payout sent successfully, but no CSV available." << false;
    // An empty csvContent counts as no CSV.
    QTest::newRow("empty csv") << 200 << QByteArray(R"({"success":true,"csvContent":""})") << "Warning"
                               << "Payout Submitted"
                               << "Payout sent successfully, but no CSV available." << false;
    QTest::newRow("refused with error") << 400 << QByteArray(R"({"success":false,"error":"Store not found"})")
                                        << "Error"
                                        << "Failed"
                                        << "Store not found" << false;
    // Only status 200 counts: 201 with success true still fails with the generic message.
    QTest::newRow("success but not 200") << 201 << QByteArray(R"({"success":true,"csvContent":"a"})") << "Error"
                                         << "Failed"
                                         << "Something went wrong" << false;
    QTest::newRow("refused without error") << 500 << QByteArray(R"({"success":false})") << "Error"
                                           << "Failed"
                                           << "Something went wrong" << false;
    // A body that is not JSON, or JSON that is not an object, gives an Error dialog whose message
    // starts with FormatException; a csvContent or error field of the wrong type gives one
    // starting with TypeError.
    QTest::newRow("not json") << 502 << QByteArray("<html>Bad gateway</html>") << "Error"
                              << "Error"
                              << "FormatException" << true;
    QTest::newRow("not an object") << 200 << QByteArray("[1]") << "Error"
                                   << "Error"
                                   << "FormatException" << true;
    QTest::newRow("content of another type") << 200 << QByteArray(R"({"success":true,"csvContent":5})") << "Error"
                                             << "Error"
                                             << "TypeError" << true;
    QTest::newRow("error of another type") << 400 << QByteArray(R"({"success":false,"error":{"code":1}})") << "Error"
                                           << "Error"
                                           << "TypeError" << true;
}

void PayoutLogicTest::replyOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, messageIsPrefix);
    // The outcome is a variant holding either a PayoutCsv to save or a PayoutDialog to show; the
    // number is the one the fallback file name is built from.
    const auto outcome = payoutOutcome(BackendReply::fromHttp(status, body), 1700000000123);
    if (kind.isEmpty()) {
        QVERIFY(std::holds_alternative<PayoutCsv>(outcome));
        QCOMPARE(std::get<PayoutCsv>(outcome).fileName, message);
        return;
    }
    QVERIFY(std::holds_alternative<PayoutDialog>(outcome));
    const auto& dialog = std::get<PayoutDialog>(outcome);
    // The kind is compared by its enum key name, so the data rows can name Warning or Error as
    // text.
    QCOMPARE(QMetaEnum::fromType<Notice::Kind>().valueToKey(dialog.kind), kind);
    QCOMPARE(dialog.title, title);
    if (messageIsPrefix)
        QVERIFY2(dialog.message.startsWith(message), qPrintable(dialog.message));
    else
        QCOMPARE(dialog.message, message);
}

void PayoutLogicTest::csvIsSavedAsANewFileNeverOverwriting()
{
    QTemporaryDir downloads;
    const QString folder = downloads.filePath("Downloads");
    const QByteArray first("S/N,Product\n1,Milk ₦\n");
    // The Downloads subfolder does not exist yet inside the temporary directory, so the save has
    // to create it.
    const SavedFile saved = saveAsNewFile(folder, "payout.csv", first);
    QVERIFY(!saved.error);
    QCOMPARE(saved.path, QDir(folder).filePath("payout.csv"));
    const SavedFile again = saveAsNewFile(folder, "payout.csv", "second");
    QVERIFY(!again.error);
    // A second save under the same name gets " (2)" before the extension instead of replacing the
    // first file.
    QCOMPARE(again.path, QDir(folder).filePath("payout (2).csv"));
    QFile kept(saved.path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The first file's bytes, including the multi-byte naira sign, stay exactly as written.
    QCOMPARE(kept.readAll(), first);
    // Only the two files: no temporary file stays behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void PayoutLogicTest::csvNameMayNotChooseTheFolder_data()
{
    QTest::addColumn<QString>("name");
    // Each name below either leaves the folder, names a device, is empty or too long, or holds a
    // character or ending that Windows file names refuse.
    QTest::newRow("parent step") << "../payout.csv";
    QTest::newRow("absolute") << "/tmp/payout.csv";
    QTest::newRow("backslash") << "..\\payout.csv";
    QTest::newRow("drive") << "C:payout.csv";
    QTest::newRow("device") << "CON.csv";
    // A device name stays refused even when blanks stand before the extension.
    QTest::newRow("device before blanks") << "nul .csv";
    QTest::newRow("empty") << "";
    QTest::newRow("too long") << QString(296, u'p') + ".csv";
    // 121 naira signs are only 125 characters with the extension, but each takes three bytes in
    // UTF-8, 367 bytes in all, so the check must count encoded bytes.
    QTest::newRow("too long in UTF-8") << QString(121, QChar(0x20A6)) + ".csv";
    QTest::newRow("control character") << "pay\nout.csv";
    QTest::newRow("delete character") << "pay\x7fout.csv";
    for (const char* refused : {"<", ">", "\"", "|", "?", "*"})
        QTest::newRow(qPrintable(QStringLiteral("refused %1").arg(refused)))
            << QStringLiteral("pay%1out.csv").arg(refused);
    QTest::newRow("trailing dot") << "payout.csv.";
    QTest::newRow("trailing blank") << "payout.csv ";
}

void PayoutLogicTest::csvNameMayNotChooseTheFolder()
{
    QFETCH(QString, name);
    QTemporaryDir downloads;
    // The name must be refused with an error, not adjusted into a usable one.
    QVERIFY(saveAsNewFile(downloads.path(), name, "x").error);
    // A reply with such a name is saved under the name for a missing one, in the same folder.
    ordered_json reply{{"success", true}, {"csvContent", "x"}, {"csvFileName", name.toStdString()}};
    const auto outcome = payoutOutcome(httpReply(200, reply), 42);
    QCOMPARE(std::get<PayoutCsv>(outcome).fileName, QStringLiteral("payout_42.csv"));
}

void PayoutLogicTest::amountsAreGrouped_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << 1234567.5 << 2 << "1,234,567.50";
    QTest::newRow("zero") << 0.0 << 2 << "0.00";
    // With zero decimals 1999.6 rounds up to 2,000, and the grouping follows the rounding.
    QTest::newRow("whole naira") << 1999.6 << 0 << "2,000";
    // A tiny negative rounds to zero and shows no minus sign.
    QTest::newRow("tiny negative") << -0.001 << 2 << "0.00";
}

void PayoutLogicTest::amountsAreGrouped()
{
    QFETCH(double, amount);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(groupedAmount(amount, decimals), text);
}

void PayoutLogicTest::recentLogin_data()
{
    QTest::addColumn<QVariant>("lastLoginAt");
    QTest::addColumn<bool>("recent");
    // A fixed now keeps the boundary exact: 599 seconds before it is recent and 600 is not.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    QTest::newRow("3 minutes") << QVariant(now.addSecs(-180)) << true;
    QTest::newRow("9:59") << QVariant(now.addSecs(-599)) << true;
    QTest::newRow("10:00") << QVariant(now.addSecs(-600)) << false;
    // A login stamped in the future still counts as recent.
    QTest::newRow("future") << QVariant(now.addSecs(3600)) << true;
    QTest::newRow("missing") << QVariant() << false;
    // Only a date-time value is read; the same moment written as text is not recent.
    QTest::newRow("text") << QVariant(QStringLiteral("2026-12-14T12:00:00Z")) << false;
}

void PayoutLogicTest::recentLogin()
{
    QFETCH(QVariant, lastLoginAt);
    QFETCH(bool, recent);
    QCOMPARE(isRecentLogin(lastLoginAt, QDateTime(QDate(2026, 12, 14), QTime(12, 0))), recent);
}

void PayoutLogicTest::deviceStateAndActive_data()
{
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("active");
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    QTest::newRow("locked, recent") << QVariantMap{{"deviceLocked", true}, {"lastLoginAt", now.addSecs(-180)}}
                                    << "LOCKED" << false;
    QTest::newRow("online") << QVariantMap{{"deviceLocked", false}, {"lastLoginAt", now.addSecs(-599)}} << "ONLINE"
                            << true;
    // No deviceLocked field and a login exactly 600 seconds old give OFFLINE.
    QTest::newRow("offline") << QVariantMap{{"lastLoginAt", now.addSecs(-600)}} << "OFFLINE" << false;
    QTest::newRow("never signed in") << QVariantMap{} << "OFFLINE" << false;
    // Only the boolean true locks.
    QTest::newRow("locked as text") << QVariantMap{{"deviceLocked", "true"}, {"lastLoginAt", now}} << "ONLINE" << true;
}

void PayoutLogicTest::deviceStateAndActive()
{
    QFETCH(QVariantMap, record);
    QFETCH(QString, state);
    QFETCH(bool, active);
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    QCOMPARE(deviceStateOf(record, now), state);
    QCOMPARE(countsAsActive(record, now), active);
    // Without a merchant user record nobody is active.
    QVERIFY(!countsAsActive(std::nullopt, now));
}

void PayoutLogicTest::cardDataTakesTheMerchantUserRecordsFields()
{
    const QVariantMap staff{{"uid", "u1"}, {"name", "Chidi"}, {"email", "c@x"}, {"role", "staff"}};
    // Without a merchant user record, or with one that has no name, the staff document's name
    // stays.
    QCOMPARE(mergedCardData(staff, std::nullopt).value("name").toString(), QStringLiteral("Chidi"));
    QCOMPARE(mergedCardData(staff, QVariantMap{{"uid", "u1"}, {"deviceLocked", false}}).value("name").toString(),
             QStringLiteral("Chidi"));
    // Fields the merchant user record has win over the staff document's, and fields it lacks, such
    // as role, are kept.
    const QVariantMap merged = mergedCardData(staff, QVariantMap{{"name", "TILL-1 (Windows)"}, {"email", "new@x"}});
    QCOMPARE(merged.value("name").toString(), QStringLiteral("TILL-1 (Windows)"));
    QCOMPARE(merged.value("email").toString(), QStringLiteral("new@x"));
    QCOMPARE(merged.value("role").toString(), QStringLiteral("staff"));
}

void PayoutLogicTest::staffFiguresFailOnATextAmount()
{
    const auto figures =
        staffFiguresOf({document("a", {{"amount", 150}}), document("b", {{"amount", 1200}}), document("c", {})});
    // A document without an amount still counts toward the count of 3 but adds no sales: 150 adds
    // 0 and 1200 adds 1000.
    QCOMPARE(std::get<StaffFigures>(figures).count, 3);
    QCOMPARE(std::get<StaffFigures>(figures).sales, 1000.0);
    const auto failed = staffFiguresOf({document("a", {{"amount", 1200}}), document("t", {{"amount", "1200"}})});
    // One text amount turns the whole result into error text instead of figures.
    QVERIFY(std::holds_alternative<QString>(failed));
    QVERIFY(std::get<QString>(failed).contains("t"));
}

void PayoutLogicTest::storeSalesReadTheAmountsText()
{
    // Store sales read text amounts: 0 + 1000 + 1000.5 for "1200.5", while "abc" adds nothing,
    // giving 2000.5.
    QCOMPARE(storeSalesOf({document("a", {{"amount", 150}}), document("b", {{"amount", 1200}}),
                           document("t", {{"amount", "1200.5"}}), document("x", {{"amount", "abc"}})}),
             2000.5);
}

void PayoutLogicTest::todayPayoutStatus()
{
    // With no payout record the status is not submitted, with a zero amount and no bank details.
    const TodayPayoutStatus none = todayPayoutStatusOf(std::nullopt);
    QVERIFY(!none.submitted);
    QCOMPARE(none.status, QStringLiteral("not_submitted"));
    QCOMPARE(none.amount, 0.0);
    QVERIFY(!none.bankDetails);
    PayoutRecord payout;
    payout.total = 4400;
    payout.bankDetails = PayoutBankDetails{"Bank", "0123", "Shop"};
    // A record with no status set reads as pending.
    const TodayPayoutStatus submitted = todayPayoutStatusOf(payout);
    QVERIFY(submitted.submitted);
    QCOMPARE(submitted.status, QStringLiteral("pending"));
    QCOMPARE(submitted.amount, 4400.0);
    QCOMPARE(submitted.bankDetails->accountNumber, QStringLiteral("0123"));
}

void PayoutLogicTest::sheetLines()
{
    // The non-map entry 7 is skipped, a missing name prints as -, and qty keeps its decimals.
    QCOMPARE(checkedItemLines(QVariantList{QVariantMap{{"name", "Milk"}, {"qty", 2}}, QVariantMap{{"qty", 1.5}}, 7}),
             (QStringList{"• Milk x2", "• - x1.5"}));
    QCOMPARE(checkedAtText(QVariant()), QStringLiteral("No date"));
    // A date prints as day, short month and year, then a 12-hour time with AM or PM; no value
    // prints "No date".
    QCOMPARE(checkedAtText(QDateTime(QDate(2026, 12, 4), QTime(15, 7))), QStringLiteral("04 Dec 2026 • 03:07 PM"));

    PayoutRecord payout;
    payout.status = "paid";
    payout.total = 5400;
    // Item fields are optional text, and each missing one prints as -.
    payout.items = {{"Eggs", "1", "4800"}, {std::nullopt, std::nullopt, std::nullopt}};
    const QVariantMap card = staffPayoutCard(payout);
    // The payout sets no date, so dateText is -.
    QCOMPARE(card.value("dateText").toString(), QStringLiteral("-"));
    QCOMPARE(card.value("statusText").toString(), QStringLiteral("PAID"));
    QVERIFY(card.value("paid").toBool());
    // The amount is grouped with no decimals behind the naira sign.
    QCOMPARE(card.value("amountText").toString(), QStringLiteral("Amount: ₦5,400"));
    QVERIFY(!card.value("hasBankDetails").toBool());
    // Item lines show the price text as stored, without grouping.
    QCOMPARE(card.value("lines").toStringList(), (QStringList{"• Eggs x1 (₦4800)", "• - x- (₦-)"}));
}

QTEST_GUILESS_MAIN(PayoutLogicTest)
#include "payout_logic_test.moc"
