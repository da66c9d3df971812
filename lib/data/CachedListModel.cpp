/*
 * Presents a cached list to Qt's views as a flat table model. The list's signals drive it: the
 * handlers set up in the constructor turn each one into the matching begin/end pair, reset or
 * dataChanged. The row count is the model's own and moves only inside such a pair, since views
 * expect the old count before and the new one after. rebuild() keeps the column fields and follows
 * the lists their lookups read from; data() then fetches texts from the field on demand and stores
 * none.
 */
#include "data/CachedListModel.h"

#include "core/AppError.h"

#include <QtDebug>

namespace corv::data {

CachedListModel::CachedListModel(CachedList *list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{
    rebuild();
    // The rows an incremental open has so far; the rest come with rowsFetched.
    m_rows = list->fetchedCount();
    // A list without declared fields gets its columns at the first open: rebuild on reset.
    connect(list, &CachedList::reset, this, [this] {
        beginResetModel();
        rebuild();
        m_rows = m_list->fetchedCount();
        endResetModel();
    });
    connect(list, &CachedList::rowsFetched, this, [this](int first, int last) {
        m_changingRows = true;
        beginInsertRows(QModelIndex(), first, last);
        // Both ends belong to the range: rows 100 to 149 add 50.
        m_rows += last - first + 1;
        endInsertRows();
        m_changingRows = false;
    });
    connect(list, &CachedList::rowInserted, this, [this](int row) {
        m_changingRows = true;
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
        endInsertRows();
        m_changingRows = false;
    });
    connect(list, &CachedList::rowRemoved, this, [this](int row) {
        m_changingRows = true;
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
        m_changingRows = false;
    });
    connect(list, &CachedList::rowChanged, this, [this](int row, int) {
        // Lookup and calculated columns of the row may follow any field: the whole row.
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    // Columns may have come, gone or moved, which no row notification can express, so views have
    // to drop the indexes they hold.
    connect(list, &CachedList::fieldsChanged, this, [this] {
        beginResetModel();
        rebuild();
        m_rows = m_list->fetchedCount();
        endResetModel();
    });
}

void CachedListModel::rebuild()
{
    // The old connections go first: otherwise each reset would add another set, and one change in
    // a lookup list would repaint the grid several times.
    for (const auto &c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
    m_columns = m_list ? m_list->visibleFields() : QList<Field *>();
    // Looked-up texts change with the lookup list (a directory reopened it, say).
    QList<CachedList *> lookups;
    for (Field *f : std::as_const(m_columns)) {
        // The list's own signals are handled in the constructor, and a lookup list that serves
        // several columns is connected just once.
        if (f->kind() == FieldKind::Lookup && f->lookupList() && f->lookupList() != m_list &&
            !lookups.contains(f->lookupList()))
            lookups.append(f->lookupList());
    }
    for (CachedList *l : std::as_const(lookups)) {
        // The model does not know which rows refer to the changed lookup row, so any change there
        // refreshes every cell.
        m_lookupConnections.append(connect(l, &CachedList::reset, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowChanged, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowInserted, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowsFetched, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowRemoved, this, [this] { allChanged(); }));
    }
}

void CachedListModel::allChanged()
{
    // Without rows or columns there is no last cell to name: index() would get -1 and return an
    // invalid index.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

Field *CachedListModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int CachedListModel::columnOf(const Field *field) const
{
    return int(m_columns.indexOf(const_cast<Field *>(field)));
}

int CachedListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int CachedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CachedListModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    // An invalid index has column -1, so fieldAt() already turns it away.
    if (!f || !m_list || index.row() >= m_rows)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        try {
            return f->displayTextAt(index.row());
        } catch (const std::exception &e) {
            // A paint must not raise: an error box per painted cell would never end.
            qWarning() << "display text of" << f->name() << "failed:" << e.what();
            return QVariant();
        }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = f->alignment();
        // Alignment flags without a vertical part would put the text at the top of the cell:
        // AlignRight becomes AlignRight with AlignVCenter.
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    default:
        return QVariant();
    }
}

QVariant CachedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const Field *f = fieldAt(section);
    return f ? QVariant(f->label()) : QVariant();
}

} // namespace corv::data
