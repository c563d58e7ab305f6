#pragma once

#include "payout_records.h"

#include <firebase/snapshots.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

// The manager console's figures, worked out from the records it reads.

// A last login is recent when less than 10 whole minutes have passed since it; one in the
// future is recent too. Anything but a time is not.
bool isRecentLogin(const QVariant& lastLoginAt, const QDateTime& now);

// The staff record's fields with the merchant user record's written over them.
QVariantMap mergedCardData(const QVariantMap& staff, const std::optional<QVariantMap>& merchantUser);

// "LOCKED", "ONLINE" or "OFFLINE".
QString deviceStateOf(const QVariantMap& cardData, const QDateTime& now);

// A merchant user record counts in "Active" when its device is not locked and its login is recent.
bool countsAsActive(const std::optional<QVariantMap>& merchantUser, const QDateTime& now);

struct StoreFigures {
    double sales = 0;
    qint64 tokens = 0;
    qint64 staff = 0;
    qint64 active = 0;
};

// Today's store sales: each purchase's amount, read from its text, less the service charge.
double storeSalesOf(const QList<firebase::DocumentSnapshot>& purchases);

struct StaffFigures {
    qint64 count = 0;
    double sales = 0;
};

// One staff member's figures; an `amount` that is there but not a number, text included, is
// a failure, whose text comes back instead.
std::variant<StaffFigures, QString> staffFiguresOf(const QList<firebase::DocumentSnapshot>& purchases);

struct TodayPayoutStatus {
    bool submitted = false;
    QString status = QStringLiteral("not_submitted");
    double amount = 0;
    std::optional<PayoutBankDetails> bankDetails;
};

TodayPayoutStatus todayPayoutStatusOf(const std::optional<PayoutRecord>& payout);
