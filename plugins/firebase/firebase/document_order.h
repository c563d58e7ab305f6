#pragma once

#include "firebase/query.h"
#include "firebase/snapshots.h"

namespace firebase {

// Whether a comes before b in a query's result (documents of one collection): by the sort keys'
// fields in Firestore's order of values, then by document id in the last key's direction
// (ascending without keys).
bool documentPrecedes(const DocumentSnapshot& a, const DocumentSnapshot& b, const QList<Query::SortKey>& keys);

} // namespace firebase
