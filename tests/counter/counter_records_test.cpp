// Purchase, store, staff and product records as the readers take them: defaults, text forms,
// today's figures and the queries' shapes.

#include "number_text.h"
#include "purchase_record.h"
#include "store_records.h"

#include <firebase/snapshots.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Wraps the given fields as a typed Firestore REST document and parses it with the client's own
// fromDocument. Each call gets a new document name, so no two snapshots built here share an id.
firebase::DocumentSnapshot record(const QVariantMap& fields)
{
    // This is a function-local static, so the suffix keeps growing across every call in the run.
    // Because of the pre-increment, the first name ends in p1.
    static int next = 0;
    QJsonObject document{
        {"name", QStringLiteral("projects/p/databases/(default)/documents/stores/s/purchases/p%1").arg(++next)}};
    QJsonObject values;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        const QVariant& value = field.value();
        QJsonObject typed;
        // Strings, whole numbers and doubles get their typed wrappers. Any other QVariant is read
        // as ready-made typed JSON text, which is how arrayOf output reaches the document.
        switch (value.typeId()) {
        case QMetaType::QString:
            typed = {{"stringValue", value.toString()}};
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            // The REST form carries integers as decimal text, so 3 becomes {"integerValue":"3"}.
            typed = {{"integerValue", QString::number(value.toLongLong())}};
            break;
        case QMetaType::Double:
            typed = {{"doubleValue", value.toDouble()}};
            break;
        default:
            // Bytes that do not parse as a JSON object give an empty object. The field is then
            // present but carries no type.
            typed = QJsonDocument::fromJson(value.toByteArray()).object();
        }
        values.insert(field.key(), typed);
    }
    document.insert("fields", values);
    return firebase::DocumentSnapshot::fromDocument(document);
}

// A Firestore list, as typed JSON.
QByteArray arrayOf(const QList<QJsonObject>& elements)
{
    QJsonArray values;
    for (const QJsonObject& element : elements)
        values.append(element);
    // Elements are appended exactly as given. That lets a bare typed value such as integerQty(7)
    // stand in for an item that is not an object.
    return QJsonDocument(QJsonObject{{"arrayValue", QJsonObject{{"values", values}}}}).toJson();
}

// An item line with that typed qty, or without one.
QJsonObject line(const QJsonObject& qty = {})
{
    // An empty qty gives a mapValue with no fields key at all. The line is then an object that
    // lacks qty, rather than one whose qty is null.
    return {{"mapValue", qty.isEmpty() ? QJsonObject{} : QJsonObject{{"fields", QJsonObject{{"qty", qty}}}}}};
}

// Typed qty values for line(). Integers again travel as text.
QJsonObject integerQty(qint64 n)
{
    return {{"integerValue", QString::number(n)}};
}
QJsonObject textQty(const QString& t)
{
    return {{"stringValue", t}};
}

// Renders a query as its collection path, one space, then its compact structured-query JSON;
// queries() splits on that first space. An absent query gives none and a failed build gives
// invalid, so either one fails against the expected rows.
QString structured(const std::optional<firebase::Query>& query)
{
    if (!query)
        return QStringLiteral("none");
    const auto json = query->structuredQuery();
    return json.ok() ? query->collectionPath() + " " + QJsonDocument(json.value()).toJson(QJsonDocument::Compact)
                     : QStringLiteral("invalid");
}

} // namespace

// Data-driven QtTest cases. Each _data slot fills a table and the slot of the same name runs once
// per row, so the expected values live in the rows.
class CounterRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void numbersFromText_data();
    void numbersFromText();
    void lineQuantity_data();
    void lineQuantity();
    void money_data();
    void money();
    void purchaseLineDefaults();
    void todaysFigures_data();
    void todaysFigures();
    void earningsFormat_data();
    void earningsFormat();
    void staffOnline_data();
    void staffOnline();
    void productPictureAddress_data();
    void productPictureAddress();
    void productFields();
    void recordIds_data();
    void recordIds();
    void queries_data();
    void queries();
    void startOfDayIsLocalMidnight();
};

