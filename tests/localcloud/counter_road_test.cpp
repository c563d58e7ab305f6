// The counter road on the local cloud over data in the Firestore emulator: token validation once per
// verification session, item counting, completion, and the used purchase as the staff dashboard's live
// query finds it.

#include "stack_calls.h"

#include <QTest>

namespace {

const std::string password = "counter-pass-1";
const std::string milkBarcode = "6150000000011";

// A token of ten characters, unique to the run: the run's prefix (eight characters), the kind and a zero.
std::string token(const std::string& prefix, char kind)
{
    return QString::fromStdString(prefix + kind + "0").toUpper().toStdString();
}

} // namespace

// initTestCase seeds one store with three purchases and opens a verification session on the 'C'
// purchase; the validation, counting and completion slots all build on that state. The counting
// rows share m_countingSession, so they depend on QTest running data rows in the order they are
// declared.
class CounterRoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void validation_data();
    void validation();
    void counting_data();
    void counting();
    void completion_data();
    void completion();

private:
    // Each helper posts one action under m_idToken and returns only the reply body, so the HTTP
    // status is never checked; the tests judge every outcome by the body's success and message
    // fields.
    Json validate(const std::string& storeId, const std::string& purchaseToken);
    Json scan(const std::string& session, const std::string& code);
    Json complete(const std::string& session);
    void addPurchase(const std::string& id, const Json& fields);

    StackCalls m_stack;
    std::string m_prefix;
    std::string m_store;
    std::string m_otherStore;
    std::string m_uid;
    std::string m_idToken;
    // Opened once in initTestCase on the 'C' purchase and never completed, which is why
    // validation's 'C' row is refused and why the counting rows all see one running count.
    std::string m_countingSession;
    // Bumped once per completion row, so the rows get purchase ids "sale-0", "sale-1" and so on,
    // with token kinds '0', '1' and so on. Each row therefore starts from a fresh purchase that no
    // earlier row has used up.
    int m_sales = 0;
};

void CounterRoadTest::addPurchase(const std::string& id, const Json& fields)
{
    // On failure, QVERIFY returns from addPurchase only, with the test already marked failed; the
    // caller keeps going.
    QVERIFY(m_stack.putDocument("stores/" + m_store + "/purchases/" + id, fields));
}

void CounterRoadTest::initTestCase()
{
    // Every later call needs the stack's settings, so stopping here gives one clear cause instead
    // of a chain of failures.
    QVERIFY2(m_stack.configured(), "the local stack's environment is not set");
    m_prefix = runPrefix();
    m_store = "road-" + m_prefix;
    m_otherStore = "road-other-" + m_prefix;
    m_uid = "road-staff-" + m_prefix;
    const std::string email = m_uid + "@test.example";
    // The emulator user and its ID token sign every action; the same password string serves both
    // calls.
    QVERIFY(m_stack.createUser(m_uid, email, password));
    m_idToken = m_stack.idToken(email, password);
    QVERIFY(!m_idToken.empty());

    // The merchant user record ties the staff uid to m_store alone; m_otherStore gets no
    // documents, so the "not assigned" row is refused.
    QVERIFY(m_stack.putDocument("merchant_users/" + m_uid, {{"uid", m_uid}, {"role", "staff"}, {"storeId", m_store}}));
    QVERIFY(m_stack.putDocument("stores/" + m_store, {{"name", "Road Test Store"}, {"ownerId", "someone"}}));
    // This staff document is where completion's receipt gets its cashierName.
    QVERIFY(m_stack.putDocument("stores/" + m_store + "/staff/" + m_uid, {{"uid", m_uid}, {"name", "Ada Counter"}}));

    // It has no status field, so validation accepts it; the accepted validation row then checks
    // that these exact fields are echoed back.
    addPurchase("open", {{"token", token(m_prefix, 'O')},
                         {"reference", "REF-OPEN"},
                         {"amount", 2400},
                         {"items", {{{"name", "Milk"}, {"qty", 2}, {"price", 1200}, {"barcode", milkBarcode}}}}});
    // The stored status "used" is what gives the refusal "This purchase has already been used".
    addPurchase("used", {{"token", token(m_prefix, 'U')},
                         {"status", "used"},
                         {"amount", 1000},
                         {"items", {{{"name", "Bread"}, {"qty", 1}, {"price", 1000}}}}});
    // Milk by barcode or by its one-word name, sugar (its quantity as text) by its SKU, bread by name only.
    addPurchase("counting", {{"token", token(m_prefix, 'C')},
                             {"amount", 5900},
                             {"items",
                              {{{"name", "Milk"}, {"qty", 2}, {"price", 1200}, {"barcode", milkBarcode}},
                               {{"name", "Sugar 1kg"}, {"qty", "1"}, {"price", 1500}, {"sku", "SUGAR-1KG"}},
                               {{"name", "Bread"}, {"price", 1000}}}}});
    // Opening the session now makes the 'C' token count as "already being verified" in validation,
    // and it gives the counting rows their session.
    Json opened = validate(m_store, token(m_prefix, 'C'));
    QCOMPARE(text(opened["success"]), QStringLiteral("true"));
    m_countingSession = text(opened["data"]["verificationSessionId"]).toStdString();
}

