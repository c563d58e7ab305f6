#pragma once

#include "backend_actions.h"

#include <firebase/snapshots.h>

#include <QList>
#include <QString>

// Today's sales of one staff member summed up by product: what the payout request asks for.

struct PayoutRow {
    QString name; // the key: compared exactly
    qint64 qty = 0;
    double unitPrice = 0; // of the newest purchase with this name
    QString barcode; // likewise; "code" when that entry has none
    double total = 0; // every occurrence at its own price
};

struct PayoutSummary {
    QList<PayoutRow> rows; // in the order their names first appear
    double itemsTotal = 0; // the sum of the rows' totals
    double netTotal = 0; // the sum of the purchases' net amounts
};

// The purchases newest first, as the live query delivers them.
PayoutSummary summarisePayout(const QList<firebase::DocumentSnapshot>& purchases);

struct PayoutRequester {
    QString storeId;
    QString storeName;
    QString staffId;
    QString staffName;
    QString staffEmail;
};

// The keys of the payout request after "type", in their order.
ActionValues payoutRequestValues(const PayoutRequester& requester, const PayoutSummary& summary);
