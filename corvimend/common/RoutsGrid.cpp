/*
 * Switches row headers on or off in all open windows and remembers the choice for windows made
 * later.
 */
#include "RoutsGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <optional>

namespace {

/** The last choice: windows made on first use follow it. */
std::optional<bool> chosenVisible;

void applyTo(QWidget *window, bool visible)
{
    QList<QTableView *> grids = window->findChildren<QTableView *>();
    // findChildren does not return the window itself, which may be a table view.
    if (auto *self = qobject_cast<QTableView *>(window))
        grids.append(self);
    for (QTableView *grid : grids)
        grid->verticalHeader()->setVisible(visible);
}

} // namespace

void SetGridIndicators(bool visible)
{
    chosenVisible = visible;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        applyTo(window, visible);
}

void ApplyGridIndicators(QWidget *window)
{
    // Until a choice has been made, the grids keep their own setting.
    if (chosenVisible && window)
        applyTo(window, *chosenVisible);
}
