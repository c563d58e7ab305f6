/*
 * Turns parsed Firestore REST replies into results: it picks the document out of a batchGet, the
 * matched documents out of a runQuery and the count out of an aggregation, trimming each document
 * to its name and fields. A reply without the expected shape becomes an INTERNAL error. The
 * snapshot builders then pass errors through and wrap the values in DocumentSnapshot or
 * QuerySnapshot.
 */
#include "firebase/firestore_reads.h"

#include "firebase/firestore_values.h"

#include <QJsonArray>
#include <QJsonObject>

namespace firebase {

namespace {

Error unexpectedReply()
{
    return Error{QStringLiteral("INTERNAL"), QStringLiteral("Cloud Firestore sent a reply of an unexpected shape.")};
}

QJsonObject nameAndFields(const QJsonObject& document)
{
    // Only name and fields are kept and any other keys of the document are dropped; fields is left
    // out when absent, as for a document without fields.
    QJsonObject reduced{{QLatin1String("name"), document.value(QLatin1String("name"))}};
    if (document.contains(QLatin1String("fields")))
        reduced.insert(QLatin1String("fields"), document.value(QLatin1String("fields")));
    return reduced;
}

bool isDocument(const QJsonValue& value)
{
    return value.isObject() && value.toObject().value(QLatin1String("name")).isString();
}

} // namespace

// batchGet answers [{"found": document} or {"missing": name}, ...].
Result<QJsonValue> documentOfBatchGet(const QJsonValue& reply)
{
    // The first entry holding a found document or a missing name decides; a reply that is not an
    // array reads as empty and so ends as an unexpected shape.
    for (const QJsonValue element : reply.toArray()) {
        const QJsonObject entry = element.toObject();
        if (isDocument(entry.value(QLatin1String("found"))))
            return QJsonValue(nameAndFields(entry.value(QLatin1String("found")).toObject()));
        if (entry.contains(QLatin1String("missing")))
            return QJsonValue(QJsonValue::Null);
    }
    return unexpectedReply();
}

// runQuery answers [{"document": ..., "readTime": ...}, ...]; no match is [{"readTime": ...}].
Result<QJsonValue> documentsOfRunQuery(const QJsonValue& reply)
{
    if (!reply.isArray())
        return unexpectedReply();
    QJsonArray documents;
    for (const QJsonValue element : reply.toArray()) {
        const QJsonValue document = element.toObject().value(QLatin1String("document"));
        // Entries without a document, such as the lone readTime entry of an empty result, are
        // skipped, so no match gives an empty array.
        if (document.isUndefined())
            continue;
        if (!isDocument(document))
            return unexpectedReply();
        documents.append(nameAndFields(document.toObject()));
    }
    return QJsonValue(documents);
}

// runAggregationQuery answers [{"result": {"aggregateFields": {"count": {"integerValue": "N"}}}, ...}].
Result<qint64> countOfAggregation(const QJsonValue& reply)
{
    for (const QJsonValue element : reply.toArray()) {
        const QJsonValue count = element.toObject()
                                     .value(QLatin1String("result"))
                                     .toObject()
                                     .value(QLatin1String("aggregateFields"))
                                     .toObject()
                                     .value(QLatin1String("count"));
        if (count.isUndefined())
            continue;
        const QVariant value = decodeValue(count.toObject());
        // decodeValue gives a LongLong only for a parsable integerValue; any other kind or text
        // makes the reply unexpected.
        if (value.typeId() != QMetaType::LongLong)
            return unexpectedReply();
        return value.toLongLong();
    }
    return unexpectedReply();
}

Result<DocumentSnapshot> documentSnapshotOf(const Result<QJsonValue>& raw, const QString& documentPath)
{
    if (!raw.ok())
        return raw.error();
    // A null value is what documentOfBatchGet returns for a missing document.
    if (raw.value().isNull())
        return DocumentSnapshot::missing(documentPath);
    return DocumentSnapshot::fromDocument(raw.value().toObject());
}

Result<QuerySnapshot> querySnapshotOf(const Result<QJsonValue>& raw)
{
    if (!raw.ok())
        return raw.error();
    QuerySnapshot snapshot;
    for (const QJsonValue document : raw.value().toArray())
        snapshot.documents.append(DocumentSnapshot::fromDocument(document.toObject()));
    return snapshot;
}

} // namespace firebase
