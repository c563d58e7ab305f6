/*
 * Filters a LiveListModel by search text through the match function and exposes rows by proxy
 * index. countChanged fires on any insertion, removal, reset or layout change.
 */
#include "live_list_filter.h"

LiveListFilter::LiveListFilter(LiveListModel* list, Match match, QObject* parent)
    : QSortFilterProxyModel(parent), m_list(list), m_match(std::move(match))
{
    setSourceModel(list);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &LiveListFilter::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &LiveListFilter::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &LiveListFilter::countChanged);
}

void LiveListFilter::setSearchText(const QString& text)
{
    // Lowercased once here, so match always receives lowercase text, and a change of case alone
    // does not refilter.
    const QString search = text.toLower();
    if (search == m_search)
        return;
    m_search = search;
    invalidateFilter();
}

QVariantMap LiveListFilter::get(int row) const
{
    // Proxy row to source row; a row outside the filtered range gives an empty map.
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? m_list->get(source.row()) : QVariantMap();
}

bool LiveListFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // An empty search accepts every row without calling match.
    return m_search.isEmpty() || m_match(m_list->document(sourceRow), m_search);
}
