// The purchase under verification: built from the backend's purchase view, matched against
// codes, counted, and updated by each item reply; the queue of item codes; the code field's
// burst detection.

#include "code_burst.h"
#include "item_codes.h"
#include "item_scan_queue.h"
#include "item_validation_result.h"
#include "pending_purchase.h"

#include <QTest>

using nlohmann::ordered_json;

// Lets BackendReply be a QTest data column for itemReplies.
Q_DECLARE_METATYPE(BackendReply)

namespace {

ordered_json json(const char* text)
{
    return ordered_json::parse(text);
}

QString dump(const ordered_json& value)
{
    return QString::fromStdString(value.dump());
}

BackendReply reply(int status, const char* body)
{
    return BackendReply::fromHttp(status, QByteArray(body));
}

} // namespace

class PurchaseVerificationTest : public QObject {
    Q_OBJECT

private slots:
    void normalizedCodes_data();
    void normalizedCodes();
    void pendingPurchase_data();
    void pendingPurchase();
    void pendingPurchaseRefusesNonObjectItems();
    void wholeNumbers_data();
    void wholeNumbers();
    void sessionId_data();
    void sessionId();
    void identifiers_data();
    void identifiers();
    void matching_data();
    void matching();
    void progress_data();
    void progress();
    void countsReplaceTheItemsCounts();
    void itemReplies_data();
    void itemReplies();
    void queueStartsTenInScanOrder();
    void queueResetForgetsRunningRequests();
    void codeBurst_data();
    void codeBurst();
};

// normalizeCode removes every blank, including tabs and line feeds, and upper-cases the rest.
// nameKey trims, lower-cases and folds each run of blanks into one space. For example, "  ab
// 12\tcd\n" gives "AB12CD" and "ab 12 cd".
void PurchaseVerificationTest::normalizedCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "k7m2q9x4ta"
                           << "K7M2Q9X4TA"
                           << "k7m2q9x4ta";
    QTest::newRow("blanks everywhere") << "  ab 12\tcd\n"
                                       << "AB12CD"
                                       << "ab 12 cd";
    QTest::newRow("runs of blanks") << "Milk   Tea"
                                    << "MILKTEA"
                                    << "milk tea";
    QTest::newRow("only blanks") << " \t "
                                 << ""
                                 << "";
}

void PurchaseVerificationTest::normalizedCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(normalizeCode(text), code);
    QCOMPARE(nameKey(text), name);
}

