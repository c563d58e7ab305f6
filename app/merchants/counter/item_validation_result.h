#pragma once

#include "backend_reply.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// What one reply of the item validation means for the counter.

// A result dialog: the title in red, the message, then what is known of the item.
struct ItemResultDialog {
    QString title;
    QString message;
    QString code;
    std::optional<QString> itemName;
    std::optional<qint64> quantity;
    std::optional<qint64> requiredQuantity;
};

struct ItemValidationResult {
    enum class Kind { Accepted, Refused, Failed };
    Kind kind = Kind::Failed;
    QString status; // the counter's status line
    std::optional<ItemResultDialog> dialog; // refused and failed codes
    QString error; // why it failed, for the debug output

    // Accepted: the backend's counts for the item it matched, and whether every item is done.
    std::optional<int> matchedItem;
    qint64 scanned = 0;
    qint64 required = 1;
    bool allItemsVerified = false;
};

// code is normalised; items the pending purchase's verification items.
ItemValidationResult readItemValidationReply(const BackendReply& reply, const nlohmann::ordered_json& items,
                                             const QString& code);

// The dialog of a pending purchase without a usable verification session.
ItemResultDialog missingSessionDialog(const QString& code);