void CounterRecordsTest::numbersFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("whole"); // invalid: none
    QTest::addColumn<QVariant>("decimal"); // invalid: none

    // An invalid QVariant marks a row where that reader must return no value at all.
    const QVariant none;
    QTest::newRow("digits") << "12" << QVariant(12LL) << QVariant(12.0);
    QTest::newRow("blanks around") << " 7 " << QVariant(7LL) << QVariant(7.0);
    QTest::newRow("signs") << "-3" << QVariant(-3LL) << QVariant(-3.0);
    QTest::newRow("plus") << "+4" << QVariant(4LL) << QVariant(4.0);
    // From here through exponent, the whole-number reader refuses any point or exponent, even 2.0,
    // while the decimal reader accepts them.
    QTest::newRow("real") << "2.0" << none << QVariant(2.0);
    QTest::newRow("half") << "1200.5" << none << QVariant(1200.5);
    QTest::newRow("exponent") << "1e3" << none << QVariant(1000.0);
    QTest::newRow("word") << "two" << none << none;
    QTest::newRow("empty") << "" << none << none;
    QTest::newRow("sign alone") << "-" << none << none;
    // Grouping commas, inner blanks, nan, inf and hex are refused by both readers.
    QTest::newRow("grouped") << "1,000" << none << none;
    QTest::newRow("blank inside") << "1 000" << none << none;
    QTest::newRow("nan") << "nan" << none << none;
    QTest::newRow("infinity") << "inf" << none << none;
    QTest::newRow("hex") << "0x10" << none << none;
    // Twenty nines overflow qint64, so only the decimal reader answers. The nearest double to that
    // text is exactly 1e20.
    QTest::newRow("too big") << "99999999999999999999" << none << QVariant(1e20);
}

void CounterRecordsTest::numbersFromText()
{
    QFETCH(QString, text);
    QFETCH(QVariant, whole);
    QFETCH(QVariant, decimal);
    const auto readWhole = wholeNumberFromText(text);
    // Presence is compared first, so a missing value and a wrong value fail as different checks.
    // The value itself is only compared when the reader returned one.
    QCOMPARE(readWhole.has_value(), whole.isValid());
    if (readWhole)
        QCOMPARE(*readWhole, whole.toLongLong());
    const auto readDecimal = decimalFromText(text);
    QCOMPARE(readDecimal.has_value(), decimal.isValid());
    if (readDecimal)
        QCOMPARE(*readDecimal, decimal.toDouble());
}

void CounterRecordsTest::lineQuantity_data()
{
    QTest::addColumn<QVariant>("qty");
    QTest::addColumn<qint64>("read");
    QTest::newRow("integer") << QVariant(qint64(3)) << qint64(3);
    QTest::newRow("text 2") << QVariant("2") << qint64(2);
    // Any real reads as 1, even a whole 2.0. Only integers and integer text keep their count.
    QTest::newRow("real 2.0 keeps its point") << QVariant(2.0) << qint64(1);
    QTest::newRow("real 2.5") << QVariant(2.5) << qint64(1);
    QTest::newRow("text 2.5") << QVariant("2.5") << qint64(1);
    QTest::newRow("text two") << QVariant("two") << qint64(1);
    QTest::newRow("missing") << QVariant() << qint64(1);
    QTest::newRow("null") << QVariant::fromValue(nullptr) << qint64(1);
    // Zero is kept as 0. Every other unusable value in these rows reads as 1.
    QTest::newRow("zero stays") << QVariant(qint64(0)) << qint64(0);
    QTest::newRow("boolean") << QVariant(true) << qint64(1);
}

void CounterRecordsTest::lineQuantity()
{
    QFETCH(QVariant, qty);
    QFETCH(qint64, read);
    QCOMPARE(purchaseLineQuantity(qty), read);
}

