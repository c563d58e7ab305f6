// The emulator runs any query without an index; a real project refuses one that needs a composite
// index it lacks. This derives, from every query the module builds, the composite index Firestore
// would ask for, and holds firestore.indexes.json to exactly that set.

#include "payout_records.h"
#include "purchase_record.h"
#include "store_records.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using firebase::Query;
using Op = firebase::Query::Operator;

namespace {

// "purchases staffId,status|usedAt:DESCENDING": the collection, the equality fields (their order
// does not matter to Firestore, so sorted) and the ordered fields with their directions.
using IndexKey = QString;

IndexKey indexKey(const QString& collection, QStringList equalities, const QStringList& orders)
{
    equalities.sort();
    return collection + u' ' + equalities.join(u',') + u'|' + orders.join(u',');
}

QJsonArray fieldFilters(const QJsonObject& where)
{
    if (where.contains(QLatin1String("fieldFilter")))
        return QJsonArray{where};
    return where.value(QLatin1String("compositeFilter")).toObject().value(QLatin1String("filters")).toArray();
}

QString fieldPathOf(const QJsonObject& fieldReference)
{
    return fieldReference.value(QLatin1String("fieldPath")).toString();
}

// Firestore answers from single-field indexes a query on equalities alone, or one that ranges
// over and orders by a single field; anything else needs a composite index: the equality fields,
// then the order (the range field ascending when the query names no order).
std::optional<IndexKey> requiredIndex(const QJsonObject& body)
{
    const QString collection =
        body.value(QLatin1String("from")).toArray().first().toObject().value(QLatin1String("collectionId")).toString();

    QStringList equalities;
    QStringList rangeFields;
    for (const auto filter : fieldFilters(body.value(QLatin1String("where")).toObject())) {
        const QJsonObject field = filter.toObject().value(QLatin1String("fieldFilter")).toObject();
        const QString path = fieldPathOf(field.value(QLatin1String("field")).toObject());
        const QString op = field.value(QLatin1String("op")).toString();
        if (op == QLatin1String("EQUAL") || op == QLatin1String("ARRAY_CONTAINS"))
            equalities.append(op == QLatin1String("EQUAL") ? path : path + QLatin1String(":CONTAINS"));
        else if (!rangeFields.contains(path))
            rangeFields.append(path);
    }
    QStringList orders;
    for (const auto order : body.value(QLatin1String("orderBy")).toArray()) {
        const QJsonObject key = order.toObject();
        orders.append(fieldPathOf(key.value(QLatin1String("field")).toObject()) + u':' +
                      key.value(QLatin1String("direction")).toString());
    }
    if (orders.isEmpty() && !rangeFields.isEmpty())
        orders.append(rangeFields.first() + QLatin1String(":ASCENDING"));

    if (orders.isEmpty() || (equalities.isEmpty() && orders.size() == 1))
        return std::nullopt;
    return indexKey(collection, equalities, orders);
}

// The file's index, read the same way: leading ascending fields are the equality part, as long
// as the rest still holds at least one field to order by.
IndexKey fileIndexKey(const QJsonObject& index, const QSet<IndexKey>& required)
{
    const QString collection = index.value(QLatin1String("collectionGroup")).toString();
    QStringList fields;
    for (const auto field : index.value(QLatin1String("fields")).toArray()) {
        const QJsonObject entry = field.toObject();
        const QString path = entry.value(QLatin1String("fieldPath")).toString();
        fields.append(entry.contains(QLatin1String("arrayConfig"))
                          ? path + QLatin1String(":CONTAINS")
                          : path + u':' + entry.value(QLatin1String("order")).toString());
    }
    // The split that names a required index, if any does; otherwise all but the last field.
    for (qsizetype split = fields.size() - 1; split >= 0; --split) {
        QStringList equalities;
        for (const QString& field : fields.mid(0, split))
            equalities.append(QString(field).remove(QLatin1String(":ASCENDING")));
        IndexKey key = indexKey(collection, equalities, fields.mid(split));
        if (required.contains(key))
            return key;
    }
    return collection + QLatin1String(" (unused) ") + fields.join(u',');
}

QList<Query> everyQuery()
{
    const QString store = QStringLiteral("store-1");
    const QString uid = QStringLiteral("uid-1");
    const QDateTime now = QDateTime::currentDateTime();
    return {
        *staffSalesSince(store, uid, now, Query::Direction::Ascending),
        *staffSalesSince(store, uid, now, Query::Direction::Descending),
        *storeSalesSince(store, now),
        *storePurchasesSince(store, now),
        staffPayoutOfDay(uid, startOfDay(now)),
        staffPayoutsSince(uid, now),
        storePayouts(store),
        storePayoutsSince(store, now),
        payoutItemsOf(store, QStringLiteral("payout-1")),
        storesOfOwner(uid),
        adminStoreOf(uid),
        *staffOfStore(store),
        *staffMemberOfStore(store, uid),
        productsOfOwner(uid),
        productsOfStore(store),
        merchantUserOf(uid),
    };
}

} // namespace

