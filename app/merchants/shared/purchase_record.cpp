/*
 * Reads purchase records and builds the queries that fetch them. Fields are read leniently through
 * their text: bad money becomes 0, a bad quantity becomes 1, and only list entries that are maps
 * count as lines. counterFigures sums store shares and quantities for used purchases only. Each
 * query starts from the store's purchases path and gives nothing when that path cannot be made
 * from the store id.
 */
#include "purchase_record.h"

#include "json_text.h"
#include "naira_format.h"
#include "number_text.h"
#include "store_records.h"

#include <algorithm>

using firebase::Query;
using Op = firebase::Query::Operator;

// A value with no text, or with text that is not a finite decimal, is 0.
double purchaseMoney(const QVariant& value)
{
    return decimalFromText(variantAsText(value).value_or(QString())).value_or(0.0);
}

// A missing or non-whole quantity counts as 1, so a line with no qty still adds one item.
qint64 purchaseLineQuantity(const QVariant& qty)
{
    return wholeNumberFromText(variantAsText(qty).value_or(QString())).value_or(1);
}

// An amount of 2,800 gives 2,600; an amount of 150 gives 0, not -50.
double storeShare(double amount)
{
    return std::max(amount - kServiceCharge, 0.0);
}

PurchaseLine purchaseLine(const QVariantMap& line)
{
    return PurchaseLine{variantAsText(line.value(QStringLiteral("name"))).value_or(QStringLiteral("Item")),
                        purchaseLineQuantity(line.value(QStringLiteral("qty"))),
                        purchaseMoney(line.value(QStringLiteral("price"))),
                        variantAsText(line.value(QStringLiteral("barcode"))).value_or(QString())};
}

QList<QVariantMap> purchaseLines(const QVariant& items)
{
    QList<QVariantMap> lines;
    if (items.typeId() != QMetaType::QVariantList)
        return lines;
    for (const QVariant& line : items.toList()) {
        if (line.typeId() == QMetaType::QVariantMap)
            lines.append(line.toMap());
    }
    return lines;
}

// Only a string status of exactly "used" counts; a status of another type does not.
bool isUsedPurchase(const QVariantMap& record)
{
    const QVariant status = record.value(QStringLiteral("status"));
    return status.typeId() == QMetaType::QString && status.toString() == QLatin1String("used");
}

// A purchase that is not used adds neither earnings nor items. Example: one used purchase of 2,800
// with lines of qty 2 and no qty gives earnings of 2,600 and 3 items.
CounterFigures counterFigures(const QList<firebase::DocumentSnapshot>& records)
{
    CounterFigures figures;
    for (const firebase::DocumentSnapshot& record : records) {
        if (!isUsedPurchase(record.data()))
            continue;
        figures.earnings += storeShare(purchaseMoney(record.value(QStringLiteral("amount"))));
        for (const QVariantMap& line : purchaseLines(record.value(QStringLiteral("items"))))
            figures.itemsSold += purchaseLineQuantity(line.value(QStringLiteral("qty")));
    }
    return figures;
}

QString formatEarnings(double earnings)
{
    // The zero loop stops at the dot, which two decimals always give, so zeros in the whole part,
    // as in 2,600, are never chopped.
    QString text = groupedAmount(earnings, 2);
    // Decimals only where there are any: "2,600.00" reads "2,600", "1,000.50" reads "1,000.5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QDateTime startOfDay(const QDateTime& now)
{
    // The date is taken in local time, so the day is the user's own even when now is in another
    // time zone.
    return now.toLocalTime().date().startOfDay();
}

namespace {

std::optional<Query> purchasesOf(const QString& storeId)
{
    // No path for the id means no query.
    const auto store = storeRecordPath(storeId);
    if (!store)
        return std::nullopt;
    return Query(*store + QStringLiteral("/purchases"));
}

} // namespace

std::optional<Query> staffSalesSince(const QString& storeId, const QString& staffUid, const QDateTime& since,
                                     Query::Direction direction)
{
    const auto purchases = purchasesOf(storeId);
    if (!purchases)
        return std::nullopt;
    return purchases->where(QStringLiteral("staffId"), Op::Equal, staffUid)
        .where(QStringLiteral("status"), Op::Equal, QStringLiteral("used"))
        .where(QStringLiteral("usedAt"), Op::GreaterThanOrEqual, since)
        .orderBy(QStringLiteral("usedAt"), direction);
}

std::optional<Query> storeSalesSince(const QString& storeId, const QDateTime& since)
{
    const auto purchases = purchasesOf(storeId);
    if (!purchases)
        return std::nullopt;
    return purchases->where(QStringLiteral("status"), Op::Equal, QStringLiteral("used"))
        .where(QStringLiteral("usedAt"), Op::GreaterThanOrEqual, since);
}

std::optional<Query> storePurchasesSince(const QString& storeId, const QDateTime& since)
{
    const auto purchases = purchasesOf(storeId);
    if (!purchases)
        return std::nullopt;
    return purchases->where(QStringLiteral("usedAt"), Op::GreaterThanOrEqual, since).orderBy(QStringLiteral("usedAt"));
}