void CounterRecordsTest::money_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<double>("read");
    QTest::addColumn<double>("share");
    // The share rows expect 200 taken off the amount, floored at zero. For example, 1000 gives
    // 800, 1200.5 gives 1000.5, and 150 gives 0.
    QTest::newRow("integer") << QVariant(qint64(1000)) << 1000.0 << 800.0;
    QTest::newRow("real") << QVariant(2000.0) << 2000.0 << 1800.0;
    QTest::newRow("text") << QVariant("1200.5") << 1200.5 << 1000.5;
    QTest::newRow("exactly the charge") << QVariant(qint64(200)) << 200.0 << 0.0;
    QTest::newRow("below the charge") << QVariant(qint64(150)) << 150.0 << 0.0;
    // Unreadable or missing amounts read as 0 and so leave a share of 0.
    QTest::newRow("not a number") << QVariant("free") << 0.0 << 0.0;
    QTest::newRow("missing") << QVariant() << 0.0 << 0.0;
}

void CounterRecordsTest::money()
{
    QFETCH(QVariant, amount);
    QFETCH(double, read);
    QFETCH(double, share);
    QCOMPARE(purchaseMoney(amount), read);
    // storeShare is fed purchaseMoney's result, so the share is checked on the read amount rather
    // than on the raw variant.
    QCOMPARE(storeShare(purchaseMoney(amount)), share);
}

void CounterRecordsTest::purchaseLineDefaults()
{
    // An empty map shows every default at once: name Item, qty 1, price 0 and a null barcode.
    const PurchaseLine empty = purchaseLine({});
    QCOMPARE(empty.name, QStringLiteral("Item"));
    QCOMPARE(empty.qty, qint64(1));
    QCOMPARE(empty.price, 0.0);
    QCOMPARE(empty.barcode, QString());

    // Text qty and price are parsed as numbers, and an integer barcode comes back as text, 615 as
    // "615".
    const PurchaseLine full =
        purchaseLine({{"name", "Milk"}, {"qty", "4"}, {"price", "1200"}, {"barcode", qint64(615)}});
    QCOMPARE(full.name, QStringLiteral("Milk"));
    QCOMPARE(full.qty, qint64(4));
    QCOMPARE(full.price, 1200.0);
    QCOMPARE(full.barcode, QStringLiteral("615"));

    // A value that is not a list gives no lines. Inside the list, the bare integer is dropped
    // while both maps become lines, the empty one included, hence 2.
    QCOMPARE(purchaseLines(QVariant("not a list")).size(), 0);
    QCOMPARE(purchaseLines(QVariantList{QVariantMap{{"name", "A"}}, qint64(3), QVariantMap{}}).size(), 2);
}

void CounterRecordsTest::todaysFigures_data()
{
    QTest::addColumn<QList<QVariantMap>>("records");
    QTest::addColumn<double>("earnings");
    QTest::addColumn<qint64>("itemsSold");

    const QVariant used("used");
    QTest::newRow("none") << QList<QVariantMap>{} << 0.0 << qint64(0);
    // Each used purchase adds its share: 800 plus 1800 makes 2600.
    QTest::newRow("1000 and 2000 leave 2600") << QList<QVariantMap>{{{"status", used}, {"amount", qint64(1000)}},
                                                                    {{"status", used}, {"amount", qint64(2000)}}}
                                              << 2600.0 << qint64(0);
    // 150 is under the charge and adds 0, so only the 800 from 1000 counts.
    QTest::newRow("150 adds nothing") << QList<QVariantMap>{{{"status", used}, {"amount", qint64(1000)}},
                                                            {{"status", used}, {"amount", qint64(150)}}}
                                      << 800.0 << qint64(0);
    QTest::newRow("text 1200.5 adds 1000.5")
        << QList<QVariantMap>{{{"status", used}, {"amount", "1200.5"}}} << 1000.5 << qint64(0);
    // Text 3 counts 3, the line without qty counts 1, and the bare integer element counts nothing,
    // so 3 + 1 + 0 = 4.
    QTest::newRow("qty text 3, none, and a non-object count 4")
        << QList<QVariantMap>{{{"status", used}, {"items", arrayOf({line(textQty("3")), line(), integerQty(7)})}}}
        << 0.0 << qint64(4);
    // Real 2.0 reads as 1 and integer 2 as 2, giving 3.
    QTest::newRow("qty real 2.0 counts 1, integer 2 counts 2")
        << QList<QVariantMap>{{{"status", used},
                               {"items", arrayOf({line({{"doubleValue", 2.0}}), line(integerQty(2))})}}}
        << 0.0 << qint64(3);
    // The text goes in as a stringValue rather than an array, so no lines are read from it.
    QTest::newRow("items not a list count nothing")
        << QList<QVariantMap>{{{"status", used}, {"items", "3 apples"}}} << 0.0 << qint64(0);
    // A paid purchase and one with no status both add nothing to earnings or to items.
    QTest::newRow("only used purchases count")
        << QList<QVariantMap>{{{"status", "paid"}, {"amount", qint64(5000)}, {"items", arrayOf({line(integerQty(5))})}},
                              {{"amount", qint64(5000)}}}
        << 0.0 << qint64(0);
}

