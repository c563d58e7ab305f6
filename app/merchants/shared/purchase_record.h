#pragma once

#include <firebase/query.h>
#include <firebase/snapshots.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Purchase records (stores/<id>/purchases) as the counter and the consoles read them.

// The service keeps this much of every purchase, in naira; the store's share is the rest.
inline constexpr double kServiceCharge = 200.0;

// An amount or a net amount: its text read as a decimal number, 0 otherwise.
double purchaseMoney(const QVariant& value);
// A line's quantity: its text read as a whole number (a real such as 2.0 is not one), 1 otherwise.
qint64 purchaseLineQuantity(const QVariant& qty);
// The amount less the service charge, never below 0.
double storeShare(double amount);

struct PurchaseLine {
    QString name;
    qint64 qty = 1;
    double price = 0;
    QString barcode;
};
PurchaseLine purchaseLine(const QVariantMap& line);

// The lines of a record's `items` that are objects; none when `items` is not a list.
QList<QVariantMap> purchaseLines(const QVariant& items);

bool isUsedPurchase(const QVariantMap& record);

// Today's figures of one staff member's counter.
struct CounterFigures {
    double earnings = 0; // the sum of each purchase's store share
    qint64 itemsSold = 0;
};
CounterFigures counterFigures(const QList<firebase::DocumentSnapshot>& records);
// "2,600", "1,000.5": grouped, at most two decimals.
QString formatEarnings(double earnings);

// The local midnight that begins the day of now.
QDateTime startOfDay(const QDateTime& now);

// One staff member's used purchases since a moment, by completion time.
std::optional<firebase::Query> staffSalesSince(const QString& storeId, const QString& staffUid, const QDateTime& since,
                                               firebase::Query::Direction direction);
// A store's used purchases since a moment, in no particular order.
std::optional<firebase::Query> storeSalesSince(const QString& storeId, const QDateTime& since);
// A store's purchases completed since a moment, whatever their status, oldest first.
std::optional<firebase::Query> storePurchasesSince(const QString& storeId, const QDateTime& since);