void PurchaseVerificationTest::pendingPurchase_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("pending"); // "none" when the view yields none

    // A view yields no purchase when its items are missing, are not a list, or are empty. None of
    // these counts as an error.
    QTest::newRow("items missing") << R"({"token":"T"})"
                                   << "none";
    QTest::newRow("items not a list") << R"({"items":{"name":"x"}})"
                                      << "none";
    QTest::newRow("items empty") << R"({"items":[]})"
                                 << "none";
    // Each item gains _requiredQty taken from qty, _scannedQty 0 and _verified false. Any other
    // keys are kept. With an amount present, total is replaced by the amount: 9 becomes 1500.
    QTest::newRow("full view keeps everything else")
        << R"({"reference":"R1","items":[{"name":"Milk","qty":2}],"amount":1500,"total":9,"token":"TOK","verificationSessionId":"S1","paidBy":"card"})"
        << R"({"reference":"R1","items":[{"name":"Milk","qty":2,"_requiredQty":2,"_scannedQty":0,"_verified":false}],"amount":1500,"total":1500,"token":"TOK","verificationSessionId":"S1","paidBy":"card"})";
    // Without an amount, total stays 900. The text qty "3" is read as 3. A missing reference
    // becomes "" and a missing token becomes the token passed in ("ABC"). A numeric session id is
    // kept as a number.
    QTest::newRow("no amount takes total")
        << R"({"items":[{"qty":"3"}],"total":900,"verificationSessionId":7})"
        << R"({"items":[{"qty":"3","_requiredQty":3,"_scannedQty":0,"_verified":false}],"total":900,"verificationSessionId":7,"reference":"","token":"ABC"})";
    // With a null amount, total keeps its text "900". A missing session id is added as null, and
    // an item with no qty is required once.
    QTest::newRow("null amount takes total as text")
        << R"({"items":[{}],"amount":null,"total":"900"})"
        << R"({"items":[{"_requiredQty":1,"_scannedQty":0,"_verified":false}],"amount":null,"total":"900","reference":"","token":"ABC","verificationSessionId":null})";
    // With neither an amount nor a total, total is 0. Whole quantities are kept even when 0 or
    // negative, while 2.0, "two" and null are not whole numbers and fall back to 1.
    QTest::newRow("neither gives 0")
        << R"({"items":[{"qty":0},{"qty":-2},{"qty":2.0},{"qty":"two"},{"qty":null}]})"
        << R"({"items":[{"qty":0,"_requiredQty":0,"_scannedQty":0,"_verified":false},{"qty":-2,"_requiredQty":-2,"_scannedQty":0,"_verified":false},{"qty":2.0,"_requiredQty":1,"_scannedQty":0,"_verified":false},{"qty":"two","_requiredQty":1,"_scannedQty":0,"_verified":false},{"qty":null,"_requiredQty":1,"_scannedQty":0,"_verified":false}],"total":0,"reference":"","token":"ABC","verificationSessionId":null})";
    QTest::newRow("null reference and token are replaced")
        << R"({"items":[{"qty":1}],"reference":null,"token":null,"verificationSessionId":"S"})"
        << R"({"items":[{"qty":1,"_requiredQty":1,"_scannedQty":0,"_verified":false}],"reference":"","token":"ABC","verificationSessionId":"S","total":0})";
}

// The result has three outcomes: not ok() is an error, ok() with no value is "no purchase", and
// otherwise the built purchase.
void PurchaseVerificationTest::pendingPurchase()
{
    QFETCH(QString, view);
    QFETCH(QString, pending);
    const auto built = pendingPurchaseFrom(json(view.toUtf8().constData()), QStringLiteral("ABC"));
    QVERIFY(built.ok());
    if (pending == "none") {
        QVERIFY(!built.value());
        return;
    }
    QVERIFY(built.value());
    // Compared as objects: the keys the counter adds may come in any order.
    QCOMPARE(dump(nlohmann::json(*built.value())), dump(nlohmann::json::parse(pending.toStdString())));
}

void PurchaseVerificationTest::pendingPurchaseRefusesNonObjectItems()
{
    // One item that is not an object fails the whole build with an error, rather than just leaving
    // that item out.
    const auto built = pendingPurchaseFrom(json(R"({"items":[{"qty":1},42]})"), "ABC");
    QVERIFY(!built.ok());
    QCOMPARE(built.error().message, QStringLiteral("a purchase item is not an object"));
}

void PurchaseVerificationTest::wholeNumbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("read");
    QTest::newRow("integer") << "3" << QVariant(3LL);
    QTest::newRow("text") << R"("3")" << QVariant(3LL);
    QTest::newRow("real") << "3.0" << QVariant();
    QTest::newRow("real text") << R"("3.5")" << QVariant();
    QTest::newRow("null") << "null" << QVariant();
    QTest::newRow("boolean") << "true" << QVariant();
    // This is the largest unsigned 64-bit value, which lies beyond qint64 and so gives no number.
    QTest::newRow("beyond 64 bits") << "18446744073709551615" << QVariant();
}

void PurchaseVerificationTest::wholeNumbers()
{
    QFETCH(QString, value);
    QFETCH(QVariant, read);
    const auto number = wholeNumber(json(value.toUtf8().constData()));
    QCOMPARE(number.has_value(), read.isValid());
    if (number)
        QCOMPARE(*number, read.toLongLong());
}

