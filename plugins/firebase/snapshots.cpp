/*
 * Value type for one Firestore document read. missing keeps only the path with exists false,
 * existing also carries the decoded fields, and fromDocument builds one from a REST JSON document.
 */
#include "firebase/snapshots.h"

#include "firebase/firestore_paths.h"
#include "firebase/firestore_values.h"

namespace firebase {

DocumentSnapshot DocumentSnapshot::fromDocument(const QJsonObject& document)
{
    return existing(pathOfResourceName(document.value(QLatin1String("name")).toString()),
                    decodeFields(document.value(QLatin1String("fields")).toObject()));
}

DocumentSnapshot DocumentSnapshot::missing(const QString& path)
{
    DocumentSnapshot snapshot;
    snapshot.m_path = path;
    return snapshot;
}

DocumentSnapshot DocumentSnapshot::existing(QString path, QVariantMap data)
{
    DocumentSnapshot snapshot;
    snapshot.m_path = std::move(path);
    snapshot.m_exists = true;
    snapshot.m_data = std::move(data);
    return snapshot;
}

QString DocumentSnapshot::id() const
{
    // The id is the last path segment; for example, rooms/a/messages/m1 gives m1.
    return m_path.section(u'/', -1);
}

const QString& DocumentSnapshot::path() const
{
    return m_path;
}

bool DocumentSnapshot::exists() const
{
    return m_exists;
}

const QVariantMap& DocumentSnapshot::data() const
{
    return m_data;
}

QVariant DocumentSnapshot::value(const QString& field) const
{
    // Looks up top-level fields only: a dotted name is one key, and an absent field gives an
    // invalid QVariant.
    return m_data.value(field);
}

} // namespace firebase
