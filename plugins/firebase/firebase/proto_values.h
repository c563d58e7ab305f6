#pragma once

#include "firebase/snapshots.h"

#include <QVariant>
#include <QVariantMap>

namespace google::firestore::v1 {
class Document;
class Value;
} // namespace google::firestore::v1

namespace firebase {

// Firestore's typed values as the Listen stream sends them, read into the same QVariants as the
// REST client's (see firestore_values.h).
QVariant decodeProtoValue(const google::firestore::v1::Value& value);
DocumentSnapshot decodeProtoDocument(const google::firestore::v1::Document& document);

} // namespace firebase
