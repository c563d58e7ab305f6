#pragma once

#include <firebase/snapshots.h>

#include <QString>
#include <QVariantList>

// The store picker's entries: maps of exactly "id" and "name".

// One entry per store record, in the result's order; a record without a name is "Unnamed Store".
QVariantList storeEntries(const firebase::QuerySnapshot& stores);
// The entries whose name, in lower case, contains the search text in lower case; all of them for
// an empty search.
QVariantList matchingStoreEntries(const QVariantList& entries, const QString& search);
// The name of the entry with that id; empty when none has it.
QString storeEntryName(const QVariantList& entries, const QString& id);
