// Reading the completion reply, and the receipt made from the purchase and the reply's data.

#include "sale_completion.h"

#include <QTest>

using nlohmann::ordered_json;

class SaleCompletionTest : public QObject {
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void replyDataLaidOverThePurchase_data();
    void replyDataLaidOverThePurchase();
    void receiptValues_data();
    void receiptValues();
};

// Each row names a status, the raw body and the expected reading. A status of exactly 200 is
// needed: 500 and 201 are refused as "Completion failed: <status>" even when the body says
// success. "success" must be the boolean true, so the text "true" is refused. A refusal's message
// is used as its text, and a number is turned into its digits. A list or object gets the generic
// sentence instead.
void SaleCompletionTest::replies_data()
{
    QTest::addColumn<int>("status"); // 0: no reply arrived
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("hasExport");

    QTest::newRow("accepted") << 200
                              << QByteArray(R"({"success":true,"data":{"total":5},"tallyvaneExport":{"fileName":"a"}})")
                              << "" << QByteArray(R"({"total":5})") << true;
    // A data value that is not an object reads as {}, and an export value that is not an object
    // reads as absent. The reply is still accepted, because the error stays empty.
    QTest::newRow("data not an object, export not an object")
        << 200 << QByteArray(R"({"success":true,"data":[1],"tallyvaneExport":"x"})") << "" << QByteArray("{}") << false;
    QTest::newRow("status 500 with success")
        << 500 << QByteArray(R"({"success":true})") << "Completion failed: 500" << QByteArray("{}") << false;
    QTest::newRow("status 201") << 201 << QByteArray(R"({"success":true})") << "Completion failed: 201"
                                << QByteArray("{}") << false;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "Invalid completion response" << QByteArray("{}")
                              << false;
    QTest::newRow("JSON but a list") << 200 << QByteArray("[]") << "Invalid completion response" << QByteArray("{}")
                                     << false;
    QTest::newRow("success as text") << 200 << QByteArray(R"({"success":"true"})") << "Sale could not be completed"
                                     << QByteArray("{}") << false;
    QTest::newRow("refused with message") << 200 << QByteArray(R"({"success":false,"message":"Already used"})")
                                          << "Already used" << QByteArray("{}") << false;
    QTest::newRow("message as a number") << 200 << QByteArray(R"({"success":false,"message":42})") << "42"
                                         << QByteArray("{}") << false;
    QTest::newRow("message as a list") << 200 << QByteArray(R"({"success":false,"message":[[["x"]]]})")
                                       << "The server's reply could not be understood." << QByteArray("{}") << false;
    QTest::newRow("message as an object") << 200 << QByteArray(R"({"success":false,"message":{"a":1}})")
                                          << "The server's reply could not be understood." << QByteArray("{}") << false;
    // Status 0 sends the body through the transport-error path, so "Connection refused" is not
    // parsed as JSON. It becomes the error word for word.
    QTest::newRow("no reply") << 0 << QByteArray("Connection refused") << "Connection refused" << QByteArray("{}")
                              << false;
}

void SaleCompletionTest::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QByteArray, data);
    QFETCH(bool, hasExport);

    // Builds the reply as the counter would see it. A zero status stands for a request that never
    // got an answer; any other status is an HTTP reply.
    const BackendReply reply =
        status == 0 ? BackendReply::fromTransportError(QString::fromUtf8(body)) : BackendReply::fromHttp(status, body);
    const SaleCompletionReply read = readSaleCompletionReply(reply);
    QCOMPARE(read.error.value_or(QString()), error);
    // value_or alone cannot tell an absent error from an empty one. This line makes an accepted
    // reply carry no error at all.
    QCOMPARE(read.error.has_value(), !error.isEmpty());
    // Compares the parsed JSON values, so spacing in the expected text does not matter. The actual
    // data is dumped into the failure message.
    QVERIFY2(read.data == ordered_json::parse(data.toStdString()), read.data.dump().c_str());
    QCOMPARE(read.exportBlock.has_value(), hasExport);
}

