/*
 * Builds the owner console's list rows from Firestore snapshots and filters them by one search
 * text. Store rows are made straight from snapshots by filterStores. Staff rows are first built as
 * maps by staffEntry and filtered later by filterStaff. Both match by lower-casing each field and
 * looking for the search text, which callers must already have lower-cased. getInitials gives the
 * letters for a name's avatar.
 */
#include "owner_console_lists.h"

#include "json_text.h"

#include <QRegularExpression>

namespace {

// A missing field, or one variantAsText gives nothing for, becomes an empty string.
QString textField(const firebase::DocumentSnapshot& document, const QString& field)
{
    return variantAsText(document.value(field)).value_or(QString());
}

// Only the field is lower-cased: a search holding capitals never matches, while an empty search
// holds in every text and keeps every row.
bool holds(const QString& text, const QString& search)
{
    return text.toLower().contains(search);
}

} // namespace

QString getInitials(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splits on whitespace runs: "  ada   lovelace " gives ["ada", "lovelace"] and "AL"; "cher"
    // gives "C"; a blank name gives "?".
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return words.first().left(1).toUpper();
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

QVariantMap staffEntry(const firebase::DocumentSnapshot& store, const firebase::DocumentSnapshot& staff)
{
    return {{QStringLiteral("uid"), staff.id()},
            {QStringLiteral("name"), textField(staff, QStringLiteral("name"))},
            {QStringLiteral("email"), textField(staff, QStringLiteral("email"))},
            {QStringLiteral("storeId"), store.id()},
            {QStringLiteral("storeName"), textField(store, QStringLiteral("name"))}};
}

QVariantList filterStores(const QList<firebase::DocumentSnapshot>& stores, const QString& search)
{
    QVariantList passing;
    for (const firebase::DocumentSnapshot& store : stores) {
        const auto name = variantAsText(store.value(QStringLiteral("name")));
        const auto address = variantAsText(store.value(QStringLiteral("address")));
        // A store is kept when its name or its address holds the search; a missing field counts as
        // empty text.
        if (!holds(name.value_or(QString()), search) && !holds(address.value_or(QString()), search))
            continue;
        QVariantMap row{{QStringLiteral("id"), store.id()}, {QStringLiteral("name"), name.value_or(QString())}};
        // The address key is present only when the address is text; name is always present, empty
        // when missing.
        if (address)
            row.insert(QStringLiteral("address"), *address);
        passing.append(row);
    }
    return passing;
}

QVariantList filterStaff(const QVariantList& entries, const QString& search)
{
    QVariantList passing;
    for (const QVariant& entry : entries) {
        // Matches on the name and email keys as staffEntry writes them; the entry is appended
        // unchanged.
        const QVariantMap map = entry.toMap();
        if (holds(map.value(QStringLiteral("name")).toString(), search) ||
            holds(map.value(QStringLiteral("email")).toString(), search))
            passing.append(entry);
    }
    return passing;
}
