/*
 * Follows one staff member's payouts from the last seven days through a live query and turns each
 * payout document into a card map for the list. start opens the listener. Each update either
 * replaces the list and clears the problem text, or sets the problem text and leaves the last list
 * in place.
 */
#include "staff_payouts_sheet.h"

#include "app_services.h"
#include "firebase_error_text.h"
#include "naira_format.h"
#include "payout_records.h"

#include <firebase/firestore.h>

#include <QLocale>

StaffPayoutsSheetState::StaffPayoutsSheetState(QObject* parent)
    : ScreenState(parent)
    , m_payouts(new LiveListModel(
          {QStringLiteral("dateText"), QStringLiteral("statusText"), QStringLiteral("paid"),
           QStringLiteral("amountText"), QStringLiteral("hasBankDetails"), QStringLiteral("bankName"),
           QStringLiteral("accountNumber"), QStringLiteral("accountName"), QStringLiteral("lines")},
          [](const firebase::DocumentSnapshot& document) {
              // Each document becomes a PayoutRecord and then a card map whose keys match the role
              // names above.
              return staffPayoutCard(PayoutRecord::fromSnapshot(document));
          },
          this))
{
}

StaffPayoutsSheetState::~StaffPayoutsSheetState() = default;

void StaffPayoutsSheetState::start()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Without Firestore no listener opens, so loading stays true.
    if (!firestore)
        return;
    // Seven days back from now, not from midnight.
    const QDateTime since = QDateTime::currentDateTime().addDays(-7);
    m_listener = firestore->listenToQuery(
        staffPayoutsSince(m_uid, since), [this](firebase::Result<firebase::QuerySnapshot> result) {
            if (!result.ok()) {
                // The list isn't cleared, so a failure after a good update shows the problem
                // beside the last payouts.
                m_problem = QStringLiteral("Firestore Error\n\n") + firebaseErrorText(result.error());
                emit payoutsChanged();
                return;
            }
            m_problem.clear();
            m_payouts->apply(result.value());
            emit payoutsChanged();
        });
}

QVariantMap staffPayoutCard(const PayoutRecord& payout)
{
    QStringList lines;
    for (const PayoutLine& line : payout.items) {
        // A line whose name is "Rice", qty "2" and unitPrice "500" shows as "• Rice x2 (₦500)";
        // any missing part shows as "-".
        lines.append(QStringLiteral("• %1 x%2 (₦%3)")
                         .arg(line.name.value_or(QStringLiteral("-")), line.qty.value_or(QStringLiteral("-")),
                              line.unitPrice.value_or(QStringLiteral("-"))));
    }
    // Without bank details the bank fields are empty strings, and hasBankDetails tells the card
    // whether to show them.
    const PayoutBankDetails bank = payout.bankDetails.value_or(PayoutBankDetails{});
    // The date is in local time with English month names, whatever the device's locale, and shows
    // "-" when createdAt is missing.
    return {{QStringLiteral("dateText"),
             payout.createdAt ? QLocale(QLocale::English, QLocale::UnitedStates)
                                    .toString(payout.createdAt->toLocalTime(), QStringLiteral("dd MMM yyyy"))
                              : QStringLiteral("-")},
            {QStringLiteral("statusText"), payout.statusLabel()},
            {QStringLiteral("paid"), payout.isPaid()},
            {QStringLiteral("amountText"), QStringLiteral("Amount: ₦") + groupedAmount(payout.total, 0)},
            {QStringLiteral("hasBankDetails"), payout.bankDetails.has_value()},
            {QStringLiteral("bankName"), bank.bankName},
            {QStringLiteral("accountNumber"), bank.accountNumber},
            {QStringLiteral("accountName"), bank.accountName},
            {QStringLiteral("lines"), lines}};
}
