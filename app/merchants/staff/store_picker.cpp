/*
 * Turns a store query into picker entries, filters them by a case-insensitive substring of the
 * name, and finds an entry's name by its id.
 */
#include "store_picker.h"

#include "json_text.h"

#include <QVariantMap>

QVariantList storeEntries(const firebase::QuerySnapshot& stores)
{
    QVariantList entries;
    for (const firebase::DocumentSnapshot& store : stores.documents) {
        entries.append(QVariantMap{
            {QStringLiteral("id"), store.id()},
            {QStringLiteral("name"),
             variantAsText(store.value(QStringLiteral("name"))).value_or(QStringLiteral("Unnamed Store"))}});
    }
    return entries;
}

QVariantList matchingStoreEntries(const QVariantList& entries, const QString& search)
{
    // An empty search returns the list unchanged; otherwise "main" matches the entry named
    // "Downtown MAIN store".
    if (search.isEmpty())
        return entries;
    const QString wanted = search.toLower();
    QVariantList matching;
    for (const QVariant& entry : entries) {
        if (entry.toMap().value(QStringLiteral("name")).toString().toLower().contains(wanted))
            matching.append(entry);
    }
    return matching;
}

QString storeEntryName(const QVariantList& entries, const QString& id)
{
    for (const QVariant& entry : entries) {
        const QVariantMap fields = entry.toMap();
        // The first entry with that id wins, and ids are compared exactly.
        if (fields.value(QStringLiteral("id")).toString() == id)
            return fields.value(QStringLiteral("name")).toString();
    }
    return {};
}
