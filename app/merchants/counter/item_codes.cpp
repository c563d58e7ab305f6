/*
 * Turns codes and item records into comparable keys. Codes lose all white space and go to upper
 * case, while names collapse white space and go to lower case. An item matches a scanned text when
 * either form of that text is among the item's keys.
 */
#include "item_codes.h"

#include "json_text.h"

#include <array>

namespace {

// The keys are read in this order, so an item's codes come before its names among its identifiers.
constexpr std::array kIdentifierKeys = {"barcode",   "barCode",     "sku",  "SKU", "productId",
                                        "productID", "productCode", "code", "id"};
constexpr std::array kNameKeys = {"name", "productName"};

// The value's text under key, none when it is missing or null.
std::optional<QString> textOf(const nlohmann::ordered_json& item, const char* key)
{
    const auto value = item.find(key);
    return value == item.end() ? std::nullopt : jsonAsText(*value);
}

void addOnce(QStringList& list, const QString& value)
{
    // Skips empty keys, such as a code of only blanks, and keeps one copy of duplicates, such as
    // barcode and sku both reading "AB12".
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

} // namespace

QString normalizeCode(const QString& text)
{
    QString code;
    code.reserve(text.size());
    for (const QChar character : text) {
        if (!character.isSpace())
            code.append(character);
    }
    return code.toUpper();
}

QString nameKey(const QString& text)
{
    return text.simplified().toLower();
}

QStringList itemIdentifiers(const nlohmann::ordered_json& item)
{
    QStringList identifiers;
    if (!item.is_object())
        return identifiers;
    for (const char* key : kIdentifierKeys) {
        if (const auto text = textOf(item, key))
            addOnce(identifiers, normalizeCode(*text));
    }
    for (const char* key : kNameKeys) {
        if (const auto text = textOf(item, key))
            addOnce(identifiers, nameKey(*text));
    }
    return identifiers;
}

std::optional<int> findMatchingItem(const nlohmann::ordered_json& items, const QString& code)
{
    if (!items.is_array())
        return std::nullopt;
    const QString normalized = normalizeCode(code);
    // A scanned "Milk Tea" gives "MILKTEA" and "milk tea", so it also matches an item named "milk
    // tea".
    const QString name = nameKey(code);
    for (std::size_t index = 0; index < items.size(); ++index) {
        const QStringList identifiers = itemIdentifiers(items[index]);
        if (identifiers.contains(normalized) || identifiers.contains(name))
            return int(index);
    }
    return std::nullopt;
}
