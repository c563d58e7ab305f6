/*
 * Keeps a list model's rows in step with a live query. The first result fills the rows with one
 * reset, and later results become single-row inserts, removes, moves and data changes. m_documents
 * and m_rows are parallel lists of the same length and order, and every later edit goes through
 * insertRow, removeRow, moveRow or setRow, so views hear of each change. apply tries the
 * snapshot's own change list first. When a change does not fit, or the count then differs from the
 * snapshot, it falls back to matchRows, which reconciles the rows by document path.
 */
#include "live_list_model.h"

#include <QSet>

#include <algorithm>

// Roles are numbered from Qt::UserRole in the order given, and the next number serves the whole
// map. With roles name and price, name is UserRole, price is UserRole+1 and modelData is
// UserRole+2.
LiveListModel::LiveListModel(const QStringList& roles, MakeRow makeRow, QObject* parent)
    : QAbstractListModel(parent), m_makeRow(std::move(makeRow))
{
    for (qsizetype i = 0; i < roles.size(); ++i)
        m_roleNames.insert(Qt::UserRole + int(i), roles[i].toUtf8());
    m_wholeRowRole = Qt::UserRole + int(roles.size());
    m_roleNames.insert(m_wholeRowRole, QByteArrayLiteral("modelData"));
}

// all_of stops at the first change that does not fit and leaves the earlier ones applied.
// matchRows then takes the rows from wherever they stand to the snapshot's documents.
void LiveListModel::apply(const firebase::QuerySnapshot& snapshot)
{
    if (!m_loaded)
        return setRows(snapshot.documents);
    const int before = count();
    const bool fits = std::all_of(snapshot.docChanges.begin(), snapshot.docChanges.end(),
                                  [this](const firebase::DocumentChange& change) { return applyChange(change); });
    // The size check catches changes that each fit but still leave a row count that differs from
    // the snapshot.
    if (!fits || m_documents.size() != snapshot.documents.size())
        matchRows(snapshot.documents);
    if (count() != before)
        emit countChanged();
}

// Once the list is loaded, rows are reconciled by path rather than reset, so rows that did not
// change keep their delegates.
void LiveListModel::setRows(const QList<firebase::DocumentSnapshot>& documents)
{
    const int before = count();
    if (m_loaded) {
        matchRows(documents);
    } else {
        fill(documents);
        m_loaded = true;
        emit loadedChanged();
    }
    if (count() != before)
        emit countChanged();
}

// There are two passes. First, each held row whose path is not in the new list is removed. Then,
// for each new position, the row with that path is looked for from that position on: it is moved
// up if found, inserted if not, and refreshed either way. Example: with A, B, C held and C, A new,
// B leaves (A, C); C is found at 1 and moved to 0 (C, A); A is already in place.
void LiveListModel::matchRows(const QList<firebase::DocumentSnapshot>& documents)
{
    QSet<QString> kept;
    for (const firebase::DocumentSnapshot& document : documents)
        kept.insert(document.path());
    // Removing from the bottom up leaves the rows still to check at their numbers.
    for (int row = count() - 1; row >= 0; --row) {
        if (!kept.contains(m_documents.at(row).path()))
            removeRow(row);
    }
    for (int row = 0; row < int(documents.size()); ++row) {
        const QString& path = documents[row].path();
        int held = row;
        // Rows above row already hold documents 0 to row-1 in order, so the search starts at row.
        while (held < count() && m_documents.at(held).path() != path)
            ++held;
        if (held == count()) {
            insertRow(row, documents[row]);
            continue;
        }
        if (held != row)
            moveRow(held, row);
        setRow(row, documents[row]);
    }
}

// One reset replaces everything. It is reached only before the list is loaded, when views have no
// state to keep.
void LiveListModel::fill(const QList<firebase::DocumentSnapshot>& documents)
{
    beginResetModel();
    m_documents = documents;
    m_rows.clear();
    m_rows.reserve(documents.size());
    for (const firebase::DocumentSnapshot& document : documents)
        m_rows.append(m_makeRow(document));
    endResetModel();
}

// False means the change does not fit the rows as held, and the caller then matches by path. A
// removal or modification fits only when its old index is in range and the row there has the
// change's path. An addition may go at any index up to count, so appending fits.
bool LiveListModel::applyChange(const firebase::DocumentChange& change)
{
    using Type = firebase::DocumentChange::Type;
    const int from = int(change.oldIndex);
    const int to = int(change.newIndex);
    const bool fromFits = from >= 0 && from < count() && m_documents.at(from).path() == change.document.path();
    switch (change.type) {
    case Type::Added:
        if (to < 0 || to > count())
            return false;
        insertRow(to, change.document);
        return true;
    case Type::Removed:
        if (!fromFits)
            return false;
        removeRow(from);
        return true;
    case Type::Modified:
        if (!fromFits || to < 0 || to >= count())
            return false;
        if (from != to)
            moveRow(from, to);
        setRow(to, change.document);
        return true;
    }
    return false;
}

void LiveListModel::insertRow(int row, const firebase::DocumentSnapshot& document)
{
    beginInsertRows({}, row, row);
    m_documents.insert(row, document);
    m_rows.insert(row, m_makeRow(document));
    endInsertRows();
}

void LiveListModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    m_documents.removeAt(row);
    m_rows.removeAt(row);
    endRemoveRows();
}

// Moving row 1 to 3 gives Qt the destination 4, while QList::move takes the final index 3. Moving
// row 3 to 1 uses 1 for both.
void LiveListModel::moveRow(int from, int to)
{
    // Qt's destination is the row the moved one goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_documents.move(from, to);
    m_rows.move(from, to);
    endMoveRows();
}

// The document is always stored, but dataChanged is emitted only when the remade map differs. A
// change to fields that no role shows repaints nothing.
void LiveListModel::setRow(int row, const firebase::DocumentSnapshot& document)
{
    m_documents[row] = document;
    QVariantMap made = m_makeRow(document);
    if (made == m_rows.at(row))
        return;
    m_rows[row] = std::move(made);
    emit dataChanged(index(row), index(row));
}

// Before the first result this does nothing. Otherwise the list becomes empty and unloaded, so the
// next apply or setRows fills it with a reset.
void LiveListModel::clear()
{
    if (!m_loaded)
        return;
    const int before = count();
    beginResetModel();
    m_documents.clear();
    m_rows.clear();
    m_loaded = false;
    endResetModel();
    emit loadedChanged();
    if (before != 0)
        emit countChanged();
}

void LiveListModel::remakeRows()
{
    for (int row = 0; row < count(); ++row)
        setRow(row, m_documents.at(row));
}

// A row out of range gives an empty map instead of failing.
QVariantMap LiveListModel::get(int row) const
{
    return row >= 0 && row < count() ? m_rows.at(row) : QVariantMap();
}

int LiveListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

// The whole-row role returns the full map. Any other role is looked up by its name in the row's
// map, so a name the map lacks gives an invalid QVariant.
QVariant LiveListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == m_wholeRowRole)
        return m_rows.at(index.row());
    const auto name = m_roleNames.find(role);
    return name == m_roleNames.end() ? QVariant() : m_rows.at(index.row()).value(QString::fromUtf8(*name));
}

QHash<int, QByteArray> LiveListModel::roleNames() const
{
    return m_roleNames;
}