// A number session id comes back as its text. A blank text counts as none, the same as a missing
// or null id.
void PurchaseVerificationTest::sessionId_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("id"); // "none" for none
    QTest::newRow("text") << R"({"verificationSessionId":"S1"})"
                          << "S1";
    QTest::newRow("number") << R"({"verificationSessionId":42})"
                            << "42";
    QTest::newRow("missing") << R"({})"
                             << "none";
    QTest::newRow("null") << R"({"verificationSessionId":null})"
                          << "none";
    QTest::newRow("blank") << R"({"verificationSessionId":"  "})"
                           << "none";
}

void PurchaseVerificationTest::sessionId()
{
    QFETCH(QString, pending);
    QFETCH(QString, id);
    QCOMPARE(verificationSessionId(json(pending.toUtf8().constData())).value_or("none"), id);
}

void PurchaseVerificationTest::identifiers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("identifiers");
    // The barcode and sku normalize to the same "0123456", which is listed once. Name keys always
    // come after the codes.
    QTest::newRow("codes once, then the name key")
        << R"({"barcode":"  0123 456 ","sku":"0123456","name":" Milk  Tin "})" << QStringList{"0123456", "milk tin"};
    // The order is barcode, barCode, sku, SKU, productId, productID, productCode, code, id, and
    // then the name keys of name and productName.
    QTest::newRow("every key in order")
        << R"({"id":"i","code":"c","productCode":"pc","productID":"pid2","productId":"pid","SKU":"S2","sku":"s1","barCode":"bc","barcode":"b","productName":"Pn","name":"N"})"
        << QStringList{"B", "BC", "S1", "S2", "PID", "PID2", "PC", "C", "I", "n", "pn"};
    // A number goes through its JSON text, so 2.0 stays "2.0" rather than becoming "2".
    QTest::newRow("numbers through their text")
        << R"({"barcode":6151234500010,"id":2.0})" << QStringList{"6151234500010", "2.0"};
    QTest::newRow("null and empty values are left out") << R"({"barcode":null,"sku":"","name":null})" << QStringList{};
}

void PurchaseVerificationTest::identifiers()
{
    QFETCH(QString, item);
    QFETCH(QStringList, identifiers);
    QCOMPARE(itemIdentifiers(json(item.toUtf8().constData())), identifiers);
}

void PurchaseVerificationTest::matching_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index"); // -1 for none

    QTest::newRow("barcode") << "6151234500027" << 1;
    QTest::newRow("lower case sku") << "oil-1l" << 1;
    // The index counts every element of the list, including the string at 2, so Milk is at 3. Its
    // name key "milk" matches the code "MILK".
    QTest::newRow("one-word name, past an element that is no item") << "MILK" << 3;
    // The name key "vegetable oil" keeps its blank, which a normalized code can never hold.
    QTest::newRow("name with a blank never matches by name") << "VEGETABLEOIL" << -1;
    // "SHARED" matches item 0's code and item 1's id. The lower index is returned.
    QTest::newRow("first of two matches wins") << "SHARED" << 0;
    QTest::newRow("unknown") << "999" << -1;
    QTest::newRow("empty") << "" << -1;
}

void PurchaseVerificationTest::matching()
{
    QFETCH(QString, code);
    QFETCH(int, index);
    const ordered_json items = json(R"([
        {"name":"Rice","barcode":"6151234500010","code":"shared"},
        {"name":"Vegetable Oil","barcode":"6151234500027","sku":"OIL-1L","id":"shared"},
        "not an item",
        {"name":"Milk","productId":"prod-milk"}
    ])");
    QCOMPARE(findMatchingItem(items, normalizeCode(code)).value_or(-1), index);
    // When the items value is not a list, nothing matches at all.
    QVERIFY(!findMatchingItem(json(R"({"name":"Milk"})"), "MILK"));
}

