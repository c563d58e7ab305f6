#pragma once

#include "firebase/result.h"
#include "firebase/snapshots.h"

#include <QJsonValue>
#include <QString>

namespace firebase {

// The documents in Cloud Firestore's REST answers, read from their JSON (readFirestoreReply's value).
// A reply of any other shape is an INTERNAL error.

// batchGet of one document: the document (its name and fields), or null when it does not exist.
Result<QJsonValue> documentOfBatchGet(const QJsonValue& reply);
// runQuery: the array of matching documents.
Result<QJsonValue> documentsOfRunQuery(const QJsonValue& reply);
// runAggregationQuery: the count.
Result<qint64> countOfAggregation(const QJsonValue& reply);

Result<DocumentSnapshot> documentSnapshotOf(const Result<QJsonValue>& raw, const QString& documentPath);
Result<QuerySnapshot> querySnapshotOf(const Result<QJsonValue>& raw);

} // namespace firebase
