/*
 * Turns payout records into the maps the payout sheets bind to. payoutCard builds one history card
 * and nests one payoutLineEntry per stored line, while payoutItemCard builds one breakdown card.
 * Amounts go through formatNaira, times through payoutTimeText, and missing texts show as "-".
 */
#include "payout_card.h"

#include "store_analytics.h"

#include <QLocale>

QString payoutTimeText(const std::optional<QDateTime>& createdAt)
{
    if (!createdAt)
        return QStringLiteral("-");
    // A fixed US English locale keeps month names and AM/PM independent of the device language;
    // the time is converted to local time first, so a local 14:05 shows as "02:05 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(createdAt->toLocalTime(), QStringLiteral("dd MMM yyyy • hh:mm AP"));
}

namespace {

QString textOrDash(const QString& text)
{
    // An empty text, not only a missing one, shows "-".
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

QVariantMap payoutLineEntry(const PayoutLine& line)
{
    // Quantity and price as stored, without number formatting.
    return {{QStringLiteral("name"), line.name.value_or(QStringLiteral("-"))},
            {QStringLiteral("detail"), QStringLiteral("Qty: ") + line.qty.value_or(QStringLiteral("-")) +
                                           QStringLiteral("  Price: ₦") +
                                           line.unitPrice.value_or(QStringLiteral("0"))}};
}

QVariantMap payoutCard(const PayoutRecord& payout)
{
    // Without bank details, or without one of their fields, the line shows "-".
    const PayoutBankDetails bank = payout.bankDetails.value_or(PayoutBankDetails{});
    QVariantList items;
    for (const PayoutLine& line : payout.items)
        items.append(payoutLineEntry(line));
    // The history sheet's LiveListModel lists these same keys as its roles.
    return {{QStringLiteral("id"), payout.id},
            {QStringLiteral("time"), payoutTimeText(payout.createdAt)},
            {QStringLiteral("status"), payout.statusLabel()},
            {QStringLiteral("paid"), payout.isPaid()},
            {QStringLiteral("staff"), QStringLiteral("Staff: ") + payout.name},
            {QStringLiteral("email"), QStringLiteral("Email: ") + payout.email},
            {QStringLiteral("net"), QStringLiteral("Net Amount: ") + formatNaira(payout.netAmount)},
            {QStringLiteral("revenue"), QStringLiteral("Revenue: ") + formatNaira(payout.total)},
            {QStringLiteral("bankName"), QStringLiteral("Bank: ") + textOrDash(bank.bankName)},
            {QStringLiteral("accountName"), QStringLiteral("Account Name: ") + textOrDash(bank.accountName)},
            {QStringLiteral("accountNumber"), QStringLiteral("Account Number: ") + textOrDash(bank.accountNumber)},
            {QStringLiteral("items"), items}};
}

QVariantMap payoutItemCard(const PayoutItemRecord& item)
{
    // detail spans two lines, amount then net, joined by a newline.
    return {{QStringLiteral("title"), QStringLiteral("Token: ") + item.token},
            {QStringLiteral("detail"), QStringLiteral("Amount: ") + formatNaira(item.amount) + QLatin1Char('\n') +
                                           QStringLiteral("Net: ") + formatNaira(item.netAmount)}};
}
