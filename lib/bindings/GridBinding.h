#pragma once

#include "data/CachedListModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QTableView;

namespace corv::data {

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