void PurchaseVerificationTest::progress_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("dialog"); // scanned/required, then each row's scanned/required
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("allVerified");

    QTest::newRow("fresh") << R"([{"name":"A","_requiredQty":2,"_scannedQty":0},{"_requiredQty":1,"_scannedQty":0}])"
                           << "0/3 A:0/2 Item:0/1"
                           << "0/3 A:0/2 Item:0/1" << false;
    QTest::newRow("done") << R"([{"name":"A","_requiredQty":"2","_scannedQty":"2"}])"
                          << "2/2 A:2/2+"
                          << "2/2 A:2/2+" << true;
    // Zero required counts as one in the dialog, which shows 0/1 and not verified. The summary
    // keeps 0/0 and shows that row as verified, since 0 scanned meets 0 required.
    QTest::newRow("zero required counts once; rows differ") << R"([{"name":"Z","_requiredQty":0,"_scannedQty":0}])"
                                                            << "0/1 Z:0/1"
                                                            << "0/1 Z:0/0+" << false;
    // A row counts as verified once scanned reaches required, so 2/1 is verified.
    QTest::newRow("scanned beyond required") << R"([{"name":"A","_requiredQty":1,"_scannedQty":2}])"
                                             << "2/1 A:2/1+"
                                             << "2/1 A:2/1+" << true;
    // The totals are 2/2, yet B is unverified, so allVerified is false: it follows the rows, not
    // the totals.
    QTest::newRow("one item over-scanned, another never scanned")
        << R"([{"name":"A","_requiredQty":1,"_scannedQty":2},{"name":"B","_requiredQty":1,"_scannedQty":0}])"
        << "2/2 A:2/1+ B:0/1"
        << "2/2 A:2/1+ B:0/1" << false;
    QTest::newRow("missing required") << R"([{"name":"M"}])"
                                      << "0/1 M:0/1"
                                      << "0/1 M:0/1" << false;
    // Counts that cannot be read fall back to required 1 and scanned 0, just like missing ones.
    QTest::newRow("unreadable counts") << R"([{"name":"U","_requiredQty":"x","_scannedQty":"y"}])"
                                       << "0/1 U:0/1"
                                       << "0/1 U:0/1" << false;
    QTest::newRow("non-objects left out") << R"([7,{"name":"A","_requiredQty":1,"_scannedQty":1}])"
                                          << "1/1 A:1/1+"
                                          << "1/1 A:1/1+" << true;
    // When items is not a list there are no rows, giving 0/0, and the purchase is not all
    // verified.
    QTest::newRow("items not a list") << R"("none")"
                                      << "0/0"
                                      << "0/0" << false;
}

void PurchaseVerificationTest::progress()
{
    QFETCH(QString, items);
    QFETCH(QString, dialog);
    QFETCH(QString, summary);
    QFETCH(bool, allVerified);

    ordered_json pending = ordered_json::object();
    pending["items"] = json(items.toUtf8().constData());
    // Writes a progress as "scanned/required" followed by one "name:scanned/required" per row,
    // with "+" on verified rows. A row with no name shows as "Item".
    auto describe = [](const VerificationProgress& progress) {
        QStringList parts{QStringLiteral("%1/%2").arg(progress.scanned).arg(progress.required)};
        for (const QVariant& row : progress.rows) {
            const QVariantMap map = row.toMap();
            parts.append(QStringLiteral("%1:%2/%3%4")
                             .arg(map["name"].toString())
                             .arg(map["scanned"].toLongLong())
                             .arg(map["required"].toLongLong())
                             .arg(map["verified"].toBool() ? "+" : ""));
        }
        return parts.join(u' ');
    };
    QCOMPARE(describe(dialogProgress(pending)), dialog);
    QCOMPARE(describe(summaryProgress(pending)), summary);
    QCOMPARE(dialogProgress(pending).allVerified(), allVerified);
}

