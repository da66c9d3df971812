#pragma once

#include "ui/MessageBox.h"

#include <QString>

/** Message box of the workshop application ("Корвименд "); flags and results as corv::ui::MB. */
int MsgBox(const QString &text, int flags);
/** The same box titled "TL-MARVO" (connection and version messages). */
int MsgBox2(const QString &text, int flags);
/** MsgBox2 with a details pane holding the technical text. */
int MsgBox2(const QString &text, int flags, const QString &details);
