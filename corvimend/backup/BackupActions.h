#pragma once

#include <QString>

class TfrmMain;

/** Wires "Резервная копия базы данных..." and "Восстановить из копии..." of the main window. */
void WireBackupWindows(TfrmMain &main);

/**
 * At sign-in: an administrator whose last backup by this program is older than the days set
 * (or who never made one) is told so and may make one at once.
 */
void RemindOfBackup(const QString &iniPath);
