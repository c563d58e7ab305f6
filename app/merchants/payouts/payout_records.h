#pragma once

#include <firebase/query.h>
#include <firebase/snapshots.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Payout and payout item records (top-level `payouts` and `payout_items`), which only the backend
// writes, as the consoles read them, and the queries they run on them.

// A payout's amounts are numbers on the record; anything else, text included, counts as 0.
double payoutMoney(const QVariant& value);

struct PayoutBankDetails {
    QString bankName;
    QString accountNumber;
    QString accountName;
};

// One line of a payout as stored: each value in its written form, nothing where it is missing.
struct PayoutLine {
    std::optional<QString> name;
    std::optional<QString> qty;
    std::optional<QString> unitPrice;
};

struct PayoutRecord {
    QString id;
    QString staffId;
    QString storeId;
    std::optional<QDateTime> createdAt;
    QString status = QStringLiteral("pending");
    double total = 0;
    double netAmount = 0;
    std::optional<PayoutBankDetails> bankDetails;
    QList<PayoutLine> items;
    QString name = QStringLiteral("Unknown Staff");
    QString email = QStringLiteral("-");

    static PayoutRecord fromSnapshot(const firebase::DocumentSnapshot& document);

    // "paid" is the one status the screens know; every other one is not yet paid.
    [[nodiscard]] bool isPaid() const;
    // The status as shown: upper-cased ("PENDING" when missing).
    [[nodiscard]] QString statusLabel() const;
};

struct PayoutItemRecord {
    QString token = QStringLiteral("-");
    double amount = 0;
    double netAmount = 0;

    static PayoutItemRecord fromSnapshot(const firebase::DocumentSnapshot& document);
};

// One staff member's first payout created in the day that begins at dayStart.
firebase::Query staffPayoutOfDay(const QString& staffUid, const QDateTime& dayStart);
// One staff member's payouts since a moment, newest first.
firebase::Query staffPayoutsSince(const QString& staffUid, const QDateTime& since);
// Every payout of a store.
firebase::Query storePayouts(const QString& storeId);
// A store's payouts since a moment, newest first.
firebase::Query storePayoutsSince(const QString& storeId, const QDateTime& since);
// The items of one payout of a store.
firebase::Query payoutItemsOf(const QString& storeId, const QString& payoutId);
