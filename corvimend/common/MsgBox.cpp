/*
 * Gives the program's message boxes their fixed titles and passes them the active window, which is
 * null when no window of the application has the focus.
 */
#include "MsgBox.h"

#include <QApplication>

int MsgBox(const QString &text, int flags)
{
    return corv::ui::messageBox(QStringLiteral("Корвименд "), text, flags,
                                QApplication::activeWindow());
}

int MsgBox2(const QString &text, int flags)
{
    return corv::ui::messageBox(QStringLiteral("TL-MARVO"), text, flags,
                                QApplication::activeWindow());
}

int MsgBox2(const QString &text, int flags, const QString &details)
{
    return corv::ui::messageBox(QStringLiteral("TL-MARVO"), text, flags,
                                QApplication::activeWindow(), details);
}
