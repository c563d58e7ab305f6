/*
 * Stateless helpers for the manager console. They read staff and purchase records held as QVariant
 * values and derive: login recency and device state, a staff card merged with its merchant user,
 * store sales, per-staff figures, and today's payout status. Each one is given the records and,
 * where it matters, the current time.
 */
#include "manager_console_figures.h"

#include "purchase_record.h"

bool isRecentLogin(const QVariant& lastLoginAt, const QDateTime& now)
{
    if (lastLoginAt.typeId() != QMetaType::QDateTime)
        return false;
    const qint64 elapsedMs = lastLoginAt.toDateTime().msecsTo(now);
    constexpr qint64 kMinuteMs = 60 * 1000;
    // Integer division counts whole minutes, so 9 min 59 s gives 9 and is recent while 10 min
    // gives 10 and is not. A login time later than now gives a negative span, which also counts as
    // recent.
    return elapsedMs / kMinuteMs < 10;
}

QVariantMap mergedCardData(const QVariantMap& staff, const std::optional<QVariantMap>& merchantUser)
{
    // Fields of the merchant user overwrite staff fields that have the same name.
    QVariantMap data = staff;
    if (merchantUser) {
        for (auto field = merchantUser->cbegin(); field != merchantUser->cend(); ++field)
            data.insert(field.key(), field.value());
    }
    return data;
}

namespace {

bool isTrue(const QVariant& value)
{
    // Only a stored boolean true counts; a string or a number is false here.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

QString deviceStateOf(const QVariantMap& cardData, const QDateTime& now)
{
    // A locked device reads LOCKED even when its login is recent.
    if (isTrue(cardData.value(QStringLiteral("deviceLocked"))))
        return QStringLiteral("LOCKED");
    return isRecentLogin(cardData.value(QStringLiteral("lastLoginAt")), now) ? QStringLiteral("ONLINE")
                                                                             : QStringLiteral("OFFLINE");
}

bool countsAsActive(const std::optional<QVariantMap>& merchantUser, const QDateTime& now)
{
    return merchantUser && !isTrue(merchantUser->value(QStringLiteral("deviceLocked"))) &&
           isRecentLogin(merchantUser->value(QStringLiteral("lastLoginAt")), now);
}

double storeSalesOf(const QList<firebase::DocumentSnapshot>& purchases)
{
    double sales = 0;
    for (const firebase::DocumentSnapshot& purchase : purchases)
        sales += storeShare(purchaseMoney(purchase.value(QStringLiteral("amount"))));
    return sales;
}

std::variant<StaffFigures, QString> staffFiguresOf(const QList<firebase::DocumentSnapshot>& purchases)
{
    StaffFigures figures;
    for (const firebase::DocumentSnapshot& purchase : purchases) {
        const QVariant amount = purchase.value(QStringLiteral("amount"));
        double value = 0;
        // A missing or null amount counts as a purchase of 0. Any type other than int, long long
        // or double stops the whole sum and returns an error that names the purchase.
        switch (amount.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            value = amount.toDouble();
            break;
        default:
            return QStringLiteral("the amount of purchase %1 is a %2, not a number")
                .arg(purchase.id(), QString::fromLatin1(amount.typeName()));
        }
        // Purchases with no amount are still counted.
        ++figures.count;
        figures.sales += storeShare(value);
    }
    return figures;
}

TodayPayoutStatus todayPayoutStatusOf(const std::optional<PayoutRecord>& payout)
{
    if (!payout)
        return {};
    // With a record, the first field is set true and the rest are copied from it.
    return {true, payout->status, payout->total, payout->bankDetails};
}
