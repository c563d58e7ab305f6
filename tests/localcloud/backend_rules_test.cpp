// The local cloud's own rules as a real backend keeps them: a product import writes every row or none and
// refuses text that is not UTF-8, push texts are measured in characters, deletion codes expire and die after
// wrong tries, side-by-side scans of one purchase count exactly, and no failure shows internal error text.

#include "stack_calls.h"

#include <QByteArray>
#include <QTest>

#include <future>
#include <vector>

namespace {

// Shared by the owner and the staff account.
const std::string password = "rules-pass-1";

// The import action takes the file as base64 text. Raw bytes such as E9 therefore reach the
// backend unchanged inside the JSON.
std::string base64(const QByteArray& bytes)
{
    return bytes.toBase64().toStdString();
}

// A reply's "success" as its JSON text: "true", "false", or "null" when missing.
QString successText(const Json& reply)
{
    // Comparing the dumped text makes a missing "success" show as "null", which fails against both
    // flag values.
    return QString::fromStdString(reply.value("success", Json()).dump());
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

class BackendRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void productImport_data();
    void productImport();
    void pushLimitsCountCharacters_data();
    void pushLimitsCountCharacters();
    void deletionCodes_data();
    void deletionCodes();
    void sideBySideScansCountExactly();

private:
    Json import(const QByteArray& file);
    int storedProducts();
    std::string mailedCode();

    // Shared by every test. Its clock offset is reset after each one.
    StackCalls m_stack;
    // Makes this run's account, store and purchase names unique on a stack that other runs may
    // also use.
    std::string m_prefix;
    std::string m_owner;
    std::string m_ownerToken;
    std::string m_store;
};

// Runs once before all tests. It creates the owner account and its token, marks the account as an
// owner, and creates the store every action names.
void BackendRulesTest::initTestCase()
{
    QVERIFY2(m_stack.configured(), "the local stack's environment is not set");
    m_prefix = runPrefix();
    m_owner = "rules-owner-" + m_prefix;
    m_store = "rules-store-" + m_prefix;
    QVERIFY(m_stack.createUser(m_owner, m_owner + "@test.example", password));
    m_ownerToken = m_stack.idToken(m_owner + "@test.example", password);
    QVERIFY(!m_ownerToken.empty());
    QVERIFY(m_stack.putDocument("merchant_users/" + m_owner,
                                {{"uid", m_owner}, {"role", "owner"}, {"email", m_owner + "@test.example"}}));
    QVERIFY(m_stack.putDocument("stores/" + m_store, {{"name", "Rules Store"}, {"ownerId", m_owner}}));
}

void BackendRulesTest::cleanup()
{
    // deletionCodes moves the backend's clock, and resetting it here keeps one row's shift from
    // reaching the next.
    QCOMPARE(m_stack.control("PUT", "/_control/clock", {{"offsetMs", 0}}).status, 200);
}

// The import is applied to one selected store, which is why a successful reply must report stores
// as 1.
Json BackendRulesTest::import(const QByteArray& file)
{
    return m_stack
        .action({{"type", "import_csv_products"},
                 {"uid", m_owner},
                 {"file", base64(file)},
                 {"applyToAllStores", true},
                 {"selectedStores", Json::array({m_store})}},
                m_ownerToken)
        .body;
}

int BackendRulesTest::storedProducts()
{
    // Counts every product whose ownerId is this run's owner, whichever store it went to.
    const Json found = m_stack.runQuery(
        "", {{"from", Json::array({{{"collectionId", "products"}}})},
             {"where",
              {{"fieldFilter",
                {{"field", {{"fieldPath", "ownerId"}}}, {"op", "EQUAL"}, {"value", {{"stringValue", m_owner}}}}}}}});
    int count = 0;
    // A query result element without "document", such as one that only carries a read time, is not
    // a product.
    for (const Json& element : found)
        count += element.contains("document") ? 1 : 0;
    return count;
}

void BackendRulesTest::productImport_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("errorStart");
    QTest::addColumn<int>("imported");
    QTest::addColumn<QList<int>>("skippedLines");

    // What a spreadsheet's plain "CSV" export writes: "é" as the one Windows-1252 byte E9.
    QTest::newRow("Windows-1252 file") << QByteArray("name,price\nBread,500\nCaf\xE9 Latte,1200\n") << false
                                       << "The file is not UTF-8 text" << 0 << QList<int>{};
    QTest::newRow("UTF-8 file, bad rows skipped and named")
        << QByteArray("name,price\nBread,500\nCaf\xC3\xA9 Latte,\"1,200\"\n,300\nTea,abc\n") << true << "" << 2
        << QList<int>{4, 5};
    QTest::newRow("no row worth importing")
        << QByteArray("name,price\n,300\n") << false << "No valid products found in the file" << 0 << QList<int>{2};
    // A wrong header refuses the whole file before any row is looked at, so no lines are listed.
    QTest::newRow("without the needed columns") << QByteArray("title,cost\nBread,500\n") << false
                                                << "The file needs the columns name and price" << 0 << QList<int>{};
}