class FirestoreIndexesTest : public QObject {
    Q_OBJECT

private slots:
    void derivedIndex_data();
    void derivedIndex();
    void fileHoldsExactlyTheIndexesTheQueriesNeed();
};

void FirestoreIndexesTest::derivedIndex_data()
{
    QTest::addColumn<QJsonObject>("query");
    QTest::addColumn<QString>("index");
    const Query items(QStringLiteral("shops/s/items"));
    const auto body = [](const Query& query) { return query.structuredQuery().value(); };
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(0);
    QTest::newRow("equalities only") << body(items.where("a", Op::Equal, 1).where("b", Op::Equal, 2)) << QString();
    QTest::newRow("one field ranged and ordered")
        << body(items.where("t", Op::GreaterThanOrEqual, moment).orderBy("t", Query::Direction::Descending))
        << QString();
    QTest::newRow("equality and range, no order")
        << body(items.where("b", Op::Equal, 1).where("t", Op::LessThan, moment))
        << QStringLiteral("items b|t:ASCENDING");
    QTest::newRow("equalities sorted, order kept")
        << body(items.where("z", Op::Equal, 1).where("a", Op::Equal, 2).orderBy("t", Query::Direction::Descending))
        << QStringLiteral("items a,z|t:DESCENDING");
    QTest::newRow("two orders") << body(items.orderBy("a").orderBy("b", Query::Direction::Descending))
                                << QStringLiteral("items |a:ASCENDING,b:DESCENDING");
    QTest::newRow("array membership and order") << body(items.where("tags", Op::ArrayContains, "x").orderBy("t"))
                                                << QStringLiteral("items tags:CONTAINS|t:ASCENDING");
}

void FirestoreIndexesTest::derivedIndex()
{
    QFETCH(QJsonObject, query);
    QFETCH(QString, index);
    QCOMPARE(requiredIndex(query).value_or(QString()), index);
}

void FirestoreIndexesTest::fileHoldsExactlyTheIndexesTheQueriesNeed()
{
    QSet<IndexKey> required;
    for (const Query& query : everyQuery()) {
        const auto structured = query.structuredQuery();
        QVERIFY2(structured.ok(), qPrintable(query.collectionPath()));
        if (const auto index = requiredIndex(structured.value()))
            required.insert(*index);
    }

    QFile file(QStringLiteral(BREVLO_FIRESTORE_INDEXES));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    QSet<IndexKey> shipped;
    const QJsonArray indexes = document.object().value(QLatin1String("indexes")).toArray();
    for (const auto index : indexes) {
        QCOMPARE(index.toObject().value(QLatin1String("queryScope")).toString(), QStringLiteral("COLLECTION"));
        shipped.insert(fileIndexKey(index.toObject(), required));
    }
    QCOMPARE(shipped.size(), indexes.size()); // no index twice

    QStringList missing = (required - shipped).values();
    QStringList unused = (shipped - required).values();
    missing.sort();
    unused.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(QLatin1String("; "))));
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("no query uses: ") + unused.join(QLatin1String("; "))));
}

QTEST_GUILESS_MAIN(FirestoreIndexesTest)
#include "firestore_indexes_test.moc"
