/*
 * Follows one store's payouts since a moment through a live Firestore listener. Each result is fed
 * into a LiveListModel that turns every document into a payoutCard map. loading stays true until
 * the model reports loaded; the model's loadedChanged is forwarded as payoutsChanged so QML
 * re-reads loading.
 */
#include "payout_history_sheet.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "payout_card.h"
#include "payout_records.h"

#include <firebase/firestore.h>
#include <firebase/listener_registration.h>

PayoutHistorySheetState::PayoutHistorySheetState(QObject* parent)
    : ScreenState(parent)
    , m_payouts(new LiveListModel(
          {QStringLiteral("id"), QStringLiteral("time"), QStringLiteral("status"), QStringLiteral("paid"),
           QStringLiteral("staff"), QStringLiteral("email"), QStringLiteral("net"), QStringLiteral("revenue"),
           QStringLiteral("bankName"), QStringLiteral("accountName"), QStringLiteral("accountNumber"),
           QStringLiteral("items")},
          [](const firebase::DocumentSnapshot& document) { return payoutCard(PayoutRecord::fromSnapshot(document)); },
          this))
{
    // Forwarding loadedChanged is what makes the loading property notify.
    connect(m_payouts, &LiveListModel::loadedChanged, this, &PayoutHistorySheetState::payoutsChanged);
}

// Defined here, where ListenerRegistration is a complete type, because std::unique_ptr needs that
// to destroy m_query.
PayoutHistorySheetState::~PayoutHistorySheetState() = default;

void PayoutHistorySheetState::start()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Without Firestore, a store id or a valid since, no listener starts and the sheet keeps
    // showing loading.
    if (!firestore || m_storeId.isEmpty() || !m_since.isValid())
        return;
    // m_query owns the registration, so it lives and goes with the sheet.
    m_query = firestore->listenToQuery(storePayoutsSince(m_storeId, m_since), [this](const auto& result) {
        // Errors are only logged; the model keeps its last rows and, before any result, stays not
        // loaded.
        if (!result.ok()) {
            debugLine(QStringLiteral("PAYOUT HISTORY ERROR: ") + firebaseErrorText(result.error()));
            return;
        }
        // Each successful result is handed to the model as a whole.
        m_payouts->apply(result.value());
    });
}
