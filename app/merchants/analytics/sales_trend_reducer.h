#pragma once

#include <firebase/document_tally.h>

#include <QList>
#include <QPointF>
#include <QString>

#include <map>

// The sales trend of a period (see buildChart), kept on the stream's thread from each snapshot's
// changes: a new sale costs its own point, not the period's.
class SalesTrendReducer {
public:
    explicit SalesTrendReducer(const QString& period);
    QList<QPointF> operator()(const firebase::QuerySnapshot& purchases) const;

    // The gross amount and the number of sales at each x; an x without sales has no point.
    struct Sums {
        struct Point {
            double amount = 0;
            qint64 sales = 0;
        };
        std::map<int, Point> points;

        Sums& operator+=(const Sums& other);
        Sums& operator-=(const Sums& other);
    };

private:
    firebase::DocumentTally<Sums> m_tally;
};
