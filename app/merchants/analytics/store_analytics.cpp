/*
 * Computes the store analytics figures: period starts, naira text, the paid payout total and its
 * tally, sales trend points, value-axis ticks and labels, and the store search. The chart groups
 * used purchases by local hour or day. The ticks pick a round step from the largest point so that
 * the axis ends just above it.
 */
#include "store_analytics.h"

#include "naira_format.h"
#include "payout_records.h"
#include "purchase_record.h"

#include <QMap>

#include <cmath>

namespace {

const QString kDay = QStringLiteral("day");
const QString kMonth = QStringLiteral("month");
const QString kYear = QStringLiteral("year");

QString lowerText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString().toLower() : QString();
}

} // namespace

bool isAnalyticsPeriod(const QString& period)
{
    return period == kDay || period == kMonth || period == kYear;
}

QDateTime periodStart(const QString& period, const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    if (period == kDay)
        return today.startOfDay();
    if (period == kYear)
        return QDate(today.year(), 1, 1).startOfDay();
    // Any period other than day or year, month included, starts on the first of this month.
    return QDate(today.year(), today.month(), 1).startOfDay();
}

QString formatNaira(double amount)
{
    return QStringLiteral("₦") + groupedAmount(amount, 2);
}

double calculateSales(const QList<firebase::DocumentSnapshot>& payouts)
{
    double sum = 0;
    for (const firebase::DocumentSnapshot& document : payouts) {
        const PayoutRecord payout = PayoutRecord::fromSnapshot(document);
        if (payout.isPaid())
            sum += payout.netAmount;
    }
    return sum;
}

firebase::DocumentTally<double> salesTally()
{
    return firebase::DocumentTally<double>(
        [](const firebase::DocumentSnapshot& payout) { return calculateSales({payout}); });
}

QList<QPointF> buildChart(const QString& period, const QList<firebase::DocumentSnapshot>& purchases)
{
    QMap<int, double> sums;
    for (const firebase::DocumentSnapshot& purchase : purchases) {
        const QVariant usedAt = purchase.value(QStringLiteral("usedAt"));
        if (!isUsedPurchase(purchase.data()) || usedAt.typeId() != QMetaType::QDateTime)
            continue;
        const QDateTime local = usedAt.toDateTime().toLocalTime();
        // Example: a purchase used at 14:30 on the 9th goes to x=14 for day and to x=9 for month
        // or year.
        const int key = period == kDay ? local.time().hour() : local.date().day();
        // The gross amount counts only when it is stored as a number, as payout amounts are.
        sums[key] += payoutMoney(purchase.value(QStringLiteral("amount")));
    }
    QList<QPointF> points;
    // QMap iterates in key order, so the points come out sorted by x.
    for (auto sum = sums.cbegin(); sum != sums.cend(); ++sum)
        points.append(QPointF(sum.key(), sum.value()));
    return points;
}

QString chartValueLabel(double value)
{
    if (value >= 1000)
        return QString::number(value / 1000, 'f', 1) + QLatin1Char('k');
    // Below 1000 the value is cut to a whole number, not rounded; from 1000 on it is shown in
    // thousands with one decimal.
    return QString::number(std::trunc(value), 'f', 0);
}

QString chartTooltip(double value)
{
    return QStringLiteral("₦") + QString::number(value, 'f', 2);
}

QList<ChartTick> chartValueTicks(double largest)
{
    constexpr int kSteps = 4;
    // A tenth more room above the largest point, so that its dot shows whole.
    const double top = largest * 1.1;
    // A step of 1, 2, 2.5 or 5 times a power of ten, never below 1 so that labels stay apart.
    const double rough = std::max(top, 1.0) / kSteps;
    // Example: largest 900 gives top 990, rough 247.5 and magnitude 100. The first factor whose
    // step reaches 247.5 is 2.5, so the ticks are 0, 250, 500, 750 and 1.0k.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough)
            break;
    }
    // With largest 0 the step would be 0.25. Raised to 1, it gives ticks 0 and 1, and the loop
    // stops once a value reaches top.
    step = std::max(step, 1.0);
    QList<ChartTick> ticks;
    for (int index = 0; index <= kSteps; ++index) {
        const double value = index * step;
        ticks.append(ChartTick{value, chartValueLabel(value)});
        if (index > 0 && value >= top)
            break;
    }
    return ticks;
}

bool storeMatchesSearch(const QVariantMap& store, const QString& searchText)
{
    const QString search = searchText.toLower();
    // A non-string name or address reads as empty, so it matches only an empty search.
    return lowerText(store.value(QStringLiteral("name"))).contains(search) ||
           lowerText(store.value(QStringLiteral("address"))).contains(search);
}