void CounterRecordsTest::todaysFigures()
{
    QFETCH(QList<QVariantMap>, records);
    QFETCH(double, earnings);
    QFETCH(qint64, itemsSold);

    QList<firebase::DocumentSnapshot> snapshots;
    // Each map becomes a typed document through record(), so the figures are computed from parsed
    // snapshots.
    for (const QVariantMap& fields : records)
        snapshots.append(record(fields));
    const CounterFigures figures = counterFigures(snapshots);
    QCOMPARE(figures.earnings, earnings);
    QCOMPARE(figures.itemsSold, itemsSold);
}

void CounterRecordsTest::earningsFormat_data()
{
    QTest::addColumn<double>("earnings");
    QTest::addColumn<QString>("text");
    // The rows expect comma grouping, trailing zeros dropped, and at most two decimals, so 10.129
    // rounds to 10.13.
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("grouped") << 2600.0 << "2,600";
    QTest::newRow("one decimal") << 1000.5 << "1,000.5";
    QTest::newRow("two decimals") << 1234567.25 << "1,234,567.25";
    QTest::newRow("rounded to two") << 10.129 << "10.13";
    QTest::newRow("below one") << 0.5 << "0.5";
}

void CounterRecordsTest::earningsFormat()
{
    QFETCH(double, earnings);
    QFETCH(QString, text);
    QCOMPARE(formatEarnings(earnings), text);
}

void CounterRecordsTest::staffOnline_data()
{
    QTest::addColumn<QVariant>("online");
    QTest::addColumn<bool>("shown");
    // A missing or null flag counts as shown. Only a real boolean decides otherwise, and text or
    // numbers, even "true" or 1, read as not shown.
    QTest::newRow("missing") << QVariant() << true;
    QTest::newRow("null") << QVariant::fromValue(nullptr) << true;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("text true") << QVariant("true") << false;
    QTest::newRow("number 1") << QVariant(qint64(1)) << false;
}

void CounterRecordsTest::staffOnline()
{
    QFETCH(QVariant, online);
    QFETCH(bool, shown);
    // The free function is called through the global scope because this slot's own name hides it
    // inside the class.
    QCOMPARE(::staffOnline(online), shown);
}

void CounterRecordsTest::productPictureAddress_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("loaded");
    // Only http and https addresses with a host are kept. As the HTTPS row shows, the scheme comes
    // back lowercased.
    QTest::newRow("http") << QVariant("http://pictures/1.png") << "http://pictures/1.png";
    QTest::newRow("https, capital scheme") << QVariant("HTTPS://pictures/1.png") << "https://pictures/1.png";
    QTest::newRow("missing") << QVariant() << "";
    QTest::newRow("empty") << QVariant("") << "";
    QTest::newRow("not text") << QVariant(qint64(7)) << "";
    // Local files, relative and absolute paths, qrc resources, hostless http and data addresses
    // all give an empty address.
    QTest::newRow("local file") << QVariant("file:///etc/passwd") << "";
    QTest::newRow("relative") << QVariant("pictures/1.png") << "";
    QTest::newRow("absolute path") << QVariant("/home/owner/1.png") << "";
    QTest::newRow("resource") << QVariant("qrc:/images/logo.png") << "";
    QTest::newRow("http without host") << QVariant("http:1.png") << "";
    QTest::newRow("data") << QVariant("data:image/png;base64,AAAA") << "";
}

