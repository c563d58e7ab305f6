/*
 * Builds the Write object of a Firestore commit that creates one document. The data is encoded
 * level by level; each ServerTimestamp field is left out of the fields and turned into a
 * REQUEST_TIME transform on its dotted field path. The write carries a precondition that the
 * document does not yet exist.
 */
#include "firebase/firestore_write.h"

#include "firebase/field_value.h"
#include "firebase/firestore_paths.h"
#include "firebase/firestore_values.h"

#include <QJsonArray>

namespace firebase {

namespace {

// Encodes the fields of one map level; server timestamps are left out of the fields and their
// paths collected instead.
Result<QJsonObject> encodeLevel(const QVariantMap& data, const QStringList& parentPath, QJsonArray& transforms)
{
    QJsonObject fields;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const QStringList path = parentPath + QStringList{it.key()};
        if (it.value().metaType() == QMetaType::fromType<ServerTimestamp>()) {
            transforms.append(QJsonObject{{QLatin1String("fieldPath"), encodeFieldPath(path)},
                                          {QLatin1String("setToServerValue"), QLatin1String("REQUEST_TIME")}});
            continue;
        }
        // Nested maps are walked here rather than by encodeValue so that server timestamps inside
        // them are found; e.g. {"meta": {"at": ServerTimestamp}} gives meta as an empty mapValue
        // and a transform on "meta.at".
        if (it.value().metaType().id() == QMetaType::QVariantMap) {
            auto nested = encodeLevel(it.value().toMap(), path, transforms);
            if (!nested.ok())
                return nested.error();
            QJsonObject mapValue;
            if (!nested.value().isEmpty())
                mapValue.insert(QLatin1String("fields"), nested.value());
            fields.insert(it.key(), QJsonObject{{QLatin1String("mapValue"), mapValue}});
            continue;
        }
        auto encoded = encodeValue(it.value());
        if (!encoded.ok())
            return encoded.error();
        fields.insert(it.key(), encoded.value());
    }
    return fields;
}

} // namespace

Result<QJsonObject> createDocumentWrite(const QString& documentName, const QVariantMap& data)
{
    QJsonArray transforms;
    auto fields = encodeLevel(data, {}, transforms);
    if (!fields.ok())
        return fields.error();

    QJsonObject document{{QLatin1String("name"), documentName}};
    if (!fields.value().isEmpty())
        document.insert(QLatin1String("fields"), fields.value());
    QJsonObject write{{QLatin1String("update"), document},
                      {QLatin1String("currentDocument"), QJsonObject{{QLatin1String("exists"), false}}}};
    if (!transforms.isEmpty())
        write.insert(QLatin1String("updateTransforms"), transforms);
    return write;
}

} // namespace firebase
