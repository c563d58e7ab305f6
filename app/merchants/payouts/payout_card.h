#pragma once

#include "payout_records.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

// What the payout history shows of a payout and of a payout item, as view models.

// "05 Mar 2026 • 09:07 AM", in local time; "-" without a time.
QString payoutTimeText(const std::optional<QDateTime>& createdAt);

// A payout's card: id, time, status (upper-cased), paid, staff, email, net, revenue, bankName,
// accountName, accountNumber, and items ({name, detail}) for the items sheet.
QVariantMap payoutCard(const PayoutRecord& payout);

// One line of the items sheet: {name, detail} with detail "Qty: 2  Price: ₦1500.0".
QVariantMap payoutLineEntry(const PayoutLine& line);

// One card of the breakdown sheet: {title, detail}.
QVariantMap payoutItemCard(const PayoutItemRecord& item);
