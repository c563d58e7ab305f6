#pragma once

#include "firebase/result.h"

#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

namespace firebase {

// Cloud Firestore's typed values and QVariant:
//   stringValue <-> QString          integerValue (a string on the wire) <-> qint64
//   doubleValue <-> double           booleanValue <-> bool
//   timestampValue <-> QDateTime (UTC, read to the millisecond)
//   mapValue <-> QVariantMap         arrayValue <-> QVariantList
//   nullValue <-> QVariant::fromValue(nullptr) (an invalid QVariant is written as null too)
//   geoPointValue <-> GeoPoint       bytesValue <-> QByteArray
//   referenceValue -> QString, the referenced document's path
// A map or array without "fields"/"values" is empty. A kind this client does not know reads as
// an invalid QVariant.
QVariant decodeValue(const QJsonObject& value);
QVariantMap decodeFields(const QJsonObject& fields);

// Fails for a type Firestore cannot hold (and for a server timestamp, which only a write takes).
Result<QJsonObject> encodeValue(const QVariant& value);

} // namespace firebase
