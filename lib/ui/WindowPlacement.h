#pragma once

#include "core/Settings.h"

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace corv::ui {

/**
 * Moves and sizes a top-level window as the placement says, then maximizes it or leaves it
 * normal. Call it before the window is first shown, so that it never jumps.
 */
void applyPlacement(QWidget *window, const WindowPlacement &placement);

/**
 * The placement of a top-level window: for a maximized or minimized window the bounds it
 * would have when restored, otherwise its current ones; `maximized` for a maximized window
 * only (a minimized one counts as normal).
 */
WindowPlacement windowPlacement(const QWidget *window);

/**
 * Moves a top-level window so that its frame is centred on the available area of the screen
 * it is on (the primary screen before it is shown). Call it when its size is final.
 */
void centreOnScreen(QWidget *window);

/**
 * Bounds brought within the screens: no larger than the available area of the screen they
 * belong to (the one holding their centre, else the one they overlap most, else the first)
 * and moved inside it. Bounds that already lie on a screen stay as they are.
 */
QRect fitToScreens(const QRect &bounds, const QList<QRect> &availableAreas);

/** applyPlacement() with the [MainForm] keys of the settings file; the default size is scaled
    to the application font (Scale.h). */
void restoreMainFormPlacement(QWidget *window, const QString &iniPath);
/**
 * The same with the window's own default outer size `wanted` (what its contents need),
 * fitted into the screen's available area and centred there when the file names no place.
 */
void restoreMainFormPlacement(QWidget *window, const QString &iniPath, QSize wanted);
/** Writes windowPlacement() to the [MainForm] keys; throws AppError when writing fails. */
void storeMainFormPlacement(const QWidget *window, const QString &iniPath);

} // namespace corv::ui
