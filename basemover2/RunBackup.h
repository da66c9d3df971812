#pragma once

#include "db/Backup.h"

#include <QDateTime>
#include <QString>
#include <functional>

/** The backup the converter makes before it changes a database. */
namespace basemover::conversion {

/**
 * Where a backup of `database` (at `version`, made at `when`) goes: beside a local database
 * file; for a database on a server in `localDir`, since the backup comes to this machine. A
 * name already taken gets "_2", "_3"...: an earlier backup is never replaced.
 */
QString BackupPath(const QString &database, const QString &version, const QString &localDir,
                   const QDateTime &when = QDateTime::currentDateTime());

/**
 * Backs up the database of `connection` (at `version`) before the first run of a conversion
 * session and writes the file's name, or the failure, to the log. The copy is restored for the
 * check. Throws AppError when no good backup was made.
 */
corv::db::BackupOutcome BackupBeforeRun(corv::db::Connection &connection, const QString &version,
                                        const QString &localDir,
                                        const std::function<void(int permille)> &progress = {});

/** The question put to the operator when that backup failed. */
QString BackupFailedQuestion();

} // namespace basemover::conversion
