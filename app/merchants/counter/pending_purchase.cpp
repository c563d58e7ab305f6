/*
 * Builds and reads the counter's pending purchase as JSON. A purchase view is copied, and each of
 * its items gains required and scanned counts. The total, reference, token and session fields are
 * filled in when they are absent. The backend's counts later replace an item's counts. Progress
 * folds the items into totals and QML rows under two rule sets, one for the dialog and one for the
 * summary. PendingPurchase wraps this JSON and can only be built through fromView.
 */
#include "pending_purchase.h"

#include "json_text.h"
#include "number_text.h"

#include <QVariantMap>

#include <algorithm>

using nlohmann::ordered_json;

std::optional<qint64> wholeNumber(const ordered_json& value)
{
    // An unsigned value above INT64_MAX does not fit in qint64, so it goes through the text
    // reading like any value that is not an integer.
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<quint64>() > quint64(INT64_MAX)))
        return value.get<qint64>();
    const auto text = jsonAsText(value);
    return text ? wholeNumberFromText(*text) : std::nullopt;
}

firebase::Result<ordered_json> createVerificationItems(const ordered_json& items)
{
    ordered_json verificationItems = ordered_json::array();
    for (const ordered_json& item : items) {
        // The first item that is not an object ends the whole call, and no partial list is
        // returned.
        if (!item.is_object())
            return firebase::Error{QStringLiteral("invalid-purchase"),
                                   QStringLiteral("a purchase item is not an object")};
        ordered_json copy = item;
        // With no qty, the null value gives none, so the required count is 1. A qty of 2 gives 2,
        // and a qty of 0 stays 0 here; the progress functions later count it as 1.
        copy["_requiredQty"] = wholeNumber(item.value("qty", ordered_json())).value_or(1);
        copy["_scannedQty"] = 0;
        copy["_verified"] = false;
        verificationItems.push_back(std::move(copy));
    }
    return verificationItems;
}

namespace {

// The value under key unless it is missing or null.
const ordered_json* present(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    // A key whose value is null counts as missing.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace

firebase::Result<std::optional<ordered_json>> pendingPurchaseFrom(const ordered_json& view, const QString& token)
{
    const auto items = view.find("items");
    // A view without usable items is not an error; it yields an empty optional.
    if (items == view.end() || !items->is_array() || items->empty())
        return std::optional<ordered_json>();

    firebase::Result<ordered_json> verificationItems = createVerificationItems(*items);
    if (!verificationItems.ok())
        return verificationItems.error();
    ordered_json pending = view;
    pending["items"] = std::move(verificationItems.value());
    // amount wins over total. For example, {amount: 12, total: 10} gives total 12, and a view with
    // neither gives total 0.
    if (const ordered_json* amount = present(view, "amount"))
        pending["total"] = *amount;
    else if (const ordered_json* total = present(view, "total"))
        pending["total"] = *total;
    else
        pending["total"] = 0;
    if (!present(view, "reference"))
        pending["reference"] = "";
    if (!present(view, "token"))
        pending["token"] = token.toStdString();
    // contains is used here rather than present, so a null session id already in the view is kept.
    // Only a missing key is set to null.
    if (!view.contains("verificationSessionId"))
        pending["verificationSessionId"] = nullptr;
    return std::optional(std::move(pending));
}

std::optional<QString> verificationSessionId(const ordered_json& pending)
{
    const auto found = pending.find("verificationSessionId");
    if (found == pending.end())
        return std::nullopt;
    auto text = jsonAsText(*found);
    // A session id that reads as blank text counts as none, the same as a missing one.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

bool applyItemCounts(ordered_json& pending, int index, qint64 scanned, qint64 required)
{
    const auto items = pending.find("items");
    // An index out of range, a missing items list or an element that is not an object leaves the
    // purchase untouched.
    if (items == pending.end() || !items->is_array() || index < 0 || std::size_t(index) >= items->size() ||
        !(*items)[index].is_object())
        return false;
    // The item's other fields are kept; only the three count fields are overwritten.
    ordered_json updated = (*items)[index];
    updated["_scannedQty"] = scanned;
    updated["_requiredQty"] = required;
    // An item is verified only when scanned reaches required. For example, 2 of 3 gives false and
    // 3 of 3 gives true.
    updated["_verified"] = scanned >= required;
    (*items)[index] = std::move(updated);
    return true;
}

namespace {

struct CountRules {
    qint64 missingRequired;
    bool rowsRaiseRequired;
};

VerificationProgress progress(const ordered_json& pending, CountRules rules)
{
    VerificationProgress figures;
    const auto items = pending.find("items");
    if (items == pending.end() || !items->is_array())
        return figures;
    for (const ordered_json& item : *items) {
        if (!item.is_object())
            continue;
        const qint64 scanned = wholeNumber(item.value("_scannedQty", ordered_json())).value_or(0);
        // With the dialog rules, a missing _requiredQty reads as 0, so it is counted as 1 and
        // shown as 1. With the summary rules, a required count of 0 is counted as 1 but shown as
        // 0. Its row is then marked verified even though the item still counts as short.
        const qint64 required = wholeNumber(item.value("_requiredQty", ordered_json())).value_or(rules.missingRequired);
        const qint64 counted = std::max<qint64>(required, 1);
        const qint64 shown = rules.rowsRaiseRequired ? counted : required;
        figures.scanned += scanned;
        figures.required += counted;
        // Shortness is counted per item, so surplus scans of one item cannot make up for another.
        figures.itemsShort += scanned < counted ? 1 : 0;
        figures.rows.append(QVariantMap{
            {QStringLiteral("name"), jsonAsText(item.value("name", ordered_json())).value_or(QStringLiteral("Item"))},
            {QStringLiteral("scanned"), scanned},
            {QStringLiteral("required"), shown},
            {QStringLiteral("verified"), scanned >= shown},
        });
    }
    return figures;
}

} // namespace

VerificationProgress dialogProgress(const ordered_json& pending)
{
    return progress(pending, {0, true});
}

VerificationProgress summaryProgress(const ordered_json& pending)
{
    return progress(pending, {1, false});
}

firebase::Result<std::optional<PendingPurchase>> PendingPurchase::fromView(const ordered_json& view,
                                                                           const QString& token)
{
    firebase::Result<std::optional<ordered_json>> built = pendingPurchaseFrom(view, token);
    if (!built.ok())
        return built.error();
    // A view without items gives none, not an error.
    if (!built.value())
        return std::optional<PendingPurchase>();
    return std::optional(PendingPurchase(std::move(*built.value())));
}
