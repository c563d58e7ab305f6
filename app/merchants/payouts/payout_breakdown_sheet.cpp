/*
 * Reads the items of one payout once, when the sheet starts, and turns each into a card with
 * payoutItemCard. Without Firestore, or when the query fails, problem gets the error text and
 * items stays empty. In every case itemsChanged is emitted once the outcome is known.
 */
#include "payout_breakdown_sheet.h"

#include "app_services.h"
#include "firebase_error_text.h"
#include "payout_card.h"
#include "payout_records.h"

#include <firebase/firestore.h>

PayoutBreakdownSheetState::PayoutBreakdownSheetState(QObject* parent) : ScreenState(parent) { }

void PayoutBreakdownSheetState::start()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    // Without Firestore no query runs; the problem is reported at once.
    if (!firestore) {
        m_problem = QStringLiteral("PAYOUT ITEMS ERROR:\n\nCloud Firestore is not available");
        emit itemsChanged();
        return;
    }
    firestore->runQuery(payoutItemsOf(m_storeId, m_payoutId), this,
                        onReply(
                            [this](const firebase::Result<firebase::QuerySnapshot>& result) {
                                if (result.ok()) {
                                    // Cards are appended in the order the query returns the
                                    // documents.
                                    for (const firebase::DocumentSnapshot& document : result.value().documents)
                                        m_items.append(payoutItemCard(PayoutItemRecord::fromSnapshot(document)));
                                } else {
                                    m_problem =
                                        QStringLiteral("PAYOUT ITEMS ERROR:\n\n") + firebaseErrorText(result.error());
                                }
                                // Emitted on success and on failure alike, so problem and items
                                // are refreshed together.
                                emit itemsChanged();
                            },
                            {.busy = true}));
}
