/*
 * Orders documents on the client as Firestore orders values. orderKeyOf reads each sort field once
 * into an OrderKey, following dotted paths through nested maps. keyPrecedes compares two keys
 * field by field with compareValues, which ranks types first and then compares within a type,
 * recursing into lists and maps. When all fields tie, the document path decides, so documents with
 * different paths are never tied.
 */
#include "firebase/document_order.h"

#include "firebase/geo_point.h"

#include <QDateTime>

#include <cmath>
#include <compare>

namespace firebase {

namespace {

// Firestore orders values of different types by type first.
int typeRank(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::Bool:
        return 1;
    case QMetaType::LongLong:
    case QMetaType::Double:
        return 2;
    case QMetaType::QDateTime:
        return 3;
    case QMetaType::QString:
        return 4;
    case QMetaType::QByteArray:
        return 5;
    case QMetaType::QVariantList:
        return 8;
    case QMetaType::QVariantMap:
        return 9;
    default:
        // GeoPoint has no fixed type id, so it is matched here. Unranked values get -1 and sort
        // before null.
        return value.metaType() == QMetaType::fromType<GeoPoint>() ? 7 : -1;
    }
}

std::weak_ordering compareValues(const QVariant& a, const QVariant& b);

std::weak_ordering compareDoubles(double x, double y)
{
    // NaN sorts first. With x NaN and y not, false <=> true is less. Two NaNs are equivalent.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(y) <=> std::isnan(x);
    return x < y ? std::weak_ordering::less : x > y ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Exact: converting either side would round an integer beyond 2^53 or a double beyond 2^63.
std::weak_ordering compareIntegerWithDouble(qint64 i, double d)
{
    // 2^63, the first double above every qint64.
    constexpr double twoTo63 = 9223372036854775808.0;
    // NaN is below every number, so any integer is greater.
    if (std::isnan(d))
        return std::weak_ordering::greater;
    // The largest qint64 is 2^63 - 1, so every integer is below d.
    if (d >= twoTo63)
        return std::weak_ordering::less;
    // -2^63 itself passes, because it equals the smallest qint64 exactly.
    if (d < -twoTo63)
        return std::weak_ordering::greater;
    // Now -2^63 <= d < 2^63: its integral part is a qint64 exactly.
    const double whole = std::trunc(d);
    // Example: i = 3 and d = 3.5 give whole 3, a tie, then fraction 0.5 > 0, so i is less. For d =
    // -3.5, trunc gives -3 and fraction -0.5, so i = -3 is greater.
    if (const auto order = i <=> qint64(whole); order != 0)
        return order;
    const double fraction = d - whole;
    return fraction > 0   ? std::weak_ordering::less
           : fraction < 0 ? std::weak_ordering::greater
                          : std::weak_ordering::equivalent;
}

// NaN sorts before every other number; integers and reals compare by their exact value.
std::weak_ordering compareNumbers(const QVariant& a, const QVariant& b)
{
    const bool aIsInteger = a.typeId() == QMetaType::LongLong;
    const bool bIsInteger = b.typeId() == QMetaType::LongLong;
    if (aIsInteger && bIsInteger)
        return a.toLongLong() <=> b.toLongLong();
    if (aIsInteger)
        return compareIntegerWithDouble(a.toLongLong(), b.toDouble());
    // The helper compares integer against double, so 0 <=> order reverses its answer to keep a on
    // the left.
    if (bIsInteger)
        return 0 <=> compareIntegerWithDouble(b.toLongLong(), a.toDouble());
    return compareDoubles(a.toDouble(), b.toDouble());
}

std::weak_ordering compareBytes(const QByteArray& a, const QByteArray& b)
{
    // Only the sign of compare's result is used; it becomes the ordering.
    const int order = a.compare(b);
    return order <=> 0;
}

std::weak_ordering compareLists(const QVariantList& a, const QVariantList& b)
{
    // Elements decide in turn. If one list is a prefix of the other, the shorter list comes first:
    // [1] before [1, 2].
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        if (const auto order = compareValues(a[i], b[i]); order != 0)
            return order;
    }
    return a.size() <=> b.size();
}

std::weak_ordering compareMaps(const QVariantMap& a, const QVariantMap& b)
{
    // Walks both maps in their own key order, pairing entries by position. Each pair compares key
    // first, then value, and the first difference decides; equal prefixes fall back to size.
    auto x = a.cbegin();
    auto y = b.cbegin();
    for (; x != a.cend() && y != b.cend(); ++x, ++y) {
        if (const auto order = compareBytes(x.key().toUtf8(), y.key().toUtf8()); order != 0)
            return order;
        if (const auto order = compareValues(x.value(), y.value()); order != 0)
            return order;
    }
    return a.size() <=> b.size();
}

std::weak_ordering compareValues(const QVariant& a, const QVariant& b)
{
    const int rank = typeRank(a);
    if (const auto order = rank <=> typeRank(b); order != 0)
        return order;
    switch (rank) {
    case 1:
        return a.toBool() <=> b.toBool();
    case 2:
        return compareNumbers(a, b);
    case 3:
        // Date-times compare as milliseconds since the epoch.
        return a.toDateTime().toMSecsSinceEpoch() <=> b.toDateTime().toMSecsSinceEpoch();
    case 4:
        // UTF-8 bytes order as code points do, as the service compares strings.
        return compareBytes(a.toString().toUtf8(), b.toString().toUtf8());
    case 5:
        return compareBytes(a.toByteArray(), b.toByteArray());
    case 7: {
        const auto x = a.value<GeoPoint>();
        const auto y = b.value<GeoPoint>();
        if (const auto order = compareDoubles(x.latitude, y.latitude); order != 0)
            return order;
        return compareDoubles(x.longitude, y.longitude);
    }
    case 8:
        return compareLists(a.toList(), b.toList());
    case 9:
        return compareMaps(a.toMap(), b.toMap());
    // Nulls tie with nulls, and unranked values tie with each other.
    default:
        return std::weak_ordering::equivalent;
    }
}

// Example: "a.b" reads field "a", then key "b" of it as a map. A missing step or a non-map yields
// an invalid QVariant, which ranks -1.
QVariant fieldValue(const DocumentSnapshot& document, const QString& fieldPath)
{
    if (!fieldPath.contains(u'.'))
        return document.value(fieldPath);
    const QStringList segments = fieldPath.split(u'.');
    QVariant value = document.value(segments.first());
    for (qsizetype i = 1; i < segments.size(); ++i)
        value = value.toMap().value(segments[i]);
    return value;
}

} // namespace

OrderKey orderKeyOf(const DocumentSnapshot& document, const QList<Query::SortKey>& keys)
{
    // The path is kept so that keyPrecedes can break ties between equal field values.
    OrderKey key{{}, document.path()};
    key.values.reserve(keys.size());
    for (const Query::SortKey& sortKey : keys)
        key.values.append(fieldValue(document, sortKey.fieldPath));
    return key;
}

bool keyPrecedes(const OrderKey& a, const OrderKey& b, const QList<Query::SortKey>& keys)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Both keys must hold one value per sort key, as orderKeyOf builds them from the same
        // keys.
        const auto order = compareValues(a.values.at(i), b.values.at(i));
        if (order != 0)
            return keys[i].direction == Query::Direction::Ascending ? order < 0 : order > 0;
    }
    // A query's documents share their collection: their paths order as their ids do.
    const bool descending = !keys.isEmpty() && keys.last().direction == Query::Direction::Descending;
    const auto order = QString::compare(a.path, b.path) <=> 0;
    return descending ? order > 0 : order < 0;
}

} // namespace firebase
