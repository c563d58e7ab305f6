/*
 * Turns the backend's reply to a sale completion into either an error or its data and export
 * block, then builds the receipt from the pending purchase. The receipt uses only those reply
 * fields it prints, laid over the pending purchase. readSaleCompletionReply comes first. Its data
 * goes to receiptData together with the pending purchase, and saleReceipt reads the merged object
 * into a SaleReceipt. A reply field sent in any other form is dropped, so the pending value stays.
 */
#include "sale_completion.h"

#include "json_text.h"
#include "number_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

using nlohmann::ordered_json;

SaleCompletionReply readSaleCompletionReply(const BackendReply& reply)
{
    SaleCompletionReply read;
    // The checks run in order and the first that fails sets the error: no reply, then a status
    // other than 200, then a body that is not an object, then a reply whose success() is false.
    if (!reply.arrived()) {
        read.error = reply.transportError;
    } else if (reply.status != 200) {
        read.error = QStringLiteral("Completion failed: %1").arg(reply.status);
    } else if (!reply.isObject()) {
        read.error = QStringLiteral("Invalid completion response");
    } else if (!reply.success()) {
        // A missing or empty message falls back to a fixed text, so the error is never empty.
        const QString message = messageText(reply.value("message")).value_or(QString());
        read.error = message.isEmpty() ? QStringLiteral("Sale could not be completed") : message;
    }
    // On any error, data stays an empty object and no export block is read.
    if (read.error)
        return read;
    // A "data" that is not an object leaves the default empty object.
    if (const ordered_json& data = reply.value("data"); data.is_object())
        read.data = data;
    if (const ordered_json& block = reply.value("tallyvaneExport"); block.is_object())
        read.exportBlock = block;
    return read;
}

namespace {

bool isTextOrNumber(const ordered_json& value)
{
    return value.is_string() || value.is_number();
}

bool isAmount(const ordered_json& value)
{
    // A string counts only when decimalFromText gives a value for it.
    return value.is_number() ||
           (value.is_string() && decimalFromText(QString::fromStdString(value.get<std::string>())));
}

// A receipt line needs a name; its count and price, when given, are numbers.
bool isReceiptLine(const ordered_json& item)
{
    if (!item.is_object())
        return false;
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string() || name->get<std::string>().empty())
        return false;
    const auto qty = item.find("qty");
    const auto price = item.find("price");
    // A missing qty or price is accepted, but a present one must have the right form, so
    // {"name":"Tea","qty":"2"} is refused for its text count.
    return (qty == item.end() || qty->is_number()) && (price == item.end() || isAmount(*price));
}

bool isReceiptItems(const ordered_json& items)
{
    // An empty array is refused, and one bad line refuses the whole list, so the pending items
    // stay.
    return items.is_array() && !items.empty() && std::all_of(items.begin(), items.end(), isReceiptLine);
}

} // namespace

ordered_json receiptData(const ordered_json& pending, const ordered_json& data)
{
    // The reply may only fill in what the receipt prints, in the form it prints it: anything
    // else would replace the purchase the cashier just verified.
    static const std::pair<const char*, bool (*)(const ordered_json&)> kTaken[] = {
        {"items", isReceiptItems}, {"reference", isTextOrNumber}, {"token", isTextOrNumber},
        {"total", isAmount},       {"amount", isAmount},
    };
    // A pending value that is not an object starts from an empty one.
    ordered_json merged = pending.is_object() ? pending : ordered_json::object();
    if (!data.is_object())
        return merged;
    // Keys outside the table, and listed keys whose value fails its check, are never copied. With
    // a pending total of 10 and a reply total of "abc", merged keeps 10.
    for (const auto& [key, accepted] : kTaken) {
        if (const auto value = data.find(key); value != data.end() && accepted(*value))
            merged[key] = *value;
    }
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
    // The items pass through JSON text so that Qt reads them as a list of maps. An items value
    // that is not an array leaves the list empty.
    if (const auto items = data.find("items"); items != data.end() && items->is_array())
        sale.items = QJsonDocument::fromJson(QByteArray::fromStdString(items->dump())).array().toVariantList();
    sale.reference = textOf(data, "reference");
    sale.token = textOf(data, "token");
    const auto total = data.find("total");
    // A null total counts as absent, so amount is read instead. When the chosen key does not read
    // as a decimal, the total is 0.
    const bool hasTotal = total != data.end() && !total->is_null();
    sale.total = decimalFromText(textOf(data, hasTotal ? "total" : "amount")).value_or(0);
    return sale;
}