Json CounterRoadTest::validate(const std::string& storeId, const std::string& purchaseToken)
{
    const StackCalls::Reply reply = m_stack.action(
        {{"type", "validate_token"}, {"storeId", storeId}, {"token", purchaseToken}, {"staffUid", m_uid}}, m_idToken);
    return reply.body;
}

Json CounterRoadTest::scan(const std::string& session, const std::string& code)
{
    // The same code goes out as both barcode and productName, so one call can match an item by
    // barcode, SKU or name.
    return m_stack
        .action({{"type", "items_validation"},
                 {"storeId", m_store},
                 {"staffUid", m_uid},
                 {"verificationSessionId", session},
                 {"barcode", code},
                 {"productName", code}},
                m_idToken)
        .body;
}

Json CounterRoadTest::complete(const std::string& session)
{
    return m_stack
        .action({{"type", "complete_items_validation"},
                 {"storeId", m_store},
                 {"staffUid", m_uid},
                 {"verificationSessionId", session}},
                m_idToken)
        .body;
}

void CounterRoadTest::validation_data()
{
    QTest::addColumn<bool>("otherStore");
    // Any kind letter works; 'X' builds a token that no stored purchase carries.
    QTest::addColumn<char>("kind"); // which purchase's token; 'X' for none
    QTest::addColumn<QString>("message"); // empty: accepted

    QTest::newRow("an unused purchase") << false << 'O' << "";
    QTest::newRow("a purchase whose session is open") << false << 'C' << "This purchase is already being verified";
    QTest::newRow("a used purchase") << false << 'U' << "This purchase has already been used";
    QTest::newRow("an unknown token") << false << 'X' << "Invalid token";
    QTest::newRow("a store the staff member is not assigned to") << true << 'O' << "You are not assigned to this store";
}

void CounterRoadTest::validation()
{
    QFETCH(bool, otherStore);
    QFETCH(char, kind);
    QFETCH(QString, message);

    const std::string purchaseToken = token(m_prefix, kind);
    Json reply = validate(otherStore ? m_otherStore : m_store, purchaseToken);
    // Refusal rows stop after comparing the message; only the accepted row goes on to inspect the
    // view.
    if (!message.isEmpty()) {
        QCOMPARE(text(reply["success"]), QStringLiteral("false"));
        QCOMPARE(text(reply["message"]), message);
        return;
    }
    QCOMPARE(text(reply["success"]), QStringLiteral("true"));
    Json view = reply["data"];
    QVERIFY(!text(view["verificationSessionId"]).isEmpty());
    QCOMPARE(text(view["token"]), QString::fromStdString(purchaseToken));
    QCOMPARE(text(view["reference"]), QStringLiteral("REF-OPEN"));
    QCOMPARE(text(view["amount"]), QStringLiteral("2400"));
    // The items are compared as one string, so field order and number forms in the reply must
    // match the stored purchase exactly.
    QCOMPARE(text(view["items"]),
             QStringLiteral(R"([{"name":"Milk","qty":2,"price":1200,"barcode":"6150000000011"}])"));

    // Once per session: the same token again is refused while this session is open.
    QCOMPARE(text(validate(m_store, purchaseToken)["message"]),
             QStringLiteral("This purchase is already being verified"));
}

// One session, scanned row after row.
void CounterRoadTest::counting_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("counts"); // the reply's "data"

    // The expected data object is dumped in a fixed key order, and the reply's data text must come
    // back in that same order.
    const auto counts = [](const char* item, int scanned, int required, bool all) {
        return QString::fromStdString(
            Json{{"itemName", item}, {"scannedQty", scanned}, {"requiredQty", required}, {"allItemsVerified", all}}
                .dump());
    };
    // Milk needs 2 scans, so the first scan shows 1 of 2.
    QTest::newRow("milk by barcode") << QString::fromStdString(milkBarcode) << "Item verified"
                                     << counts("Milk", 1, 2, false);
    // The uppercase "MILK" is expected to match the stored name "Milk", bringing the count to 2 of
    // 2.
    QTest::newRow("milk by name") << "MILK"
                                  << "Item verified" << counts("Milk", 2, 2, false);
    // A third Milk scan is refused and the counts stay at 2 of 2.
    QTest::newRow("milk over-scanned") << QString::fromStdString(milkBarcode) << "Item already fully verified"
                                       << counts("Milk", 2, 2, false);
    // A code that matches no item gets a data object holding only allItemsVerified.
    QTest::newRow("a code of no item") << "4000000000000"
                                       << "Item is not part of this purchase"
                                       << R"({"allItemsVerified":false})";
    // A quantity stored as the text "1" still counts as a requirement of 1.
    QTest::newRow("sugar by its sku, quantity as text") << "SUGAR-1KG"
                                                        << "Item verified" << counts("Sugar 1kg", 1, 1, false);
    // Bread has no qty, so it needs one scan; being the last unverified item, it turns
    // allItemsVerified true.
    QTest::newRow("bread, no quantity, the last item") << "BREAD"
                                                       << "Item verified" << counts("Bread", 1, 1, true);
    QTest::newRow("bread over-scanned") << "BREAD"
                                        << "Item already fully verified" << counts("Bread", 1, 1, true);
}