void PurchaseVerificationTest::countsReplaceTheItemsCounts()
{
    // Only index 0 is an object. Index 1 is the number 5, and index 2 lies past the end.
    ordered_json pending = json(R"({"items":[{"name":"A","_requiredQty":3,"_scannedQty":3,"_verified":true},5]})");
    // The counts are replaced rather than added to, and _verified is worked out again: 2 of 3
    // un-verifies an item that was verified.
    QVERIFY(applyItemCounts(pending, 0, 2, 3));
    QCOMPARE(dump(pending["items"][0]),
             QStringLiteral(R"({"name":"A","_requiredQty":3,"_scannedQty":2,"_verified":false})"));
    QVERIFY(applyItemCounts(pending, 0, 4, 3));
    QCOMPARE(dump(pending["items"][0]),
             QStringLiteral(R"({"name":"A","_requiredQty":3,"_scannedQty":4,"_verified":true})"));
    // The call fails on an element that is not an object, on an index past the end, and on a
    // negative index.
    QVERIFY(!applyItemCounts(pending, 1, 1, 1));
    QVERIFY(!applyItemCounts(pending, 2, 1, 1));
    QVERIFY(!applyItemCounts(pending, -1, 1, 1));
}

void PurchaseVerificationTest::itemReplies_data()
{
    QTest::addColumn<BackendReply>("reply");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("dialog"); // title|message|itemName|quantity/required, or "" for none
    QTest::addColumn<QString>("counts"); // accepted: index scanned/required all

    using K = ItemValidationResult::Kind;
    // Every Failed row expects this dialog, which has no item name and no quantities.
    const QString failure =
        "VALIDATION ERROR|Unable to verify this item with the server.\n\nPlease try scanning it again.|-|-";
    // MILK matches the name of item 1. The status names the item from the reply's itemName.
    QTest::newRow("accepted")
        << reply(
               200,
               R"({"success":true,"verified":true,"data":{"itemName":"Milk","scannedQty":2,"requiredQty":3,"allItemsVerified":false}})")
        << "MILK" << int(K::Accepted) << "✅ Milk verified"
        << ""
        << "1 2/3 no";
    // Text counts are read as numbers. The barcode matches item 0, and allItemsVerified gives the
    // "all items" status.
    QTest::newRow("accepted, counts as text, all verified")
        << reply(
               200,
               R"({"success":true,"verified":true,"data":{"itemName":"Rice","scannedQty":"1","requiredQty":"1","allItemsVerified":true}})")
        << "6151234500010" << int(K::Accepted) << "✅ All items verified"
        << ""
        << "0 1/1 all";
    // No item matches "999", so the index is "-". Without data the counts fall back to 0/1.
    QTest::newRow("accepted without data")
        << reply(200, R"({"success":true,"verified":true})") << "999" << int(K::Accepted) << "✅ Item verified"
        << ""
        << "- 0/1 no";
    // Only the boolean true counts as allItemsVerified; the text "true" does not.
    QTest::newRow("allItemsVerified must be the boolean")
        << reply(200, R"({"success":true,"verified":true,"data":{"allItemsVerified":"true"}})") << "999"
        << int(K::Accepted) << "✅ Item verified"
        << ""
        << "- 0/1 no";
    QTest::newRow("refused, no match")
        << reply(200, R"({"success":false,"verified":false,"message":"Item is not part of this purchase"})") << "999"
        << int(K::Refused) << "Item is not part of this purchase"
        << "NOT VERIFIED|Item is not part of this purchase|-|-"
        << "";
    // When the code matches an item, the title reads "<name> ALREADY VERIFIED" and shows the
    // quantities, and the text "3" is read as a number.
    QTest::newRow("refused, matched, with counts")
        << reply(
               200,
               R"({"success":false,"verified":false,"message":"Item already fully verified","data":{"itemName":"Milk","scannedQty":3,"requiredQty":"3"}})")
        << "MILK" << int(K::Refused) << "Item already fully verified"
        << "Milk ALREADY VERIFIED|Item already fully verified|Milk|3/3"
        << "";
    // A reply of success true with verified false is still refused. With no itemName, the title
    // falls back to "Item" and the message falls back to a default text.
    QTest::newRow("refused, matched, no message nor name")
        << reply(200, R"({"success":true,"verified":false})") << "MILK" << int(K::Refused)
        << "❌ Item could not be verified"
        << "Item ALREADY VERIFIED|This item could not be verified.|-|-"
        << "";
    // When only one count is known, the dialog shows "-" in place of the other.
    QTest::newRow("refused, one count only") << reply(200, R"({"success":false,"data":{"scannedQty":1}})") << "999"
                                             << int(K::Refused) << "❌ Item could not be verified"
                                             << "NOT VERIFIED|This item could not be verified.|-|1/-"
                                             << "";
    // A message that is not a text makes the whole reply Failed rather than Refused.
    QTest::newRow("refused, message not a text") << reply(200, R"({"success":false,"message":5})") << "999"
                                                 << int(K::Failed) << "❌ Unable to verify item" << failure << "";
    // A 500 status fails the reply whatever its body says.
    QTest::newRow("status 500") << reply(500, R"({"success":true,"verified":true})") << "999" << int(K::Failed)
                                << "❌ Unable to verify item" << failure << "";
    QTest::newRow("not JSON") << reply(200, "<html>") << "999" << int(K::Failed) << "❌ Unable to verify item" << failure
                              << "";
    QTest::newRow("a JSON list") << reply(200, "[]") << "999" << int(K::Failed) << "❌ Unable to verify item" << failure
                                 << "";
    QTest::newRow("no reply") << BackendReply::fromTransportError("Connection refused") << "999" << int(K::Failed)
                              << "❌ Unable to verify item" << failure << "";
}

