#pragma once

#include "data/CachedListModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QTableView;
class QWidget;

namespace corv::data {

/**
 * Binds a grid to a list: the model, column widths from the fields (in average characters),
 * widened to their content up to a cap while the grid has room, the last column stretched to
 * the grid's edge, no row indicator, whole-row single selection, read-only cells, and the
 * grid's current row kept in step with the list's both ways. Once the user has sized a column
 * the widths are the user's. Owned by the view; binding the view again replaces
 * it (the journal switches one grid between two lists).
 */
class GridBinding : public QObject
{
    Q_OBJECT
public:
    static GridBinding *bind(QTableView *view, CachedList *list);

    CachedListModel *model() const { return m_model; }
    QTableView *view() const;
    /** Sets every column to its field's width, widened to its content as fitWidths() does. */
    void applyWidths();
    /** Pixel width of a field's column in this view. */
    int columnWidth(const Field &field) const;
    /** The sum of the fields' column widths: what the grid needs to show every column. */
    int totalWidth() const;
    /** The sum of the columns' widths that their content (the first rows) wants, capped. */
    int wantedWidth() const;
    /** Widens the columns to their content (the first rows), within the grid's width. */
    void fitWidths();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridBinding(QTableView *view, CachedList *list);
    void viewRowChanged(const QModelIndex &current);
    void syncFromList();
    void saveWidths();
    void restoreWidths();
    /** Per column: the field's width, and what the content wants up to the cap. */
    void measure(QList<int> &base, QList<int> &wanted) const;

    QTableView *m_view;
    QPointer<CachedList> m_list;
    CachedListModel *m_model;
    QHash<const Field *, int> m_savedWidths;
    bool m_syncing = false;
    bool m_fitting = false;
    bool m_userWidths = false;
};

/**
 * Widens `window` (not yet shown, or shown) so that `grid`, bound by GridBinding, shows every
 * column at the width its content wants (GridBinding::wantedWidth), as far as the screen
 * allows. Never narrows it.
 */
void widenForColumns(QWidget *window, QTableView *grid);

/** GridBinding::bind(). */
inline GridBinding *bindGrid(QTableView *view, CachedList *list)
{
    return GridBinding::bind(view, list);
}

} // namespace corv::data