void CounterRoadTest::counting()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, counts);

    Json reply = scan(m_countingSession, code.toStdString());
    // The expected success value comes from the message: "Item verified" gives "true", and
    // anything else, such as "Item already fully verified", gives "false". Both success and
    // verified must agree with it.
    const QString accepted = message == QLatin1String("Item verified") ? "true" : "false";
    QCOMPARE(text(reply["success"]), accepted);
    QCOMPARE(text(reply["verified"]), accepted);
    QCOMPARE(text(reply["message"]), message);
    QCOMPARE(text(reply["data"]), counts);
}

void CounterRoadTest::completion_data()
{
    QTest::addColumn<QString>("amount"); // the purchase's stored amount, as JSON; empty: none
    QTest::addColumn<QString>("total"); // what the receipt and the record then carry
    QTest::addColumn<QString>("storedNet"); // the record's netAmount as Firestore holds it

    // In every row the stored netAmount is the total less 200, never below zero: 4500 gives 4300,
    // 150 gives 0, and 2500.5 gives 2300.5.
    QTest::newRow("a whole amount") << "4500"
                                    << "4500"
                                    << R"({"integerValue":"4300"})";
    QTest::newRow("an amount below the service charge") << "150"
                                                        << "150"
                                                        << R"({"integerValue":"0"})";
    // An amount stored as the string "1000" is reported as the number 1000 and stored back as an
    // integerValue of 800.
    QTest::newRow("an amount as text") << R"("1000")"
                                       << "1000"
                                       << R"({"integerValue":"800"})";
    QTest::newRow("an amount with kobo") << "2500.5"
                                         << "2500.5"
                                         << R"({"doubleValue":2300.5})";
    // With no amount, the total falls back to the lines: 2 × 1200 = 2400.
    QTest::newRow("no amount: the lines' sum") << ""
                                               << "2400"
                                               << R"({"integerValue":"2200"})";
}