void BackendRulesTest::productImport()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, success);
    QFETCH(QString, errorStart);
    QFETCH(int, imported);
    QFETCH(QList<int>, skippedLines);

    const int before = storedProducts();
    // A refused file can be sent again and again: nothing is ever half written.
    for (int attempt = 0; attempt < (success ? 1 : 2); ++attempt) {
        const Json reply = import(file);
        QCOMPARE(successText(reply), flag(success));
        // The error defaults to "", and every text starts with "". A successful reply with no
        // error therefore passes this check.
        QVERIFY2(text(reply.value("error", Json(""))).startsWith(errorStart), reply.dump().c_str());
        // Any appearance of "exception" anywhere in the reply counts as leaked internal error
        // text.
        QVERIFY2(reply.dump().find("exception") == std::string::npos, reply.dump().c_str());
        QList<int> skipped;
        for (const Json& row : reply.value("skippedRows", Json::array()))
            skipped.append(row.value("row", 0));
        QCOMPARE(skipped, skippedLines);
        if (success) {
            QCOMPARE(reply.value("imported", 0), imported);
            QCOMPARE(reply.value("stores", 0), 1);
        }
    }
    // A refused file adds 0, even after two attempts.
    QCOMPARE(storedProducts(), before + imported);
}

void BackendRulesTest::pushLimitsCountCharacters_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("accepted");

    // 29 characters, 33 bytes.
    QTest::newRow("naira and dash in the title")
        << QStringLiteral("Rice ₦5,000 off – today only!") << "Come in" << true;
    // The naira sign is three bytes in UTF-8. Thirty of them are 90 bytes and still accepted,
    // while 31 plain letters are refused, so the title limit is 30 characters.
    QTest::newRow("30 characters of three bytes each") << QString(30, QChar(0x20A6)) << "b" << true;
    QTest::newRow("31 characters") << QString(31, 'T') << "b" << false;
    // é is two bytes in UTF-8. 85 of them (170 bytes) pass and 86 fail, so the body limit is 85
    // characters.
    QTest::newRow("85 two-byte characters") << "T" << QString(85, QChar(0xE9)) << true;
    QTest::newRow("86 characters") << "T" << QString(86, QChar(0xE9)) << false;
}

void BackendRulesTest::pushLimitsCountCharacters()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, accepted);
    const StackCalls::Reply reply = m_stack.action(
        {{"type", "send_push"}, {"title", title.toStdString()}, {"body", body.toStdString()}}, m_ownerToken);
    QCOMPARE(successText(reply.body), flag(accepted));
    // A refused push must also come back with HTTP status 400.
    QCOMPARE(reply.status, accepted ? 200 : 400);
}

std::string BackendRulesTest::mailedCode()
{
    const Json outbox = m_stack.control("GET", "/_control/outbox").body;
    std::string code;
    // Later matching mails overwrite earlier ones, so the newest code for this owner wins when
    // several have been requested.
    for (const Json& mail : outbox) {
        if (text(mail.value("purpose", Json())) == "delete_products" &&
            text(mail.value("subject", Json())) == QString::fromStdString(m_owner))
            code = mail.value("code", "");
    }
    return code;
}

void BackendRulesTest::deletionCodes_data()
{
    QTest::addColumn<int>("wrongTries");
    QTest::addColumn<int>("laterMs"); // how long after the mail the right code is sent
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right code at once") << 0 << 0 << true;
    // 5 * 60 * 1000 - 5000 is 295000 ms, five seconds inside the five minutes. The next row's
    // 301000 ms is one second past them.
    QTest::newRow("right code just inside five minutes") << 0 << 5 * 60 * 1000 - 5000 << true;
    QTest::newRow("right code after five minutes") << 0 << 5 * 60 * 1000 + 1000 << false;
    QTest::newRow("right code after four wrong tries") << 4 << 0 << true;
    // Four wrong tries leave the code usable, and the fifth kills it for good.
    QTest::newRow("right code after five wrong tries") << 5 << 0 << false;
}

