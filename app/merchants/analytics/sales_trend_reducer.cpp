/*
 * Tallies the sales trend per purchase document. Each purchase becomes a Sums share with at most
 * one point of one sale, built by buildChart on that purchase alone, and shares are combined
 * through the Sums += and -= operators. operator() turns the total into chart points ordered by x.
 */
#include "sales_trend_reducer.h"

#include "store_analytics.h"

SalesTrendReducer::SalesTrendReducer(const QString& period)
    : m_tally([period](const firebase::DocumentSnapshot& purchase) {
        Sums share;
        for (const QPointF& point : buildChart(period, {purchase}))
            share.points[int(point.x())] = Sums::Point{point.y(), 1};
        return share;
    })
{
}

QList<QPointF> SalesTrendReducer::operator()(const firebase::QuerySnapshot& purchases) const
{
    QList<QPointF> points;
    for (const auto& [x, point] : m_tally(purchases).points)
        points.append(QPointF(x, point.amount));
    return points;
}

SalesTrendReducer::Sums& SalesTrendReducer::Sums::operator+=(const Sums& other)
{
    for (const auto& [x, point] : other.points) {
        Point& sum = points[x];
        sum.amount += point.amount;
        sum.sales += point.sales;
    }
    return *this;
}

SalesTrendReducer::Sums& SalesTrendReducer::Sums::operator-=(const Sums& other)
{
    for (const auto& [x, point] : other.points) {
        // Example: x=14 holds 300 from two sales. Removing a 100 share leaves 200 from one sale,
        // and removing that sale erases the point, so no rounding residue stays behind.
        const auto sum = points.find(x);
        if (sum == points.end())
            continue;
        // The last sale at x is gone: so is its point, rounding and all.
        if (sum->second.sales <= point.sales) {
            points.erase(sum);
            continue;
        }
        sum->second.amount -= point.amount;
        sum->second.sales -= point.sales;
    }
    return *this;
}