void CounterRoadTest::completion()
{
    QFETCH(QString, amount);
    QFETCH(QString, total);
    QFETCH(QString, storedNet);

    const char sale = static_cast<char>('0' + m_sales++);
    const std::string purchaseId = std::string("sale-") + sale;
    const std::string purchaseToken = token(m_prefix, sale);
    Json purchase{{"token", purchaseToken},
                  {"reference", "REF-" + purchaseId},
                  {"items", {{{"name", "Milk"}, {"qty", 2}, {"price", 1200}, {"barcode", milkBarcode}}}}};
    // The column is parsed as JSON, so a quoted amount reaches Firestore as a string while a bare
    // one reaches it as a number.
    if (!amount.isEmpty())
        purchase["amount"] = Json::parse(amount.toStdString());
    addPurchase(purchaseId, purchase);

    Json opened = validate(m_store, purchaseToken);
    QCOMPARE(text(opened["success"]), QStringLiteral("true"));
    const std::string session = text(opened["data"]["verificationSessionId"]).toStdString();
    // Completing before any scan must be refused; this also shows that a refused completion leaves
    // the session usable.
    QCOMPARE(text(complete(session)["message"]), QStringLiteral("Not all items have been verified"));
    QCOMPARE(text(scan(session, milkBarcode)["success"]), QStringLiteral("true"));
    // The second Milk scan meets the required quantity of 2, so allItemsVerified turns true.
    QCOMPARE(text(scan(session, milkBarcode)["data"]["allItemsVerified"]), QStringLiteral("true"));

    // The times before and after bracket the completion, so the stored usedAt must fall between
    // them.
    const std::string before = nowTimestamp();
    Json reply = complete(session);
    const std::string after = nowTimestamp();
    QCOMPARE(text(reply["success"]), QStringLiteral("true"));
    Json receipt = reply["data"];
    QCOMPARE(text(receipt["total"]), total);
    QCOMPARE(text(receipt["token"]), QString::fromStdString(purchaseToken));
    QCOMPARE(text(receipt["reference"]), QString::fromStdString("REF-" + purchaseId));
    QCOMPARE(text(receipt["storeName"]), QStringLiteral("Road Test Store"));
    QCOMPARE(text(receipt["cashierName"]), QStringLiteral("Ada Counter"));
    QCOMPARE(text(receipt["items"][0]["name"]), QStringLiteral("Milk"));

    // The export: a plain file name in the store's folder under the Tallyvane folder, with the sale's lines.
    Json block = reply["tallyvaneExport"];
    // Every export field must be non-empty; the key is passed as the failure message so the report
    // names the empty field.
    for (const char* key : {"transactionId", "csvContent", "targetDirectoryPath", "timestamp", "baseFileName",
                            "tempFileName", "fileName", "tempFilePath", "csvFilePath"})
        QVERIFY2(!text(block[key]).isEmpty(), key);
    const QString folder = text(block["targetDirectoryPath"]);
    const QString tallyvane = qEnvironmentVariable("BREVLO_TALLYVANE_FOLDER", QStringLiteral("/tmp/brevlo-tallyvane"));
    QCOMPARE(folder, tallyvane + "/" + QString::fromStdString(m_store));
    // Because fileName has no slash, joining it to the folder keeps the CSV file inside the
    // store's folder.
    QVERIFY(!text(block["fileName"]).contains(u'/'));
    QCOMPARE(text(block["csvFilePath"]), folder + "/" + text(block["fileName"]));
    QCOMPARE(text(block["tempFilePath"]), folder + "/" + text(block["tempFileName"]));
    // Each CSV line is expected to read token, barcode, name, quantity, price.
    QVERIFY(text(block["csvContent"]).contains(QString::fromStdString(purchaseToken + ",6150000000011,Milk,2,1200")));

    // The record as Firestore holds it: used by this staff member, now.
    Json stored = m_stack.storedDocument("stores/" + m_store + "/purchases/" + purchaseId)["fields"];
    QCOMPARE(text(stored["status"]), QStringLiteral(R"({"stringValue":"used"})"));
    QCOMPARE(text(stored["staffId"]["stringValue"]), QString::fromStdString(m_uid));
    QCOMPARE(text(stored["netAmount"]), storedNet);
    const std::string usedAt = text(stored["usedAt"]["timestampValue"]).toStdString();
    // Only the first 19 characters are compared, which compares whole seconds and ignores any
    // fraction or zone suffix that follows.
    QVERIFY2(before.substr(0, 19) <= usedAt.substr(0, 19) && usedAt.substr(0, 19) <= after.substr(0, 19),
             usedAt.c_str());

    // The staff dashboard's live query finds it.
    const auto equal = [](const char* field, const Json& value) {
        // Builds one Firestore structured-query fieldFilter that tests a field for equality.
        return Json{{"fieldFilter", {{"field", {{"fieldPath", field}}}, {"op", "EQUAL"}, {"value", value}}}};
    };
    // The query finds this staff member's used purchases from the start of today, ordered by
    // usedAt.
    const Json query{{"from", {{{"collectionId", "purchases"}}}},
                     {"where",
                      {{"compositeFilter",
                        {{"op", "AND"},
                         {"filters",
                          {equal("staffId", {{"stringValue", m_uid}}),
                           equal("status", {{"stringValue", "used"}}),
                           {{"fieldFilter",
                             {{"field", {{"fieldPath", "usedAt"}}},
                              {"op", "GREATER_THAN_OR_EQUAL"},
                              {"value", {{"timestampValue", startOfTodayTimestamp()}}}}}}}}}}}},
                     {"orderBy", {{{"field", {{"fieldPath", "usedAt"}}}, {"direction", "ASCENDING"}}}}};
    QStringList found;
    // runQuery results can come without a "document" entry, and those are skipped.
    for (Json result : m_stack.runQuery("stores/" + m_store, query)) {
        if (result.contains("document"))
            found << text(result["document"]["fields"]["token"]["stringValue"]);
    }
    // On failure, the message lists every token the query did find.
    QVERIFY2(found.contains(QString::fromStdString(purchaseToken)), qPrintable(found.join(',')));

    // Done: the token is spent, the session takes no scans, and asking again repeats the answer.
    QCOMPARE(text(validate(m_store, purchaseToken)["message"]), QStringLiteral("This purchase has already been used"));
    QCOMPARE(text(scan(session, milkBarcode)["message"]), QStringLiteral("This sale has already been completed"));
    // Completing again must return exactly the first reply's text.
    QCOMPARE(text(complete(session)), text(reply));
}

QTEST_GUILESS_MAIN(CounterRoadTest)
#include "counter_road_test.moc"
