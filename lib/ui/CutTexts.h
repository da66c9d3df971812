#pragma once

#include <QStringList>

class QWidget;

namespace corv::ui {

/**
 * The texts of `window` that do not fit their widgets at the widgets' present sizes: labels
 * that do not wrap, buttons, check boxes and radio buttons, tool buttons that show text, and
 * the section headers of grids. Hidden widgets are skipped, and so are header sections out of
 * sight. Each entry names the widget, the text and the pixels it lacks.
 */
QStringList CutTexts(const QWidget *window);

/**
 * The buttons of `window` whose caption is another spelling of a standard one ("Ok", "&Ok",
 * "?" for help), where OkCaption and HelpCaption of Widgets.h are the program's.
 */
QStringList OddCaptions(const QWidget *window);

} // namespace corv::ui