void PurchaseVerificationTest::itemReplies()
{
    QFETCH(BackendReply, reply);
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(QString, status);
    QFETCH(QString, dialog);
    QFETCH(QString, counts);

    // Rice matches by barcode at index 0; Milk matches only by name, at index 1.
    const ordered_json items = json(R"([{"name":"Rice","barcode":"6151234500010"},{"name":"Milk"}])");
    const ItemValidationResult result = readItemValidationReply(reply, items, code);
    QCOMPARE(int(result.kind), kind);
    QCOMPARE(result.status, status);
    if (dialog.isEmpty()) {
        QVERIFY(!result.dialog);
    } else {
        QVERIFY(result.dialog);
        auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("-"); };
        const QString shown =
            QStringList{result.dialog->title, result.dialog->message, result.dialog->itemName.value_or("-"),
                        result.dialog->quantity || result.dialog->requiredQuantity
                            ? number(result.dialog->quantity) + "/" + number(result.dialog->requiredQuantity)
                            : QStringLiteral("-")}
                .join(u'|');
        QCOMPARE(shown, dialog);
        QCOMPARE(result.dialog->code, code);
    }
    if (!counts.isEmpty()) {
        const QString read = QStringLiteral("%1 %2/%3 %4")
                                 .arg(result.matchedItem ? QString::number(*result.matchedItem) : QStringLiteral("-"))
                                 .arg(result.scanned)
                                 .arg(result.required)
                                 .arg(result.allItemsVerified ? "all" : "no");
        QCOMPARE(read, counts);
    }
    // Every Failed result also carries an error text.
    if (result.kind == ItemValidationResult::Kind::Failed)
        QVERIFY(!result.error.isEmpty());
}

