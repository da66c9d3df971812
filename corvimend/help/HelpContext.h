#pragma once

#include <QString>

class QWidget;

/**
 * Opens a topic of the help collection GL.HelpFile ("_options_db.htm") in the help window,
 * above `window`. A missing file is reported as "Не найден файл справки " with its path.
 */
void HelpContext(QWidget *window, const QString &topic);
/** Opens the help collection at its contents, above `window`. */
void HelpContents(QWidget *window);
