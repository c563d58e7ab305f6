/*
 * Builds immutable Firestore queries: where, orderBy and limit each return a changed copy and
 * leave the original alone. structuredQuery checks the collection path, the limit and every field
 * path, then encodes the query as the JSON structuredQuery of the Firestore REST API. sortKeys
 * reports the order the results are placed in.
 */
#include "firebase/query.h"

#include "firebase/firestore_paths.h"
#include "firebase/firestore_values.h"

#include <QJsonArray>

namespace firebase {

namespace {

// Wire names of the four operators. Q_UNREACHABLE after the switch marks values outside the enum.
QLatin1String operatorName(Query::Operator op)
{
    switch (op) {
    case Query::Operator::Equal:
        return QLatin1String("EQUAL");
    case Query::Operator::GreaterThanOrEqual:
        return QLatin1String("GREATER_THAN_OR_EQUAL");
    case Query::Operator::LessThan:
        return QLatin1String("LESS_THAN");
    case Query::Operator::ArrayContains:
        return QLatin1String("ARRAY_CONTAINS");
    }
    Q_UNREACHABLE();
}

QJsonObject fieldReference(const QString& fieldPath)
{
    // The path is split on every dot before encodeFieldPath, so "a.b" becomes the segments a and
    // b.
    return QJsonObject{{QLatin1String("fieldPath"), encodeFieldPath(fieldPath.split(u'.'))}};
}

Error invalidQuery(const QString& why)
{
    return Error{QStringLiteral("INVALID_ARGUMENT"), why};
}

} // namespace

Query::Query(QString collectionPath) : m_collectionPath(std::move(collectionPath)) { }

Query Query::where(const QString& fieldPath, Operator op, const QVariant& value) const
{
    // Filters accumulate; calling where twice ANDs both conditions.
    Query narrowed = *this;
    narrowed.m_filters.append(Filter{fieldPath, op, value});
    return narrowed;
}

Query Query::orderBy(const QString& fieldPath, Direction direction) const
{
    Query ordered = *this;
    ordered.m_orders.append(SortKey{fieldPath, direction});
    return ordered;
}

Query Query::limit(int count) const
{
    Query limited = *this;
    limited.m_limit = count;
    return limited;
}

const QString& Query::collectionPath() const
{
    return m_collectionPath;
}

// Explicit orders win. Otherwise the first range filter's field, ascending, is the sort key.
// Equality and array-contains filters alone give no key. Example: where(age >= 18) with no orderBy
// sorts by age ascending.
QList<Query::SortKey> Query::sortKeys() const
{
    if (!m_orders.isEmpty())
        return m_orders;
    for (const Filter& filter : m_filters) {
        if (filter.op == Operator::GreaterThanOrEqual || filter.op == Operator::LessThan)
            return {SortKey{filter.fieldPath, Direction::Ascending}};
    }
    return {};
}

Result<QJsonObject> Query::structuredQuery() const
{
    const auto segments = collectionSegments(m_collectionPath);
    if (!segments)
        return invalidQuery(QStringLiteral("\"%1\" is not a collection path.").arg(m_collectionPath));
    // An unset limit is left out of the query, while a zero or negative one is refused.
    if (m_limit && *m_limit <= 0)
        return invalidQuery(QStringLiteral("A query's limit must be positive."));

    // Only the collection id, the last segment of the path, is named under from.
    QJsonObject query{
        {QLatin1String("from"), QJsonArray{QJsonObject{{QLatin1String("collectionId"), segments->last()}}}}};

    QJsonArray filters;
    for (const Filter& filter : m_filters) {
        if (filter.fieldPath.isEmpty())
            return invalidQuery(QStringLiteral("A filter needs a field path."));
        // The first value that fails to encode ends the whole build with its error.
        auto value = encodeValue(filter.value);
        if (!value.ok())
            return value.error();
        filters.append(QJsonObject{
            {QLatin1String("fieldFilter"), QJsonObject{{QLatin1String("field"), fieldReference(filter.fieldPath)},
                                                       {QLatin1String("op"), operatorName(filter.op)},
                                                       {QLatin1String("value"), value.value()}}}});
    }
    // One filter goes in as it is, two or more are joined in an AND compositeFilter, and none
    // leaves where out.
    if (filters.size() == 1)
        query.insert(QLatin1String("where"), filters.first());
    else if (filters.size() > 1)
        query.insert(QLatin1String("where"), QJsonObject{{QLatin1String("compositeFilter"),
                                                          QJsonObject{{QLatin1String("op"), QLatin1String("AND")},
                                                                      {QLatin1String("filters"), filters}}}});

    QJsonArray orders;
    // Orders go out in the order orderBy was called, the first being the primary key.
    for (const SortKey& order : m_orders) {
        if (order.fieldPath.isEmpty())
            return invalidQuery(QStringLiteral("An order needs a field path."));
        orders.append(QJsonObject{{QLatin1String("field"), fieldReference(order.fieldPath)},
                                  {QLatin1String("direction"), order.direction == Direction::Ascending
                                                                   ? QLatin1String("ASCENDING")
                                                                   : QLatin1String("DESCENDING")}});
    }
    if (!orders.isEmpty())
        query.insert(QLatin1String("orderBy"), orders);
    if (m_limit)
        query.insert(QLatin1String("limit"), *m_limit);
    return query;
}

} // namespace firebase
