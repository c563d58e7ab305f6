/*
 * Converts between Firestore's typed JSON values, objects with one key naming the kind, and
 * QVariant. decodeValue dispatches on that key, recursing through decodeFields and decodeArray for
 * maps and arrays; encodeValue dispatches on the variant's meta type and recurses through
 * encodeMap and encodeList, returning an error for any type it cannot store. Integers travel as
 * decimal strings, bytes as base64, timestamps as RFC 3339 text and the special doubles as
 * strings.
 */
#include "firebase/firestore_values.h"

#include "firebase/field_value.h"
#include "firebase/firestore_paths.h"
#include "firebase/geo_point.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace firebase {

namespace {

// RFC 3339 as Firestore writes it: 0 to 9 fractional digits, "Z" or an offset.
QVariant decodeTimestamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // Fractional digits are padded and cut to three, so ".5" gives 500 ms and ".123456789" gives
    // 123; finer precision is dropped.
    const int milliseconds = (match.captured(7) + QStringLiteral("000")).left(3).toInt();
    QDateTime dateTime(
        QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()),
        QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds), Qt::UTC);
    // An out-of-range part such as month 13 makes the QDate or QTime invalid, and the text decodes
    // as an empty QVariant.
    if (!dateTime.isValid())
        return {};
    // The time was built as if it were UTC; an offset is then undone, e.g. 10:00+02:00 moves back
    // 7200 s to 08:00 UTC.
    if (match.captured(8).isEmpty()) {
        const int offset = match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60;
        dateTime = dateTime.addSecs(match.captured(9) == u'+' ? -offset : offset);
    }
    return dateTime;
}

// Proto3 JSON writes the special doubles as strings.
QVariant decodeDouble(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    const QString text = value.toString();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    return {};
}

QJsonValue encodeDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

QVariant decodeInteger(const QJsonValue& value)
{
    // A JSON number is accepted too and cut toward zero; the usual form is a decimal string, and
    // text that is not a whole number gives an invalid QVariant.
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 integer = value.toString().toLongLong(&ok);
    return ok ? QVariant(integer) : QVariant();
}

QVariantList decodeArray(const QJsonArray& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const QJsonValue element : values)
        list << decodeValue(element.toObject());
    return list;
}

Result<QJsonObject> encodeMap(const QVariantMap& map)
{
    QJsonObject fields;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto encoded = encodeValue(it.value());
        if (!encoded.ok())
            return encoded.error();
        fields.insert(it.key(), encoded.value());
    }
    QJsonObject mapValue;
    // An empty map is still written, as {"mapValue": {}}, with the fields key left out.
    if (!fields.isEmpty())
        mapValue.insert(QLatin1String("fields"), fields);
    return QJsonObject{{QLatin1String("mapValue"), mapValue}};
}

Result<QJsonObject> encodeList(const QVariantList& list)
{
    QJsonArray values;
    for (const QVariant& element : list) {
        auto encoded = encodeValue(element);
        if (!encoded.ok())
            return encoded.error();
        values.append(encoded.value());
    }
    QJsonObject arrayValue;
    if (!values.isEmpty())
        arrayValue.insert(QLatin1String("values"), values);
    return QJsonObject{{QLatin1String("arrayValue"), arrayValue}};
}

QJsonObject single(const char* kind, const QJsonValue& value)
{
    return QJsonObject{{QLatin1String(kind), value}};
}

} // namespace

QVariant decodeValue(const QJsonObject& value)
{
    if (value.isEmpty())
        return {};
    // Only the first key, in the object's sorted key order, is read; an unknown kind decodes as an
    // empty QVariant.
    const QString kind = value.constBegin().key();
    const QJsonValue content = value.constBegin().value();
    if (kind == QLatin1String("stringValue"))
        return content.toString();
    if (kind == QLatin1String("integerValue"))
        return decodeInteger(content);
    if (kind == QLatin1String("doubleValue"))
        return decodeDouble(content);
    if (kind == QLatin1String("booleanValue"))
        return content.toBool();
    if (kind == QLatin1String("timestampValue"))
        return decodeTimestamp(content.toString());
    if (kind == QLatin1String("mapValue"))
        return decodeFields(content.toObject().value(QLatin1String("fields")).toObject());
    if (kind == QLatin1String("arrayValue"))
        return decodeArray(content.toObject().value(QLatin1String("values")).toArray());
    if (kind == QLatin1String("nullValue"))
        return QVariant::fromValue(nullptr);
    if (kind == QLatin1String("geoPointValue")) {
        const QJsonObject point = content.toObject();
        return QVariant::fromValue(GeoPoint{point.value(QLatin1String("latitude")).toDouble(),
                                            point.value(QLatin1String("longitude")).toDouble()});
    }
    if (kind == QLatin1String("bytesValue"))
        return QByteArray::fromBase64(content.toString().toLatin1());
    if (kind == QLatin1String("referenceValue"))
        return pathOfResourceName(content.toString());
    return {};
}

QVariantMap decodeFields(const QJsonObject& fields)
{
    QVariantMap map;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        map.insert(it.key(), decodeValue(it.value().toObject()));
    return map;
}

Result<QJsonObject> encodeValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    // An invalid QVariant is stored as null, like an explicit nullptr.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return single("nullValue", QStringLiteral("NULL_VALUE"));
    case QMetaType::Bool:
        return single("booleanValue", value.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return single("integerValue", QString::number(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values above the largest qint64 are refused, since integerValue is read back as
        // a signed 64-bit number by decodeInteger.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return invalidArgument(
                QStringLiteral("The integer %1 is too large for Firestore.").arg(value.toULongLong()));
        return single("integerValue", QString::number(value.toLongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return single("doubleValue", encodeDouble(value.toDouble()));
    case QMetaType::QString:
        return single("stringValue", value.toString());
    case QMetaType::QByteArray:
        return single("bytesValue", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return invalidArgument(QStringLiteral("An invalid date and time cannot be stored."));
        // Converted to UTC and written with millisecond precision, the same precision
        // decodeTimestamp reads back.
        return single("timestampValue", dateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")));
    }
    case QMetaType::QVariantMap:
        return encodeMap(value.toMap());
    case QMetaType::QVariantList:
    // A QStringList goes through toList and becomes an array of stringValue elements.
    case QMetaType::QStringList:
        return encodeList(value.toList());
    default:
        break;
    }
    // GeoPoint and ServerTimestamp are custom types with no fixed id, so they are matched after
    // the switch.
    if (value.metaType() == QMetaType::fromType<GeoPoint>()) {
        const auto point = value.value<GeoPoint>();
        return single("geoPointValue", QJsonObject{{QLatin1String("latitude"), point.latitude},
                                                   {QLatin1String("longitude"), point.longitude}});
    }
    if (value.metaType() == QMetaType::fromType<ServerTimestamp>())
        return invalidArgument(QStringLiteral("A server timestamp can only be a field of the data being written."));
    return invalidArgument(
        QStringLiteral("Firestore cannot store a value of type %1.").arg(QLatin1String(value.metaType().name())));
}

} // namespace firebase
