#pragma once

#include "data/CachedList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace corv::data {

/**
 * Grid model over a cached list: one column per visible field in order, titled with its
 * label, showing the fields' display texts (lookup and calculated ones included). It follows
 * the list's signals row by row; only replaced rows and changed fields reset it.
 */
class CachedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CachedListModel(CachedList *list, QObject *parent = nullptr);

    CachedList *list() const { return m_list; }
    /** Field shown in a column, nullptr outside. */
    Field *fieldAt(int column) const;
    /** Column of a field, -1 when hidden. */
    int columnOf(const Field *field) const;
    /** While rows come or go, views move their current index on their own. */
    bool isChangingRows() const { return m_changingRows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void rebuild();
    void allChanged();

    QPointer<CachedList> m_list;
    QList<Field *> m_columns;
    // Kept apart from the list so that the model's count changes between begin and end.
    int m_rows = 0;
    bool m_changingRows = false;
    QList<QMetaObject::Connection> m_lookupConnections;
};

} // namespace corv::data
