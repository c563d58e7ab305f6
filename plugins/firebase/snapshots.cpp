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
    snapshot.path_ = path;
    return snapshot;
}

DocumentSnapshot DocumentSnapshot::existing(QString path, QVariantMap data)
{
    DocumentSnapshot snapshot;
    snapshot.path_ = std::move(path);
    snapshot.exists_ = true;
    snapshot.data_ = std::move(data);
    return snapshot;
}

QString DocumentSnapshot::id() const
{
    return path_.section(u'/', -1);
}

const QString& DocumentSnapshot::path() const
{
    return path_;
}

bool DocumentSnapshot::exists() const
{
    return exists_;
}

const QVariantMap& DocumentSnapshot::data() const
{
    return data_;
}

QVariant DocumentSnapshot::value(const QString& field) const
{
    return data_.value(field);
}

} // namespace firebase
