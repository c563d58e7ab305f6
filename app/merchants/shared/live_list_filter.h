#pragma once

#include "live_list_model.h"

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A search over a live list: the rows whose document matches the search text. A new search text
// or a change in the list moves rows in and out; nothing is read again and nothing reset.
class LiveListFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Whether a document matches a search text, given lower-cased and never empty.
    using Match = std::function<bool(const firebase::DocumentSnapshot&, const QString& search)>;

    LiveListFilter(LiveListModel* list, Match match, QObject* parent = nullptr);

    void setSearchText(const QString& text);
    [[nodiscard]] int count() const
    {
        return rowCount();
    }
    Q_INVOKABLE [[nodiscard]] QVariantMap get(int row) const;

signals:
    void countChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    LiveListModel* m_list;
    Match m_match;
    QString m_search;
};
