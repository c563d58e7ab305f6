#pragma once

#include "payout_rows.h"

#include <firebase/document_order.h>
#include <firebase/document_tally.h>
#include <firebase/query.h>

#include <QHash>

#include <memory>
#include <set>

// Today's sales summed up by product, kept on the stream's thread from each snapshot's changes:
// a new sale costs its own lines, not the day's. The rows come out as a full summary of the
// result would make them.
class PayoutSummaryReducer {
public:
    // The query's order, which says which purchase is the newest.
    explicit PayoutSummaryReducer(const QList<firebase::Query::SortKey>& order);
    PayoutSummary operator()(const firebase::QuerySnapshot& purchases) const;

    // Running sums over purchases; one purchase's share is its own summary.
    struct Sums {
        // Where a product name first shows in one purchase: the purchase's place in the query's
        // order, the row's place in that purchase, and that row's unit price and barcode.
        struct First {
            firebase::OrderKey purchase;
            qsizetype row = 0;
            double unitPrice = 0;
            QString barcode;
        };
        struct FirstOrder {
            std::shared_ptr<const QList<firebase::Query::SortKey>> keys;
            bool operator()(const First& a, const First& b) const;
        };
        struct Row {
            qint64 qty = 0;
            double total = 0;
            // One per purchase holding the name; the first of them gives the row's place, unit
            // price and barcode.
            std::set<First, FirstOrder> firsts;
        };
        using Rows = QHash<QString, Row>;
        double netTotal = 0;
        Rows rows;

        Sums& operator+=(const Sums& other);
        Sums& operator-=(const Sums& other);
    };

private:
    firebase::DocumentTally<Sums> m_tally;
};
