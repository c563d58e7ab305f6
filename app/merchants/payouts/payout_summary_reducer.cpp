/*
 * Keeps payout sums up to date from query snapshots by adding and removing each purchase's share,
 * instead of summing the whole day again. purchaseShare builds one purchase's Sums by running
 * summarisePayout on that purchase alone. It tags each row with a First holding the purchase's
 * place in the query order and the row's index within that purchase. Sums combine through += and
 * -=, and operator() takes the Sums for a snapshot from m_tally. It then sorts the rows by their
 * earliest First and takes unit price and barcode from it, giving the order summarisePayout would
 * give for the whole result.
 */
#include "payout_summary_reducer.h"

#include <algorithm>
#include <vector>

namespace {

using Sums = PayoutSummaryReducer::Sums;

Sums purchaseShare(const firebase::DocumentSnapshot& purchase, const Sums::FirstOrder& order)
{
    // A single purchase's summary has at most one row per name, with that purchase's qty and total
    // already merged.
    const PayoutSummary own = summarisePayout({purchase});
    const firebase::OrderKey place = firebase::orderKeyOf(purchase, *order.keys);
    Sums share;
    share.netTotal = own.netTotal;
    for (qsizetype index = 0; index < own.rows.size(); ++index) {
        const PayoutRow& row = own.rows.at(index);
        Sums::Row& sums = share.rows[row.name];
        // Each set is built with the shared comparator, so the query's sort keys travel with every
        // row.
        sums = Sums::Row{row.qty, row.total, std::set<Sums::First, Sums::FirstOrder>(order)};
        sums.firsts.insert(Sums::First{place, index, row.unitPrice, row.barcode});
    }
    return share;
}

} // namespace

bool Sums::FirstOrder::operator()(const First& a, const First& b) const
{
    // Purchases are compared by their place under the query's sort keys, and the row index decides
    // only when neither precedes the other. Two Firsts with the same purchase place and row index
    // count as equal, so a set keeps one of them.
    if (firebase::keyPrecedes(a.purchase, b.purchase, *keys))
        return true;
    if (firebase::keyPrecedes(b.purchase, a.purchase, *keys))
        return false;
    return a.row < b.row;
}

Sums& Sums::operator+=(const Sums& other)
{
    netTotal += other.netTotal;
    for (auto entry = other.rows.cbegin(); entry != other.rows.cend(); ++entry) {
        auto row = rows.find(entry.key());
        if (row == rows.end())
            row = rows.insert(entry.key(), Row{0, 0, std::set<First, FirstOrder>(entry->firsts.key_comp())});
        row->qty += entry->qty;
        row->total += entry->total;
        // The row's set becomes the union of both, so it remembers every purchase holding the
        // name.
        row->firsts.insert(entry->firsts.begin(), entry->firsts.end());
    }
    return *this;
}

Sums& Sums::operator-=(const Sums& other)
{
    netTotal -= other.netTotal;
    for (auto entry = other.rows.cbegin(); entry != other.rows.cend(); ++entry) {
        const auto row = rows.find(entry.key());
        if (row == rows.end())
            continue;
        // Erasing matches by the comparator, that is by purchase place and row index, not by price
        // or barcode.
        for (const First& first : entry->firsts)
            row->firsts.erase(first);
        // The last purchase with the name is gone: so is the row, rounding and all.
        if (row->firsts.empty()) {
            rows.erase(row);
            continue;
        }
        // Reached only while other purchases still hold the name. For example, "Tea" with qty 2
        // and 1 in two purchases drops to qty 2 when the second purchase leaves.
        row->qty -= entry->qty;
        row->total -= entry->total;
    }
    return *this;
}

PayoutSummaryReducer::PayoutSummaryReducer(const QList<firebase::Query::SortKey>& order)
    : m_tally([order = Sums::FirstOrder{std::make_shared<const QList<firebase::Query::SortKey>>(order)}](
                  const firebase::DocumentSnapshot& purchase) { return purchaseShare(purchase, order); })
{
}

PayoutSummary PayoutSummaryReducer::operator()(const firebase::QuerySnapshot& purchases) const
{
    const Sums& sums = m_tally(purchases);
    // Rows in the order their names first show: by the first purchase holding each.
    std::vector<Sums::Rows::const_iterator> rows;
    rows.reserve(std::size_t(sums.rows.size()));
    for (auto row = sums.rows.cbegin(); row != sums.rows.cend(); ++row)
        rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        // Every row made by purchaseShare starts with one First, and -= erases a row whose set
        // empties, so begin() is valid here. Comparing the earliest Firsts orders names by where
        // they first appear.
        return a->firsts.key_comp()(*a->firsts.begin(), *b->firsts.begin());
    });
    PayoutSummary summary;
    summary.netTotal = sums.netTotal;
    summary.rows.reserve(qsizetype(rows.size()));
    for (const auto& row : rows) {
        // The earliest First under the query's order is the newest purchase's row when the query
        // is descending, which matches summarisePayout's choice of unit price and barcode.
        const Sums::First& first = *row->firsts.begin();
        summary.rows.append(PayoutRow{row.key(), row->qty, first.unitPrice, first.barcode, row->total});
        summary.itemsTotal += row->total;
    }
    return summary;
}