void CounterRecordsTest::productPictureAddress()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, loaded);
    // Comparing through toString() lets an empty address match an empty string.
    QCOMPARE(::productPictureAddress(stored).toString(), loaded);
}

void CounterRecordsTest::productFields()
{
    // Store ids come only from a list. A single string is not wrapped into one.
    QCOMPARE(productStoreIds(QVariant()), QStringList());
    QCOMPARE(productStoreIds(QVariant("s1")), QStringList());
    QCOMPARE(productStoreIds(QVariantList{"s1", "s2"}), (QStringList{"s1", "s2"}));

    // Role matching is exact and case-sensitive: owner passes and Owner does not.
    QVERIFY(isAdminStoreRole(QVariant("owner")));
    QVERIFY(!isAdminStoreRole(QVariant("Owner")));
    QVERIFY(!isAdminStoreRole(QVariant()));
    QVERIFY(!isAdminStoreRole(QVariant("store")));
}

void CounterRecordsTest::recordIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "store-ikeja" << true;
    QTest::newRow("empty") << "" << false;
    // A slash would make the id a path. A lone dot or two dots are refused, while dots inside a
    // longer id are allowed.
    QTest::newRow("a path") << "s1/staff/u1" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("dots inside") << "a..b" << true;
}

void CounterRecordsTest::recordIds()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    // Every builder that takes an id must agree with isDocumentId, in each argument position. An
    // invalid id must give no value.
    QCOMPARE(isDocumentId(id), valid);
    QCOMPARE(storeRecordPath(id).has_value(), valid);
    QCOMPARE(staffRecordPath(id, "u1").has_value(), valid);
    QCOMPARE(staffRecordPath("s1", id).has_value(), valid);
    QCOMPARE(staffSalesSince(id, "u1", QDateTime::currentDateTime(), firebase::Query::Direction::Ascending).has_value(),
             valid);
}

