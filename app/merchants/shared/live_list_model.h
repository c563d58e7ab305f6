#pragma once

#include <firebase/snapshots.h>

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The rows of a live query, one per document in the query's order, each a map of named roles (and
// the whole map as modelData, which delegates written for a plain list read).
// After the first result a snapshot's document changes become row inserts, removes, moves and
// data changes, so a view keeps its scroll position, current item and delegate state.
class LiveListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    using MakeRow = std::function<QVariantMap(const firebase::DocumentSnapshot&)>;

    LiveListModel(const QStringList& roles, MakeRow makeRow, QObject* parent = nullptr);

    // A listener's result: the first fills the list, each later one applies its changes.
    // Changes that do not fit the rows held (not made by our watch state) are matched by path.
    void apply(const firebase::QuerySnapshot& snapshot);
    // A whole list of rows that are not one document each (a summary: each row a document of its
    // own, its path the row's key): rows are matched by key, and only what differs leaves, enters,
    // moves or changes.
    void setRows(const QList<firebase::DocumentSnapshot>& documents);
    // No result any more (an error): the next one fills the list again.
    void clear();
    // Every row made again from its document, for what a row shows beyond its document; only
    // the rows that differ change.
    void remakeRows();

    [[nodiscard]] bool loaded() const
    {
        return m_loaded;
    }
    [[nodiscard]] int count() const
    {
        return int(m_rows.size());
    }
    [[nodiscard]] const firebase::DocumentSnapshot& document(int row) const
    {
        return m_documents.at(row);
    }
    [[nodiscard]] const QList<firebase::DocumentSnapshot>& documents() const
    {
        return m_documents;
    }
    Q_INVOKABLE [[nodiscard]] QVariantMap get(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void loadedChanged();

private:
    void fill(const QList<firebase::DocumentSnapshot>& documents);
    void matchRows(const QList<firebase::DocumentSnapshot>& documents);
    bool applyChange(const firebase::DocumentChange& change);
    void insertRow(int row, const firebase::DocumentSnapshot& document);
    void removeRow(int row);
    void moveRow(int from, int to);
    void setRow(int row, const firebase::DocumentSnapshot& document);

    QHash<int, QByteArray> m_roleNames;
    int m_wholeRowRole = 0;
    MakeRow m_makeRow;
    bool m_loaded = false;
    QList<firebase::DocumentSnapshot> m_documents;
    QList<QVariantMap> m_rows;
};
