#pragma once

#include <firebase/snapshots.h>

#include <QList>
#include <QString>
#include <QVariantMap>

// What the owner console lists: the owner's stores and the staff of all of them, filtered by one
// search text.

// "?" for a blank name; one word gives its first letter, more give the first letters of the
// first and the last word; upper-cased.
QString getInitials(const QString& name);

// One staff member of one of the owner's stores, with the keys uid, name, email, storeId and
// storeName, in that order.
QVariantMap staffEntry(const firebase::DocumentSnapshot& store, const firebase::DocumentSnapshot& staff);

// A store as the stores list shows it: id, name and address (no address when it has none).
QVariantMap storeRow(const firebase::DocumentSnapshot& store);
// Whether a store's name or address, lower-cased, holds the search text (already lower-cased).
bool storePassesSearch(const firebase::DocumentSnapshot& store, const QString& search);

// A staff entry as a row of the staff list, keyed by the staff record's path: a member of two
// stores is two rows.
firebase::DocumentSnapshot staffEntryRow(const firebase::DocumentSnapshot& store,
                                         const firebase::DocumentSnapshot& staff);
// Whether a staff entry's name or e-mail, lower-cased, holds the search text.
bool staffPassesSearch(const firebase::DocumentSnapshot& entry, const QString& search);
