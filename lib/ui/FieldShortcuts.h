#pragma once

#include <QList>

class QAction;
class QWidget;

namespace corv::ui {

/**
 * Lets the shortcuts of `actions` work while any field of `window` has the focus. Text fields
 * keep some keys for themselves (Shift+Ins pastes, Ctrl+Del deletes a word), so a window's
 * own keys for them never arrive; with this the enabled actions take those keys first, and
 * the fields keep every other key (paste stays on Ctrl+V). Call once the window's widgets
 * exist.
 */
void takeShortcutsFromFields(QWidget *window, const QList<QAction *> &actions);

} // namespace corv::ui