void BackendRulesTest::deletionCodes()
{
    QFETCH(int, wrongTries);
    QFETCH(int, laterMs);
    QFETCH(bool, accepted);

    // Each row requests a new code, and mailedCode picks it up as the newest mail.
    m_stack.action({{"type", "request_delete_token"}, {"uid", m_owner}}, m_ownerToken);
    const std::string code = mailedCode();
    QCOMPARE(code.size(), std::size_t(6));
    // Any value that differs from the real code works as a wrong try.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    const auto confirm = [&](const std::string& token) {
        return m_stack.action({{"type", "confirm_delete_products"}, {"uid", m_owner}, {"token", token}}, m_ownerToken)
            .body;
    };
    for (int i = 0; i < wrongTries; ++i)
        QCOMPARE(successText(confirm(wrong)), flag(false));
    // The clock is shifted only after the wrong tries, so laterMs is measured from the mail.
    QCOMPARE(m_stack.control("PUT", "/_control/clock", {{"offsetMs", laterMs}}).status, 200);
    QCOMPARE(successText(confirm(code)), flag(accepted));
    // Used once, a code is spent.
    QCOMPARE(successText(confirm(code)), flag(false));
}

void BackendRulesTest::sideBySideScansCountExactly()
{
    const std::string staff = "rules-staff-" + m_prefix;
    QVERIFY(m_stack.createUser(staff, staff + "@test.example", password));
    const std::string staffToken = m_stack.idToken(staff + "@test.example", password);
    // The staff account is tied to the store through its storeId.
    QVERIFY(m_stack.putDocument("merchant_users/" + staff, {{"uid", staff}, {"role", "staff"}, {"storeId", m_store}}));
    const std::string token = "RULES" + m_prefix;
    // Milk needs 5 units and bread 1 at 1000 each, which gives the amount of 6000.
    QVERIFY(m_stack.putDocument("stores/" + m_store + "/purchases/p-" + m_prefix,
                                {{"token", token},
                                 {"amount", 6000},
                                 {"items",
                                  {{{"name", "Milk"}, {"qty", 5}, {"price", 1000}, {"barcode", "MILK-5"}},
                                   {{"name", "Bread"}, {"qty", 1}, {"price", 1000}, {"barcode", "BREAD-1"}}}}}));
    const Json validated =
        m_stack
            .action({{"type", "validate_token"}, {"storeId", m_store}, {"token", token}, {"staffUid", staff}},
                    staffToken)
            .body;
    const std::string session = text(validated["data"].value("verificationSessionId", Json(""))).toStdString();
    QVERIFY2(!session.empty(), validated.dump().c_str());

    // Eight scans of five units and one of the bread, all at once.
    std::vector<std::future<Json>> scans;
    for (const char* barcode :
         {"MILK-5", "MILK-5", "MILK-5", "BREAD-1", "MILK-5", "MILK-5", "MILK-5", "MILK-5", "MILK-5"}) {
        // Each thread makes its own StackCalls and copies its barcode. No call object is shared
        // between threads.
        scans.push_back(std::async(std::launch::async, [&, barcode] {
            StackCalls calls;
            return calls
                .action({{"type", "items_validation"},
                         {"storeId", m_store},
                         {"staffUid", staff},
                         {"verificationSessionId", session},
                         {"barcode", barcode},
                         {"productName", ""}},
                        staffToken)
                .body;
        }));
    }
    int verified = 0;
    int refused = 0;
    // Any reply that is neither a verification nor the "already fully verified" refusal fails the
    // test.
    for (auto& scan : scans) {
        const Json reply = scan.get();
        if (reply.value("verified", false))
            ++verified;
        else if (text(reply.value("message", Json(""))) == "Item already fully verified")
            ++refused;
        else
            QFAIL(reply.dump().c_str());
    }
    // Five of the eight milk scans verify the five units, and the bread scan verifies once, giving
    // 6. The other three milk scans are refused.
    QCOMPARE(verified, 6);
    QCOMPARE(refused, 3);

    // One scan later everything shows as verified, and the sale completes.
    const Json again = m_stack
                           .action({{"type", "items_validation"},
                                    {"storeId", m_store},
                                    {"staffUid", staff},
                                    {"verificationSessionId", session},
                                    {"barcode", "MILK-5"},
                                    {"productName", ""}},
                                   staffToken)
                           .body;
    // After nine milk scans in all, the count still stands at the 5 units required.
    QCOMPARE(again["data"].value("scannedQty", 0), 5);
    QCOMPARE(again["data"].value("allItemsVerified", false), true);
    const Json completed = m_stack
                               .action({{"type", "complete_items_validation"},
                                        {"storeId", m_store},
                                        {"staffUid", staff},
                                        {"verificationSessionId", session}},
                                       staffToken)
                               .body;
    // Completing the session succeeds once every item is verified.
    QCOMPARE(successText(completed), flag(true));
}

QTEST_GUILESS_MAIN(BackendRulesTest)
#include "backend_rules_test.moc"