void PurchaseVerificationTest::queueStartsTenInScanOrder()
{
    QStringList started;
    QList<ItemScanQueue::Finished> running;
    bool accepting = true;
    int finishedCalls = 0;
    // The queue takes a limit of 10, a callable that starts a request and hands it the Finished to
    // call when that request ends, a predicate that allows starts, and a callback run when a
    // request finishes.
    ItemScanQueue queue(
        10,
        [&](const QString& code, ItemScanQueue::Finished finished) {
            started.append(code);
            running.append(std::move(finished));
        },
        [&] { return accepting; }, [&] { ++finishedCalls; });

    for (int i = 1; i <= 25; ++i)
        queue.enqueue(QString::number(i));
    queue.pump();
    QCOMPARE(started.size(), 10);
    QCOMPARE(queue.running(), 10);
    QCOMPARE(started.last(), QStringLiteral("10"));

    // The third request ends first: the eleventh code takes its place.
    running.takeAt(2)();
    QCOMPARE(finishedCalls, 1);
    QCOMPARE(queue.running(), 9);
    queue.pump();
    QCOMPARE(started.size(), 11);
    QCOMPARE(started.last(), QStringLiteral("11"));

    // While the predicate returns false, pump starts nothing, even with a free place.
    accepting = false;
    running.takeFirst()();
    queue.pump();
    QCOMPARE(started.size(), 11);
    accepting = true;
    queue.pump();
    QCOMPARE(started.size(), 12);

    // Each finished request frees one place and each pump fills it, until all 25 codes have
    // started in the order they were queued.
    while (!running.isEmpty()) {
        running.takeFirst()();
        queue.pump();
    }
    QStringList inOrder;
    for (int i = 1; i <= 25; ++i)
        inOrder.append(QString::number(i));
    QCOMPARE(started, inOrder);
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.running(), 0);
}

void PurchaseVerificationTest::queueResetForgetsRunningRequests()
{
    QList<ItemScanQueue::Finished> running;
    int finishedCalls = 0;
    ItemScanQueue queue(
        2, [&](const QString&, ItemScanQueue::Finished finished) { running.append(std::move(finished)); },
        [] { return true; }, [&] { ++finishedCalls; });
    queue.enqueue("A");
    queue.enqueue("B");
    queue.enqueue("C");
    queue.pump();
    // reset drops the queued code C and both running requests.
    queue.reset();
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.running(), 0);
    // A Finished from before the reset changes neither the running count nor the finished count.
    running.takeFirst()();
    QCOMPARE(queue.running(), 0);
    QCOMPARE(finishedCalls, 0);
}

void PurchaseVerificationTest::codeBurst_data()
{
    // Each change is given in milliseconds; the test multiplies by 1000 before handing the time to
    // changed().
    QTest::addColumn<QList<qint64>>("changesMs"); // -1: the field was emptied
    QTest::addColumn<QList<bool>>("timerStarts");

    // changed() returns whether the field's timer starts. A change within 50 ms of the previous
    // one is a burst; the first change, having no previous one, never is.
    QTest::newRow("a scanner: the first character alone starts nothing")
        << QList<qint64>{0, 10, 20, 30} << QList<bool>{false, true, true, true};
    QTest::newRow("exactly 50 ms is a burst") << QList<qint64>{0, 50} << QList<bool>{false, true};
    QTest::newRow("51 ms is typing") << QList<qint64>{0, 51} << QList<bool>{false, false};
    // 200 − 10 is 190 ms, well past 50, so that change is treated as typing.
    QTest::newRow("a pause ends the burst") << QList<qint64>{0, 10, 200} << QList<bool>{false, true, false};
    // Emptying the field forgets the change at 10, so the change at 20 has no previous one and
    // starts nothing. The change at 30, 10 ms later, is a burst again.
    QTest::newRow("emptied field forgets the last change")
        << QList<qint64>{0, 10, -1, 20, 30} << QList<bool>{false, true, false, false, true};
}

void PurchaseVerificationTest::codeBurst()
{
    QFETCH(QList<qint64>, changesMs);
    QFETCH(QList<bool>, timerStarts);
    CodeBurst burst;
    qint64 lastMs = 0;
    for (int i = 0; i < changesMs.size(); ++i) {
        const bool emptied = changesMs[i] < 0;
        // An emptied step keeps the last real time, so changed() is handed the previous change's
        // time for it.
        if (!emptied)
            lastMs = changesMs[i];
        QCOMPARE(burst.changed(emptied, lastMs * 1000), timerStarts[i]);
    }
    // After forget(), the burst is over.
    burst.forget();
    QVERIFY(!burst.inBurst());
}

QTEST_GUILESS_MAIN(PurchaseVerificationTest)
#include "purchase_verification_test.moc"