void CounterRecordsTest::queries_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");

    // A UTC start pins the expected timestampValue text whatever the machine's zone.
    const QDateTime since(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    const QString ts = R"({"timestampValue":"2026-03-01T00:00:00.000Z"})";
    // Builds an equality filter on a string value, in the REST structured-query form.
    auto eq = [](const char* field, const QString& value) {
        return QStringLiteral(
                   R"({"fieldFilter":{"field":{"fieldPath":"%1"},"op":"EQUAL","value":{"stringValue":"%2"}}})")
            .arg(field, value);
    };
    const QString usedSince =
        QStringLiteral(R"({"fieldFilter":{"field":{"fieldPath":"usedAt"},"op":"GREATER_THAN_OR_EQUAL","value":%1}})")
            .arg(ts);
    // Parsed JSON arrays compare in order, so the builder must add its filters in exactly this
    // order. Only object key order is free.
    auto and3 = [](const QString& a, const QString& b, const QString& c) {
        return QStringLiteral(R"({"compositeFilter":{"filters":[%1,%2,%3],"op":"AND"}})").arg(a, b, c);
    };
    auto and2 = [](const QString& a, const QString& b) {
        return QStringLiteral(R"({"compositeFilter":{"filters":[%1,%2],"op":"AND"}})").arg(a, b);
    };
    // Adds from, then an optional orderBy, then an optional where. An empty where or order leaves
    // that key out entirely, as the staff-of-a-store row relies on.
    auto query = [](const char* collection, const QString& where, const QString& order = {}) {
        QString text = QStringLiteral(R"({"from":[{"collectionId":"%1"}])").arg(collection);
        if (!order.isEmpty())
            text += QStringLiteral(R"(,"orderBy":[%1])").arg(order);
        if (!where.isEmpty())
            text += QStringLiteral(R"(,"where":%1)").arg(where);
        return text + "}";
    };
    // Both sale orderings sort on usedAt, the same field the time filter uses.
    const QString ascending = R"({"direction":"ASCENDING","field":{"fieldPath":"usedAt"}})";
    const QString descending = R"({"direction":"DESCENDING","field":{"fieldPath":"usedAt"}})";

    QTest::newRow("staff sales, oldest first")
        << structured(staffSalesSince("s1", "u1", since, firebase::Query::Direction::Ascending))
        << "stores/s1/purchases " +
               query("purchases", and3(eq("staffId", "u1"), eq("status", "used"), usedSince), ascending);
    QTest::newRow("staff sales, newest first")
        << structured(staffSalesSince("s1", "u1", since, firebase::Query::Direction::Descending))
        << "stores/s1/purchases " +
               query("purchases", and3(eq("staffId", "u1"), eq("status", "used"), usedSince), descending);
    // Store sales carry no orderBy. Store purchases order ascending but filter on usedAt alone,
    // without status.
    QTest::newRow("store sales") << structured(storeSalesSince("s1", since))
                                 << "stores/s1/purchases " + query("purchases", and2(eq("status", "used"), usedSince));
    QTest::newRow("store purchases") << structured(storePurchasesSince("s1", since))
                                     << "stores/s1/purchases " + query("purchases", usedSince, ascending);
    QTest::newRow("stores of an owner") << structured(storesOfOwner("o1"))
                                        << "stores " + query("stores", eq("ownerId", "o1"));
    QTest::newRow("admin store") << structured(adminStoreOf("o1"))
                                 << "stores " + query("stores", and2(eq("role", "owner"), eq("ownerId", "o1")));
    QTest::newRow("staff of a store") << structured(staffOfStore("s1")) << "stores/s1/staff " + query("staff", {});
    // chopped(1) drops the closing brace so that a limit of 1 can be appended.
    QTest::newRow("one staff member") << structured(staffMemberOfStore("s1", "u1"))
                                      << "stores/s1/staff " + query("staff", eq("uid", "u1")).chopped(1) +
                                             R"(,"limit":1})";
    QTest::newRow("products of an owner")
        << structured(productsOfOwner("o1")) << "products " + query("products", eq("ownerId", "o1"));
    // Membership in the storeIds array uses ARRAY_CONTAINS rather than EQUAL.
    QTest::newRow("products of a store")
        << structured(productsOfStore("s1"))
        << "products " +
               query(
                   "products",
                   R"({"fieldFilter":{"field":{"fieldPath":"storeIds"},"op":"ARRAY_CONTAINS","value":{"stringValue":"s1"}}})");
}

void CounterRecordsTest::queries()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    // Key order in the client's JSON is its own: compare as parsed objects.
    const qsizetype split = built.indexOf(u' ');
    // Each side is split at its first space. For none or invalid, indexOf gives -1, so left takes
    // the whole word and mid(0) the whole text, which parses to a null document and fails the
    // second comparison.
    QCOMPARE(built.left(split), expected.left(expected.indexOf(u' ')));
    QCOMPARE(QJsonDocument::fromJson(built.mid(split + 1).toUtf8()),
             QJsonDocument::fromJson(expected.mid(expected.indexOf(u' ') + 1).toUtf8()));
}

void CounterRecordsTest::startOfDayIsLocalMidnight()
{
    // A time just before midnight must map to the start of its own local day, not the next one.
    const QDateTime evening(QDate(2026, 5, 4), QTime(23, 59, 30));
    const QDateTime midnight = startOfDay(evening);
    QCOMPARE(midnight.toLocalTime().date(), QDate(2026, 5, 4));
    QCOMPARE(midnight.toLocalTime().time(), QTime(0, 0));
    // Applying startOfDay to a midnight must return it unchanged.
    QCOMPARE(startOfDay(midnight), midnight);
}

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(CounterRecordsTest)
#include "counter_records_test.moc"
