/*
 * Turns a list of purchase documents into payout rows and builds the backend's request values from
 * them. summarisePayout walks the purchases in the given order. It adds up each purchase's net
 * amount and merges its item lines by exact name, with rowOfName mapping each name to its index in
 * rows. payoutRequestValues then writes the requester, the rows and both totals as ordered JSON.
 */
#include "payout_rows.h"

#include "json_text.h"
#include "number_text.h"
#include "purchase_record.h"

#include <QHash>

PayoutSummary summarisePayout(const QList<firebase::DocumentSnapshot>& purchases)
{
    PayoutSummary summary;
    QHash<QString, qsizetype> rowOfName;
    for (const firebase::DocumentSnapshot& purchase : purchases) {
        // netTotal comes from each purchase's own netAmount field, not from its lines, so it can
        // differ from itemsTotal.
        summary.netTotal += purchaseMoney(purchase.value(QStringLiteral("netAmount")));
        for (const QVariantMap& entry : purchaseLines(purchase.value(QStringLiteral("items")))) {
            const PurchaseLine line = purchaseLine(entry);
            auto row = rowOfName.constFind(line.name);
            // Unit price and barcode come from the first entry seen with this name. With purchases
            // newest first, that is the newest purchase's line: "Tea" at 100 and then at 120 in an
            // older purchase keeps unitPrice 100.
            if (row == rowOfName.constEnd()) {
                const auto barcode = variantAsText(entry.value(QStringLiteral("barcode")));
                // qty and total start at zero and are added below, in the same way as for rows
                // already present.
                summary.rows.append(PayoutRow{line.name, 0, line.price, barcode.value_or(QStringLiteral("code")), 0});
                row = rowOfName.insert(line.name, summary.rows.size() - 1);
            }
            PayoutRow& target = summary.rows[*row];
            target.qty += line.qty;
            // Each occurrence counts at its own line's price: 2 at 100 plus 1 at 120 gives a total
            // of 320, even though unitPrice shows 100.
            target.total += line.price * static_cast<double>(line.qty);
        }
    }
    for (const PayoutRow& row : summary.rows)
        summary.itemsTotal += row.total;
    return summary;
}

ActionValues payoutRequestValues(const PayoutRequester& requester, const PayoutSummary& summary)
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const PayoutRow& row : summary.rows) {
        items.push_back({{"name", row.name.toStdString()},
                         {"qty", row.qty},
                         {"unitPrice", row.unitPrice},
                         {"barcode", row.barcode.toStdString()}});
    }
    // ordered_json keeps these keys, and each item's keys, in the order written here; items carry
    // unitPrice but not their row total.
    return {{"storeId", requester.storeId.toStdString()},
            {"storeName", requester.storeName.toStdString()},
            {"staffId", requester.staffId.toStdString()},
            {"staffName", requester.staffName.toStdString()},
            {"staffEmail", requester.staffEmail.toStdString()},
            {"items", std::move(items)},
            {"total", summary.itemsTotal},
            {"netAmount", summary.netTotal}};
}
