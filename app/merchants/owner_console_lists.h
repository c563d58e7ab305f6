#pragma once

#include <firebase/snapshots.h>

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// What the owner console lists: the owner's stores and the staff of all of them, filtered by one
// search text.

// "?" for a blank name; one word gives its first letter, more give the first letters of the
// first and the last word; upper-cased.
QString getInitials(const QString& name);

// One staff member of one of the owner's stores, with the keys uid, name, email, storeId and
// storeName, in that order.
QVariantMap staffEntry(const firebase::DocumentSnapshot& store, const firebase::DocumentSnapshot& staff);

// The stores whose name or address, lower-cased, holds the search text (already lower-cased);
// each as a map of id, name and address (nothing for a missing field), in result order.
QVariantList filterStores(const QList<firebase::DocumentSnapshot>& stores, const QString& search);
// The staff entries whose name or e-mail, lower-cased, holds the search text.
QVariantList filterStaff(const QVariantList& entries, const QString& search);
