#pragma once

#include <firebase/result.h>

#include <QString>
#include <QVariantList>
#include <nlohmann/json.hpp>

#include <optional>

// The purchase under verification at the counter: the backend's purchase view with a
// verification item (required and scanned counts) in place of each item.

// A whole number from a number or its text: a real such as 2.0 is none, and so is null.
std::optional<qint64> wholeNumber(const nlohmann::ordered_json& value);

// Copies of the view's items with "_requiredQty" (their qty, else 1), "_scannedQty" 0 and
// "_verified" false; an error for an element that is not an object.
firebase::Result<nlohmann::ordered_json> createVerificationItems(const nlohmann::ordered_json& items);

// The pending purchase of a purchase view, none when the view has no items (missing, not a
// list, empty); token is the code that was validated, used when the view names none.
// An error for an item that is not an object.
firebase::Result<std::optional<nlohmann::ordered_json>> pendingPurchaseFrom(const nlohmann::ordered_json& view,
                                                                            const QString& token);

// The verification session's id as text; none when missing, null or blank.
std::optional<QString> verificationSessionId(const nlohmann::ordered_json& pending);

// Replaces item index with a copy carrying the backend's counts; false when there is no
// object there.
bool applyItemCounts(nlohmann::ordered_json& pending, int index, qint64 scanned, qint64 required);

// What the counter shows of the items' progress.
struct VerificationProgress {
    qint64 scanned = 0;
    qint64 required = 0; // each item counted at least once
    qint64 itemsShort = 0; // items scanned fewer times than that
    QVariantList rows; // per item: name, scanned, required, verified
    // Item by item: scans beyond one item's count never stand in for another item's.
    [[nodiscard]] bool allVerified() const
    {
        return required > 0 && itemsShort == 0;
    }
};
// The verification dialog's figures: a missing or unreadable count is 0, a required count
// below 1 is 1, in the rows too.
VerificationProgress dialogProgress(const nlohmann::ordered_json& pending);
// The dashboard summary's figures: a missing or unreadable required count is 1; rows show it
// as read, even when below 1.
VerificationProgress summaryProgress(const nlohmann::ordered_json& pending);

// The pending purchase as the counter works on it.
class PendingPurchase {
public:
    // None when the view has no items; an error for an item that is not an object.
    static firebase::Result<std::optional<PendingPurchase>> fromView(const nlohmann::ordered_json& view,
                                                                     const QString& token);

    [[nodiscard]] const nlohmann::ordered_json& json() const
    {
        return m_json;
    }
    [[nodiscard]] nlohmann::ordered_json items() const
    {
        return m_json.value("items", nlohmann::ordered_json());
    }
    [[nodiscard]] std::optional<QString> sessionId() const
    {
        return verificationSessionId(m_json);
    }
    // The backend's counts for item index; false when there is no such item.
    bool applyCounts(int index, qint64 scanned, qint64 required)
    {
        return applyItemCounts(m_json, index, scanned, required);
    }
    [[nodiscard]] VerificationProgress progress() const
    {
        return dialogProgress(m_json);
    }
    [[nodiscard]] VerificationProgress summary() const
    {
        return summaryProgress(m_json);
    }

private:
    explicit PendingPurchase(nlohmann::ordered_json json) : m_json(std::move(json)) { }
    nlohmann::ordered_json m_json;
};
