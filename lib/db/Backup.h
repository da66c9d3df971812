#pragma once

#include "db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace corv::db {

/**
 * Backup and restore through the engine's service manager (the work gbak does), in this
 * process: for a local file the embedded engine's services, which share the engine with the
 * program's own connection to it (a separate gbak process cannot open a file the program has
 * open); for "host/port:path" the server's. The backup data always travels through this
 * process, so the backup file is a local file even for a database on a server.
 */

/** Rows of every table of a database, by table name. */
using TableCounts = QList<std::pair<QString, qint64>>;

struct BackupOutcome
{
    QString file;
    /** P_VERSION's VER_NAME of the copy restored for the check. */
    QString version;
    /** Rows of the tables of the copy restored for the check. */
    TableCounts counts;
};

/**
 * How a new backup is checked before it replaces an earlier one.
 * - Restore: restored into a temporary database in the backup's folder, which must open and
 *   answer P_VERSION; its tables are counted. Proves the file restores; costs a restore.
 * - Read: the engine's own report of the backup (every table's records read and written, the
 *   file closed with "committing, and finishing"), the file flushed to the disk, and P_VERSION
 *   of the database. Proves that every row was read and the file is complete, not that it
 *   restores. Only where the engine writes the file itself (a local database); a backup of a
 *   server's database is always restored for the check.
 */
enum class BackupCheck { Restore, Read };

/**
 * Work done so far, in thousandths of the whole, and what is being done. Called between the
 * service's answers (a few times a second at least), so a window can repaint.
 */
using Progress = std::function<void(int permille, const QString &stage)>;

/**
 * Backs `source` up into the local file `file`. The backup is written under a hidden
 * temporary name beside `file`, restored for the check into a hidden temporary database in
 * the same folder (whose tables are counted and whose P_VERSION must answer; it goes after
 * the check, also when the check fails) and only then renamed to `file`: a failed or partial
 * backup never replaces an earlier one of that name. A database file is never overwritten.
 * Nothing is written outside the folder of `file`; leftovers there of killed runs go first.
 * `expectedBytes` (the database's size, when known) lets the progress count the copy.
 * Throws AppError with a Russian message.
 */
BackupOutcome backupDatabase(const ConnectParams &source, const QString &file,
                             const Progress &progress = {}, qint64 expectedBytes = 0,
                             BackupCheck check = BackupCheck::Restore);

/**
 * Restores the local backup `file` into the new database `target.database` and returns its
 * P_VERSION. An existing database is never overwritten. A local database is restored under a
 * temporary name beside the target and gets the target's name once it connects and answers
 * P_VERSION; a database on a server is created by the server (which refuses an existing file)
 * and dropped again when that check fails. Throws AppError with a Russian message.
 */
QString restoreDatabase(const QString &file, const ConnectParams &target,
                        const Progress &progress = {});

/**
 * Removes from `folder` the temporary files (".partial", ".check.fdb", ".restoring") of
 * backups and restores whose process is gone; returns their names. Files of a run still
 * going stay.
 */
QStringList removeLeftovers(const QString &folder);

/** The size of the database the connection has open, in bytes (pages times page size). */
qint64 databaseBytes(Connection &connection);

/** Rows of every user table, in name order. */
TableCounts countTables(Connection &connection);

/** P_VERSION's VER_NAME; throws AppError when the database cannot answer it. */
QString readDatabaseVersion(Connection &connection);

/**
 * The name of a backup of the database `database` made at `when`:
 * "<database name without extension>_<version>_<yyyy-MM-dd_HH-mm-ss>.fbk". Characters a file
 * name cannot hold are replaced by "_".
 */
QString backupFileName(const QString &database, const QString &version, const QDateTime &when);

/** Whether the name is a database on a server ("host:path", "host/port:path"). */
bool isServerDatabase(const QString &database);

} // namespace corv::db
