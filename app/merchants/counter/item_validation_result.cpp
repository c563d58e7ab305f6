/*
 * Turns an item-validation reply into a result. Transport errors, statuses other than 200, bodies
 * that are not objects and fields that cannot be read give a failed result with a scan-again
 * dialog. A reply without success or a true "verified" is refused with a dialog. Any other reply
 * is accepted with its counts and whether every item is verified. The purchase's items are used
 * only to find which item the code matches.
 */
#include "item_validation_result.h"

#include "item_codes.h"
#include "json_qt.h"
#include "json_text.h"
#include "pending_purchase.h"

#include <stdexcept>

using nlohmann::ordered_json;
using Kind = ItemValidationResult::Kind;

namespace {

// The reply's "message": none when missing or null; anything but a text cannot be handled.
std::optional<QString> replyMessage(const BackendReply& reply)
{
    const ordered_json& message = reply.value("message");
    if (message.is_null())
        return std::nullopt;
    // The throw is caught in readItemValidationReply(), which turns it into a failed result.
    if (!message.is_string())
        throw std::invalid_argument("the reply's message is not a text");
    return jsonText(message);
}

const ordered_json& field(const ordered_json& object, const char* key)
{
    // A shared null lets a missing key, or a value that is not an object, be read like a JSON null
    // while still returning a reference.
    static const ordered_json null;
    if (!object.is_object())
        return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

bool isTrue(const ordered_json& value)
{
    // Only a JSON true counts; the string "true" or the number 1 does not.
    return value.is_boolean() && value.get<bool>();
}

ItemValidationResult failed(const QString& code, const QString& error)
{
    ItemValidationResult result;
    result.kind = Kind::Failed;
    result.error = error;
    result.status = QStringLiteral("❌ Unable to verify item");
    result.dialog =
        ItemResultDialog{QStringLiteral("VALIDATION ERROR"),
                         QStringLiteral("Unable to verify this item with the server.\n\nPlease try scanning it again."),
                         code,
                         std::nullopt,
                         std::nullopt,
                         std::nullopt};
    return result;
}

ItemValidationResult refused(const BackendReply& reply, const ordered_json& items, const QString& code)
{
    const std::optional<QString> message = replyMessage(reply);
    const ordered_json& data = reply.value("data");
    const std::optional<QString> itemName = jsonAsText(field(data, "itemName"));

    ItemValidationResult result;
    result.kind = Kind::Refused;
    result.status = message.value_or(QStringLiteral("❌ Item could not be verified"));
    // A refusal for a code that matches an item of the purchase is titled as already verified, for
    // example "Milk ALREADY VERIFIED". Any other refusal is titled "NOT VERIFIED".
    const QString title = findMatchingItem(items, code)
                              ? itemName.value_or(QStringLiteral("Item")) + QStringLiteral(" ALREADY VERIFIED")
                              : QStringLiteral("NOT VERIFIED");
    result.dialog = ItemResultDialog{title,
                                     message.value_or(QStringLiteral("This item could not be verified.")),
                                     code,
                                     itemName,
                                     wholeNumber(field(data, "scannedQty")),
                                     wholeNumber(field(data, "requiredQty"))};
    return result;
}

ItemValidationResult accepted(const ordered_json& data, const ordered_json& items, const QString& code)
{
    ItemValidationResult result;
    result.kind = Kind::Accepted;
    const QString itemName = jsonAsText(field(data, "itemName")).value_or(QStringLiteral("Item"));
    // When wholeNumber() gives none, the counts read as 0 scanned of 1 required.
    result.scanned = wholeNumber(field(data, "scannedQty")).value_or(0);
    result.required = wholeNumber(field(data, "requiredQty")).value_or(1);
    result.allItemsVerified = isTrue(field(data, "allItemsVerified"));
    result.matchedItem = findMatchingItem(items, code);
    result.status = result.allItemsVerified ? QStringLiteral("✅ All items verified")
                                            : QStringLiteral("✅ ") + itemName + QStringLiteral(" verified");
    return result;
}

} // namespace

ItemValidationResult readItemValidationReply(const BackendReply& reply, const ordered_json& items, const QString& code)
{
    if (!reply.arrived())
        return failed(code, reply.transportError);
    // Only status 200 goes on; a 500, for example, fails with "Server returned 500".
    if (reply.status != 200)
        return failed(code, QStringLiteral("Server returned %1").arg(reply.status));
    if (!reply.isObject())
        return failed(code, QStringLiteral("Invalid server response"));
    // A throw from replyMessage(), or from any accessor below, ends in the catch as a failed
    // result carrying the exception's text.
    try {
        // A refused reply still has its data read for the dialog, such as the item name and
        // quantities.
        if (!reply.success() || !isTrue(reply.value("verified")))
            return refused(reply, items, code);
        return accepted(reply.value("data"), items, code);
    } catch (const std::exception& error) {
        return failed(code, QString::fromUtf8(error.what()));
    }
}

// Used when the pending purchase has no session id; the dialog carries no item name or counts.
ItemResultDialog missingSessionDialog(const QString& code)
{
    return ItemResultDialog{QStringLiteral("VERIFICATION ERROR"),
                            QStringLiteral("This purchase does not have a valid verification session."),
                            code,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt};
}
