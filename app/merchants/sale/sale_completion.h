#pragma once

#include "backend_reply.h"
#include "receipt_layout.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// What the counter reads of the backend's reply to a sale completion.
struct SaleCompletionReply {
    std::optional<QString> error; // why the sale was not completed; nothing when it was
    nlohmann::ordered_json data = nlohmann::ordered_json::object(); // "data", or an empty object
    std::optional<nlohmann::ordered_json> exportBlock; // "tallyvaneExport" when an object
};

SaleCompletionReply readSaleCompletionReply(const BackendReply& reply);

// The pending purchase with the reply data's receipt fields laid over it: items, reference,
// token, total and amount, each only when it has the form the receipt reads.
nlohmann::ordered_json receiptData(const nlohmann::ordered_json& pending, const nlohmann::ordered_json& data);

// The receipt printed for the receipt data.
SaleReceipt saleReceipt(const nlohmann::ordered_json& receiptData, const QString& cashier, const QString& storeName,
                        const QDateTime& printedAt);
