#pragma once

#include "data/CachedList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

class QTableView;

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

/**
 * Binds a grid to a list: the model, column widths from the fields (in average characters),
 * no row indicator, whole-row single selection, read-only cells, and the grid's current row
 * kept in step with the list's both ways. Owned by the view; binding the view again replaces
 * it (the journal switches one grid between two lists).
 */
class GridBinding : public QObject
{
    Q_OBJECT
public:
    static GridBinding *bind(QTableView *view, CachedList *list);

    CachedListModel *model() const { return m_model; }
    QTableView *view() const;
    /** Sets every column to its field's width. */
    void applyWidths();
    /** Pixel width of a field's column in this view. */
    int columnWidth(const Field &field) const;

private:
    GridBinding(QTableView *view, CachedList *list);
    void viewRowChanged(const QModelIndex &current);
    void syncFromList();
    void saveWidths();
    void restoreWidths();

    QTableView *m_view;
    QPointer<CachedList> m_list;
    CachedListModel *m_model;
    QHash<const Field *, int> m_savedWidths;
    bool m_syncing = false;
};

/** GridBinding::bind(). */
inline GridBinding *bindGrid(QTableView *view, CachedList *list)
{
    return GridBinding::bind(view, list);
}

} // namespace corv::data
