/*
 * Reads the backend's reply to a sale completion into either an error or its data and export
 * block. It merges that data over the pending purchase and builds the receipt from the result.
 * readSaleCompletionReply runs first, and the merged object then feeds saleReceipt.
 */
#include "sale_completion.h"

#include "json_text.h"
#include "number_text.h"

#include <QJsonArray>
#include <QJsonDocument>

using nlohmann::ordered_json;

SaleCompletionReply readSaleCompletionReply(const BackendReply& reply)
{
    SaleCompletionReply read;
    // The first failing check sets the error, and later ones are not tried.
    if (!reply.arrived()) {
        read.error = reply.transportError;
    } else if (reply.status != 200) {
        read.error = QStringLiteral("Completion failed: %1").arg(reply.status);
    } else if (!reply.isObject()) {
        read.error = QStringLiteral("Invalid completion response");
    } else if (!reply.success()) {
        // An empty or missing message falls back to a fixed text.
        const QString message = jsonAsText(reply.value("message")).value_or(QString());
        read.error = message.isEmpty() ? QStringLiteral("Sale could not be completed") : message;
    }
    // On any error, data stays an empty object and exportBlock stays empty.
    if (read.error)
        return read;
    if (const ordered_json& data = reply.value("data"); data.is_object())
        read.data = data;
    if (const ordered_json& block = reply.value("tallyvaneExport"); block.is_object())
        read.exportBlock = block;
    return read;
}

ordered_json receiptData(const ordered_json& pending, const ordered_json& data)
{
    // A pending value that is not an object starts from an empty one.
    ordered_json merged = pending.is_object() ? pending : ordered_json::object();
    // Every key the reply sends replaces the pending value of that key, whatever its form.
    for (const auto& [key, value] : data.items())
        merged[key] = value;
    return merged;
}

namespace {

QString textOf(const ordered_json& data, const char* key)
{
    const auto found = data.find(key);
    return found == data.end() ? QString() : jsonAsText(*found).value_or(QString());
}

} // namespace

SaleReceipt saleReceipt(const ordered_json& data, const QString& cashier, const QString& storeName,
                        const QDateTime& printedAt)
{
    SaleReceipt sale;
    sale.cashier = cashier;
    sale.storeName = storeName;
    sale.date = printedAt;
    if (const auto items = data.find("items"); items != data.end() && items->is_array())
        sale.items = QJsonDocument::fromJson(QByteArray::fromStdString(items->dump())).array().toVariantList();
    sale.reference = textOf(data, "reference");
    sale.token = textOf(data, "token");
    const auto total = data.find("total");
    // A null total falls back to amount, and a value that does not read as a decimal gives 0.
    const bool hasTotal = total != data.end() && !total->is_null();
    sale.total = decimalFromText(textOf(data, hasTotal ? "total" : "amount")).value_or(0);
    return sale;
}
