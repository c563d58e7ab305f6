/*
 * Turns Firestore snapshots into the rows and search tests of the owner console's stores and staff
 * lists. Text fields go through variantAsText and fall back to an empty text. The search tests
 * lower-case each field and look for an already lower-cased search, so an empty search lets every
 * row through.
 */
#include "owner_console_lists.h"

#include "json_text.h"

#include <QRegularExpression>

namespace {

QString textField(const firebase::DocumentSnapshot& document, const QString& field)
{
    return variantAsText(document.value(field)).value_or(QString());
}

bool holds(const QString& text, const QString& search)
{
    // QString::contains finds an empty text in any text, so an empty search always passes.
    return text.toLower().contains(search);
}

} // namespace

QString getInitials(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Runs of whitespace split the words and empty parts are skipped: "  ada  king lovelace "
    // gives ada, king and lovelace, so "AL".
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

QVariantMap storeRow(const firebase::DocumentSnapshot& store)
{
    QVariantMap row{{QStringLiteral("id"), store.id()},
                    {QStringLiteral("name"), textField(store, QStringLiteral("name"))}};
    // The address key is added only when the field yields text, so a store without one has just id
    // and name.
    if (const auto address = variantAsText(store.value(QStringLiteral("address"))))
        row.insert(QStringLiteral("address"), *address);
    return row;
}

bool storePassesSearch(const firebase::DocumentSnapshot& store, const QString& search)
{
    return holds(textField(store, QStringLiteral("name")), search) ||
           holds(textField(store, QStringLiteral("address")), search);
}

firebase::DocumentSnapshot staffEntryRow(const firebase::DocumentSnapshot& store,
                                         const firebase::DocumentSnapshot& staff)
{
    return firebase::DocumentSnapshot::existing(staff.path(), staffEntry(store, staff));
}

bool staffPassesSearch(const firebase::DocumentSnapshot& entry, const QString& search)
{
    // Staff entry rows already hold name and email as plain texts from staffEntry, so toString
    // reads them directly.
    return holds(entry.value(QStringLiteral("name")).toString(), search) ||
           holds(entry.value(QStringLiteral("email")).toString(), search);
}