// The expected merges show the rules. The purchase's keys keep their places, and a replaced field
// takes its old slot. New fields such as reference and total are appended in the reply's order,
// and keys outside the receipt fields are dropped. Every row that expects "verified" shows a reply
// value that is rejected and leaves the purchase unchanged.
void SaleCompletionTest::replyDataLaidOverThePurchase_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("merged");

    // The purchase itself, unchanged: the expected result whenever the reply's data contributes
    // nothing.
    const QByteArray verified = R"({"token":"K7M2","items":[{"name":"Milk","qty":2,"price":50}],"amount":100})";
    // Text amounts such as "120" and "40.5" are kept as text, not converted. Items and amount
    // replace the purchase's values in place.
    QTest::newRow("receipt fields replace the purchase's")
        << QByteArray(
               R"({"items":[{"name":"Rice","qty":1,"price":"40.5"}],"reference":"R-9","amount":"120","total":120})")
        << QByteArray(
               R"({"token":"K7M2","items":[{"name":"Rice","qty":1,"price":"40.5"}],"amount":"120","reference":"R-9","total":120})");
    QTest::newRow("empty data") << QByteArray("{}") << verified;
    QTest::newRow("unknown keys are left out")
        << QByteArray(R"({"junk":{"a":1},"status":"ok","reference":7})")
        << QByteArray(R"({"token":"K7M2","items":[{"name":"Milk","qty":2,"price":50}],"amount":100,"reference":7})");
    QTest::newRow("items as an object") << QByteArray(R"({"items":{"name":"Rice"}})") << verified;
    QTest::newRow("items as text") << QByteArray(R"({"items":"Rice x2"})") << verified;
    QTest::newRow("items as a number") << QByteArray(R"({"items":3})") << verified;
    QTest::newRow("items null") << QByteArray(R"({"items":null})") << verified;
    // One bad item discards the whole list, though the first item alone would pass.
    QTest::newRow("an item without a name") << QByteArray(R"({"items":[{"name":"Rice"},{"sku":"X"}]})") << verified;
    QTest::newRow("an item that is no object") << QByteArray(R"({"items":["Rice"]})") << verified;
    QTest::newRow("a count that is no number") << QByteArray(R"({"items":[{"name":"Rice","qty":"two"}]})") << verified;
    QTest::newRow("a price that is no amount")
        << QByteArray(R"({"items":[{"name":"Rice","price":"abc"}]})") << verified;
    QTest::newRow("no items") << QByteArray(R"({"items":[]})") << verified;
    // Each of these values is rejected on its own, so none of the four keys changes.
    QTest::newRow("null and odd amounts, token and reference")
        << QByteArray(R"({"amount":null,"total":"nan","token":{"x":1},"reference":[1]})") << verified;
}

void SaleCompletionTest::replyDataLaidOverThePurchase()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, merged);
    const auto pending =
        ordered_json::parse(R"({"token":"K7M2","items":[{"name":"Milk","qty":2,"price":50}],"amount":100})");
    const ordered_json result = receiptData(pending, ordered_json::parse(data.toStdString()));
    // The dumped text is compared rather than the JSON values, so key order counts. ordered_json
    // keeps keys in the order they were inserted.
    QCOMPARE(QByteArray::fromStdString(result.dump()), merged);
}

// The total comes from "total", and from "amount" when "total" is null. Text is read as a number,
// so "1500.50" gives 1500.5. The reference is turned into text, so the number 7 reads as "7".
void SaleCompletionTest::receiptValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("token");

    QTest::newRow("total as text") << QByteArray(R"({"total":"1500.50"})") << 1500.5 << 0 << ""
                                   << "";
    // A total that is present but unreadable gives 0.0 and does not fall back to the amount 9.
    QTest::newRow("total not a number") << QByteArray(R"({"total":"abc","amount":9})") << 0.0 << 0 << ""
                                        << "";
    QTest::newRow("null total falls back to amount") << QByteArray(R"({"total":null,"amount":"12"})") << 12.0 << 0 << ""
                                                     << "";
    QTest::newRow("neither") << QByteArray("{}") << 0.0 << 0 << ""
                             << "";
    QTest::newRow("nan is not a number") << QByteArray(R"({"total":"nan"})") << 0.0 << 0 << ""
                                         << "";
    // The second item has only a name yet is still counted here. The same list would be rejected
    // by the merge in receiptData.
    QTest::newRow("items, reference and token")
        << QByteArray(R"({"items":[{"name":"Milk","qty":2,"price":100},{"name":"Rice"}],"reference":7,"token":"K7"})")
        << 0.0 << 2 << "7"
        << "K7";
    QTest::newRow("items not a list") << QByteArray(R"({"items":{"name":"Milk"}})") << 0.0 << 0 << ""
                                      << "";
}

void SaleCompletionTest::receiptValues()
{
    QFETCH(QByteArray, data);
    QFETCH(double, total);
    QFETCH(int, items);
    QFETCH(QString, reference);
    QFETCH(QString, token);

    // A fixed moment, so sale.date can be compared exactly.
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 7));
    const SaleReceipt sale = saleReceipt(ordered_json::parse(data.toStdString()), "Chidi", "Ikeja", at);
    QCOMPARE(sale.total, total);
    QCOMPARE(sale.items.size(), items);
    QCOMPARE(sale.reference, reference);
    QCOMPARE(sale.token, token);
    QCOMPARE(sale.cashier, QStringLiteral("Chidi"));
    QCOMPARE(sale.storeName, QStringLiteral("Ikeja"));
    QCOMPARE(sale.date, at);
    // Only the two-item row checks the contents of an item. qty and price are read back as numbers
    // from the QVariantMap.
    if (items == 2) {
        const QVariantMap first = sale.items[0].toMap();
        QCOMPARE(first["name"].toString(), QStringLiteral("Milk"));
        QCOMPARE(first["qty"].toInt(), 2);
        QCOMPARE(first["price"].toDouble(), 100.0);
    }
}

QTEST_GUILESS_MAIN(SaleCompletionTest)
#include "sale_completion_test.moc"
