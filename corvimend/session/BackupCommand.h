#pragma once

#include <QString>
#include <QStringList>

/** Whether the command line (program name first) asks for a backup or a restore. */
bool IsBackupCommand(const QStringList &args);

/**
 * Runs "Corvimend --backup DATABASE FILE" or "Corvimend --restore FILE DATABASE" and returns
 * the exit code: 0 done, 1 failed. One Russian line tells the outcome: on standard output when
 * done, on standard error when not. DATABASE is a file path, "server/port:path" for a database
 * on a server, or "-" for the database the settings file `settingsPath` names (its connection
 * keys). The password is the installation's database password. Needs no display.
 */
int RunBackupCommand(const QStringList &args, const QString &settingsPath);
