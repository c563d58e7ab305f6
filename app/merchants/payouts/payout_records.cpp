/*
 * Reads payout and payout-item documents into plain records, keeping the struct defaults for any
 * field that is missing or of the wrong type. Money counts only when stored as a number. Texts go
 * through variantAsText, or through a strict string check for the ids. Also builds the Firestore
 * queries on `payouts` and `payout_items`: by staff or store, bounded by createdAt and ordered on
 * it, apart from the plain store and item queries.
 */
#include "payout_records.h"

#include "json_text.h"
#include "purchase_record.h"

using firebase::Query;
using Op = firebase::Query::Operator;

namespace {

// Shared names, so the queries and the record reader use the same collection and field.
const QString kPayouts = QStringLiteral("payouts");
const QString kCreatedAt = QStringLiteral("createdAt");

// Only a value stored as a string counts; any other type gives nothing, and the caller's id
// becomes empty.
std::optional<QString> textField(const QVariantMap& record, const QString& field)
{
    const QVariant value = record.value(field);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<PayoutBankDetails> bankDetailsOf(const QVariant& value)
{
    // A value that is not a map gives no bank details; a map missing a field gives an empty string
    // for it.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap bank = value.toMap();
    return PayoutBankDetails{variantAsText(bank.value(QStringLiteral("bankName"))).value_or(QString()),
                             variantAsText(bank.value(QStringLiteral("accountNumber"))).value_or(QString()),
                             variantAsText(bank.value(QStringLiteral("accountName"))).value_or(QString())};
}

QList<PayoutLine> linesOf(const QVariant& items)
{
    QList<PayoutLine> lines;
    // Each field of a line stays optional, so a missing qty or price remains nothing for
    // payoutLineEntry to replace.
    for (const QVariantMap& line : purchaseLines(items)) {
        lines.append(PayoutLine{variantAsText(line.value(QStringLiteral("name"))),
                                variantAsText(line.value(QStringLiteral("qty"))),
                                variantAsText(line.value(QStringLiteral("unitPrice")))});
    }
    return lines;
}

} // namespace

double payoutMoney(const QVariant& value)
{
    // Only Int, LongLong and Double convert; a text such as "1500", a bool, or an unsigned or
    // float type falls to 0.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return 0;
    }
}

PayoutRecord PayoutRecord::fromSnapshot(const firebase::DocumentSnapshot& document)
{
    const QVariantMap& data = document.data();
    PayoutRecord record;
    // The id comes from the document itself, not from its data.
    record.id = document.id();
    record.staffId = textField(data, QStringLiteral("staffId")).value_or(QString());
    record.storeId = textField(data, QStringLiteral("storeId")).value_or(QString());
    const QVariant createdAt = data.value(kCreatedAt);
    // createdAt is kept only when stored as a date-time; otherwise it stays empty and the card
    // shows "-".
    if (createdAt.typeId() == QMetaType::QDateTime)
        record.createdAt = createdAt.toDateTime();
    // A missing or non-text status keeps the default "pending".
    if (const auto status = variantAsText(data.value(QStringLiteral("status"))))
        record.status = *status;
    record.total = payoutMoney(data.value(QStringLiteral("total")));
    record.netAmount = payoutMoney(data.value(QStringLiteral("netAmount")));
    record.bankDetails = bankDetailsOf(data.value(QStringLiteral("bankDetails")));
    record.items = linesOf(data.value(QStringLiteral("items")));
    // Missing name and email keep the defaults "Unknown Staff" and "-".
    if (const auto name = variantAsText(data.value(QStringLiteral("name"))))
        record.name = *name;
    if (const auto email = variantAsText(data.value(QStringLiteral("email"))))
        record.email = *email;
    return record;
}

bool PayoutRecord::isPaid() const
{
    // Exact, case-sensitive match: "Paid" or "PAID" counts as not paid.
    return status == QLatin1String("paid");
}

QString PayoutRecord::statusLabel() const
{
    // For example "pending" becomes "PENDING".
    return status.toUpper();
}

PayoutItemRecord PayoutItemRecord::fromSnapshot(const firebase::DocumentSnapshot& document)
{
    const QVariantMap& data = document.data();
    PayoutItemRecord item;
    if (const auto token = variantAsText(data.value(QStringLiteral("token"))))
        item.token = *token;
    item.amount = payoutMoney(data.value(QStringLiteral("amount")));
    item.netAmount = payoutMoney(data.value(QStringLiteral("netAmount")));
    return item;
}

Query staffPayoutOfDay(const QString& staffUid, const QDateTime& dayStart)
{
    // The first of the day in creation order, should there be more than one.
    return Query(kPayouts)
        .where(QStringLiteral("staffId"), Op::Equal, staffUid)
        .where(kCreatedAt, Op::GreaterThanOrEqual, dayStart)
        .where(kCreatedAt, Op::LessThan, dayStart.addDays(1))
        .orderBy(kCreatedAt)
        .limit(1);
}

Query staffPayoutsSince(const QString& staffUid, const QDateTime& since)
{
    // Newest first, with no limit.
    return Query(kPayouts)
        .where(QStringLiteral("staffId"), Op::Equal, staffUid)
        .where(kCreatedAt, Op::GreaterThanOrEqual, since)
        .orderBy(kCreatedAt, Query::Direction::Descending);
}

Query storePayouts(const QString& storeId)
{
    // Only the store filter, with no ordering or limit.
    return Query(kPayouts).where(QStringLiteral("storeId"), Op::Equal, storeId);
}

Query storePayoutsSince(const QString& storeId, const QDateTime& since)
{
    // Builds on storePayouts, so both queries share the same store filter.
    return storePayouts(storeId)
        .where(kCreatedAt, Op::GreaterThanOrEqual, since)
        .orderBy(kCreatedAt, Query::Direction::Descending);
}

Query payoutItemsOf(const QString& storeId, const QString& payoutId)
{
    // Both filters are equality, so an item shows only when its storeId and payoutId both match.
    return Query(QStringLiteral("payout_items"))
        .where(QStringLiteral("storeId"), Op::Equal, storeId)
        .where(QStringLiteral("payoutId"), Op::Equal, payoutId);
}
