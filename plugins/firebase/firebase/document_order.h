#pragma once

#include "firebase/query.h"
#include "firebase/snapshots.h"

#include <QVariantList>

namespace firebase {

// A document's place in a query's order: its sort fields, read once per version of the document,
// and its path.
struct OrderKey {
    QVariantList values;
    QString path;
};

OrderKey orderKeyOf(const DocumentSnapshot& document, const QList<Query::SortKey>& keys);

// Whether a comes before b in a query's result (documents of one collection): by the sort keys'
// fields in Firestore's order of values, then by document id in the last key's direction
// (ascending without keys).
bool keyPrecedes(const OrderKey& a, const OrderKey& b, const QList<Query::SortKey>& keys);

} // namespace firebase
