/*
 * Converts Firestore protobuf values and documents into Qt variants and DocumentSnapshot.
 * decodeProtoValue and decodeProtoFields call each other to descend through nested arrays and
 * maps.
 */
#include "firebase/proto_values.h"

#include "firebase/firestore_paths.h"
#include "firebase/geo_point.h"

#include <google/firestore/v1/document.pb.h>

#include <QDateTime>

namespace firebase {

namespace {

QVariantMap decodeProtoFields(const google::protobuf::Map<std::string, google::firestore::v1::Value>& fields)
{
    QVariantMap map;
    for (const auto& [name, value] : fields)
        map.insert(QString::fromStdString(name), decodeProtoValue(value));
    return map;
}

} // namespace

QVariant decodeProtoValue(const google::firestore::v1::Value& value)
{
    using Kind = google::firestore::v1::Value;
    switch (value.value_type_case()) {
    case Kind::kNullValue:
        // Null becomes a variant holding nullptr rather than an invalid variant, so it stays
        // distinct from an unset kind.
        return QVariant::fromValue(nullptr);
    case Kind::kBooleanValue:
        return value.boolean_value();
    case Kind::kIntegerValue:
        return qint64(value.integer_value());
    case Kind::kDoubleValue:
        return value.double_value();
    case Kind::kTimestampValue: {
        // Read to the millisecond, as the REST client does.
        const auto& timestamp = value.timestamp_value();
        // Example: seconds 2 and nanos 999999999 give 2999 ms; anything finer than a millisecond
        // is dropped.
        return QDateTime::fromMSecsSinceEpoch(timestamp.seconds() * 1000 + timestamp.nanos() / 1000000, Qt::UTC);
    }
    case Kind::kStringValue:
        return QString::fromStdString(value.string_value());
    case Kind::kBytesValue:
        return QByteArray(value.bytes_value().data(), qsizetype(value.bytes_value().size()));
    case Kind::kReferenceValue:
        // References are passed through pathOfResourceName, as document names are below.
        return pathOfResourceName(QString::fromStdString(value.reference_value()));
    case Kind::kGeoPointValue:
        return QVariant::fromValue(GeoPoint{value.geo_point_value().latitude(), value.geo_point_value().longitude()});
    case Kind::kArrayValue: {
        QVariantList list;
        // values_size gives the exact count, so the list is reserved once.
        list.reserve(value.array_value().values_size());
        for (const auto& element : value.array_value().values())
            list << decodeProtoValue(element);
        return list;
    }
    case Kind::kMapValue:
        return decodeProtoFields(value.map_value().fields());
    // An unset or unknown kind gives an invalid QVariant.
    default:
        return {};
    }
}

DocumentSnapshot decodeProtoDocument(const google::firestore::v1::Document& document)
{
    // Every decoded proto document is reported as existing; missing documents are built elsewhere
    // with DocumentSnapshot::missing.
    return DocumentSnapshot::existing(pathOfResourceName(QString::fromStdString(document.name())),
                                      decodeProtoFields(document.fields()));
}

} // namespace firebase
