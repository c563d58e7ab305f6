/*
 * Loads one staff card's three reads (device, today's figures and today's payout) and exposes
 * their results as display texts. reload clears everything, emits the three change signals, then
 * starts all three reads. Each reply goes through deliverTo, which writes either the value or the
 * failure text into the members tied to that read and emits its signal. Input changes rerun reload
 * only after start has run once.
 */
#include "staff_card.h"

#include "app_services.h"
#include "json_text.h"
#include "manager_console_reads.h"
#include "naira_format.h"

#include <firebase/firestore.h>

#include <functional>

StaffCardState::StaffCardState(QObject* parent) : ScreenState(parent)
{
    // Before start, input changes are only stored; start does the first load, so properties set
    // while the card is built don't each trigger a read.
    connect(this, &StaffCardState::inputsChanged, this, [this] {
        if (started())
            reload();
    });
}

void StaffCardState::start()
{
    reload();
}

void StaffCardState::reload()
{
    // Clearing first means a failed read leaves the default value beside its problem text, not the
    // previous round's value.
    m_device.clear();
    m_deviceProblem.clear();
    m_stats = {};
    m_statsProblem.clear();
    m_payout = {};
    m_payoutProblem.clear();
    emit deviceChanged();
    emit statsChanged();
    emit payoutChanged();

    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Without Firestore the card stays on its cleared defaults, with no problem text.
    if (!firestore)
        return;
    // The uid is taken once so that all three reads of this round ask about the same staff member.
    const QString staffUid = uid();
    getDevice(*firestore, m_storeId, staffUid, this,
              deliverTo(m_deviceReads, m_device, m_deviceProblem, &StaffCardState::deviceChanged));
    getStaffStats(*firestore, m_storeId, staffUid, this,
                  deliverTo(m_statsReads, m_stats, m_statsProblem, &StaffCardState::statsChanged));
    getTodayPayoutStatus(*firestore, staffUid, this,
                         deliverTo(m_payoutReads, m_payout, m_payoutProblem, &StaffCardState::payoutChanged));
}

template <typename T>
firebase::Callback<T> StaffCardState::deliverTo(RequestLine& line, T& value, QString& error,
                                                void (StaffCardState::*changed)())
{
    // Replies to an earlier round are dropped: the card shows this round's reads only.
    return onReply(
        [this, &value, &error, changed](firebase::Result<T> result) {
            // Only one of value and error is written; the other keeps what reload cleared it to.
            if (result.ok())
                value = result.value();
            else
                error = result.error().message;
            emit std::invoke(changed, this);
        },
        {.line = &line});
}

QString StaffCardState::staffText(const char* field) const
{
    // Missing or non-text fields give an empty string.
    return variantAsText(m_staff.value(QString::fromLatin1(field))).value_or(QString());
}

QString StaffCardState::uid() const
{
    return staffText("uid");
}

QString StaffCardState::title() const
{
    return variantAsText(m_staff.value(QStringLiteral("name"))).value_or(QStringLiteral("No Name"));
}

QString StaffCardState::initial() const
{
    const auto name = variantAsText(m_staff.value(QStringLiteral("name")));
    // A name that is missing, not text or empty gives "?".
    return name && !name->isEmpty() ? name->left(1).toUpper() : QStringLiteral("?");
}

QString StaffCardState::email() const
{
    return staffText("email");
}

QString StaffCardState::roleText() const
{
    // A missing role shows as "STAFF".
    return variantAsText(m_staff.value(QStringLiteral("role"))).value_or(QStringLiteral("staff")).toUpper();
}

QString StaffCardState::deviceState() const
{
    return deviceStateOf(m_device, QDateTime::currentDateTime());
}

bool StaffCardState::loginRecent() const
{
    return isRecentLogin(m_device.value(QStringLiteral("lastLoginAt")), QDateTime::currentDateTime());
}

QString StaffCardState::deviceName() const
{
    return variantAsText(m_device.value(QStringLiteral("name"))).value_or(QStringLiteral("Not Registered"));
}

QString StaffCardState::salesText() const
{
    return groupedAmount(m_stats.sales, 0);
}

QString StaffCardState::payoutAmountText() const
{
    return groupedAmount(m_payout.amount, 0);
}

QString StaffCardState::bankName() const
{
    return m_payout.bankDetails ? m_payout.bankDetails->bankName : QString();
}

QString StaffCardState::accountNumber() const
{
    return m_payout.bankDetails ? m_payout.bankDetails->accountNumber : QString();
}

QString StaffCardState::accountName() const
{
    return m_payout.bankDetails ? m_payout.bankDetails->accountName : QString();
}

QVariantMap StaffCardState::unlockData() const
{
    // m_device already holds staff fields with the merchant user's written over them, and it is
    // merged over m_staff again. uid is set from the staff record last, so a device uid can't
    // replace it.
    QVariantMap data = mergedCardData(m_staff, m_device);
    data.insert(QStringLiteral("uid"), m_staff.value(QStringLiteral("uid")));
    return data;
}
