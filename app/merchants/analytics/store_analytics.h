#pragma once

#include <firebase/document_tally.h>
#include <firebase/snapshots.h>

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

// The figures of the store analytics: periods, money, the sales trend and its labels.

// The periods the chips offer: "day", "month" and "year".
bool isAnalyticsPeriod(const QString& period);
// Where a period begins, in local time: today at 00:00, the first of this month, or 1 January of
// this year. Each period ends now.
QDateTime periodStart(const QString& period, const QDateTime& now);

// "₦1,234.50".
QString formatNaira(double amount);

// The net amount of the paid payouts among these payout documents.
double calculateSales(const QList<firebase::DocumentSnapshot>& payouts);
// The same, kept from a payout query's changes (on the stream's thread).
firebase::DocumentTally<double> salesTally();

// The sales trend: one point per hour of the day ("day") or per day of the month (otherwise), with
// the gross amount of the used purchases that fall there, ordered by x. Hours and days without a
// sale have no point; in a year the same day of every month shares one point.
QList<QPointF> buildChart(const QString& period, const QList<firebase::DocumentSnapshot>& purchases);

// The value axis: 1500 reads "1.5k", 999.9 reads "999".
QString chartValueLabel(double value);
// A point's tooltip: "₦12500.00".
QString chartTooltip(double value);

struct ChartTick {
    double value;
    QString label;
};
// Evenly spaced value-axis ticks on a round step, from 0 to a little above the largest value.
QList<ChartTick> chartValueTicks(double largest);

// The store picker: a store is listed when its name or address, lower-cased, holds the search
// text lower-cased. An empty search text lists every store.
bool storeMatchesSearch(const QVariantMap& store, const QString& searchText);
