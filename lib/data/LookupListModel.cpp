/*
 * Presents the rows of a cached list to Qt views as a one-column model that holds no texts. m_rows
 * is the count the views have been told of; the list's signals move it between the begin and end
 * calls, and rowCount() answers from it rather than from the list. data() finds the two fields by
 * name when first needed and reads the asked row through them.
 */
#include "data/LookupListModel.h"

#include <QtDebug>

namespace corv::data {

LookupListModel::LookupListModel(CachedList *list, const QString &keyField,
                                 const QString &displayField, QObject *parent)
    : QAbstractListModel(parent), m_list(list), m_keyName(keyField), m_displayName(displayField)
{
    m_rows = list->isOpen() ? list->fetchedCount() : 0;
    const auto resetAll = [this] {
        // The count changes inside the reset, so views drop their indexes before they see it. A
        // closed list leaves no rows.
        beginResetModel();
        m_rows = m_list && m_list->isOpen() ? m_list->fetchedCount() : 0;
        endResetModel();
    };
    connect(list, &CachedList::reset, this, resetAll);
    connect(list, &CachedList::closed, this, resetAll);
    connect(list, &CachedList::rowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
        endInsertRows();
    });
    connect(list, &CachedList::rowsFetched, this, [this](int first, int last) {
        beginInsertRows(QModelIndex(), first, last);
        // Both ends are included: rows 100 to 199 add 100.
        m_rows += last - first + 1;
        endInsertRows();
    });
    connect(list, &CachedList::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
    });
    connect(list, &CachedList::rowChanged, this, [this](int row, int) {
        // A row the views have not been told of has no valid index to report.
        if (row >= 0 && row < m_rows)
            emit dataChanged(index(row), index(row));
    });
}

bool LookupListModel::resolve() const
{
    if (!m_list)
        return false;
    // The search repeats until both fields are found; after that the pointers are kept.
    if (!m_key || !m_display) {
        m_key = m_list->findField(m_keyName);
        m_display = m_list->findField(m_displayName);
    }
    return m_key && m_display;
}

int LookupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant LookupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || !resolve())
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_display->displayTextAt(index.row());
        case Qt::UserRole:
            return m_key->valueAt(index.row());
        default:
            return QVariant();
        }
    } catch (const std::exception &e) {
        // Asked while painting: an error box per painted item would never end.
        qWarning() << "lookup text of" << m_displayName << "failed:" << e.what();
        return QVariant();
    }
}

} // namespace corv::data
