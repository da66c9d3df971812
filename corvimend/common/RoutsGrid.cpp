/*
 * Switches the row headers of the table views that exist at the moment of the call; views created
 * later are not affected.
 */
#include "RoutsGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

void SetGridIndicators(bool visible)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QList<QTableView *> grids = window->findChildren<QTableView *>();
        // findChildren does not return the window itself.
        if (auto *self = qobject_cast<QTableView *>(window))
            grids.append(self);
        for (QTableView *grid : grids)
            grid->verticalHeader()->setVisible(visible);
    }
}
