#pragma once

#include "firebase/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace firebase {

// A query on one collection, top-level ("stores") or below a document ("stores/S/purchases").
// Each step returns a new query; field paths are dotted ("address.city").
class Query {
public:
    enum class Operator { Equal, GreaterThanOrEqual, LessThan, ArrayContains };
    enum class Direction { Ascending, Descending };
    struct SortKey {
        QString fieldPath;
        Direction direction;
    };

    explicit Query(QString collectionPath);

    [[nodiscard]] Query where(const QString& fieldPath, Operator op, const QVariant& value) const;
    [[nodiscard]] Query orderBy(const QString& fieldPath, Direction direction = Direction::Ascending) const;
    [[nodiscard]] Query limit(int count) const;

    [[nodiscard]] const QString& collectionPath() const;

    // The order Firestore returns the documents in before their names: the explicit orders, or
    // else the field of the first range filter.
    [[nodiscard]] QList<SortKey> sortKeys() const;

    // The runQuery request's structuredQuery, or why this query cannot run.
    [[nodiscard]] Result<QJsonObject> structuredQuery() const;

private:
    struct Filter {
        QString fieldPath;
        Operator op;
        QVariant value;
    };
    QString m_collectionPath;
    QList<Filter> m_filters;
    QList<SortKey> m_orders;
    std::optional<int> m_limit;
};

} // namespace firebase
