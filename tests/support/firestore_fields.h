#pragma once

#include <firebase/snapshots.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

// Firestore's typed values as its REST API writes them, to seed documents or read them back.
namespace firestore_fields {

inline QJsonObject text(const QString& value)
{
    return {{"stringValue", value}};
}
inline QJsonObject whole(qint64 value)
{
    return {{"integerValue", QString::number(value)}};
}
inline QJsonObject real(double value)
{
    return {{"doubleValue", value}};
}
inline QJsonObject time(const QDateTime& at)
{
    return {{"timestampValue", at.toUTC().toString(Qt::ISODateWithMs)}};
}
inline QJsonObject map(const QJsonObject& fields)
{
    return {{"mapValue", QJsonObject{{"fields", fields}}}};
}
inline QJsonObject list(const QJsonArray& values)
{
    return {{"arrayValue", QJsonObject{{"values", values}}}};
}

// A document as read, at a path below the documents root.
inline firebase::DocumentSnapshot document(const QString& path, const QJsonObject& fields)
{
    return firebase::DocumentSnapshot::fromDocument(
        {{"name", QStringLiteral("projects/p/databases/(default)/documents/") + path}, {"fields", fields}});
}

} // namespace firestore_fields
