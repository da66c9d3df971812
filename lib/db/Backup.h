#pragma once

#include "db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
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
 * Backs `source` up into the local file `file`. The backup is written under a temporary name
 * beside `file`, restored for the check into a temporary database (whose tables are counted
 * and whose P_VERSION must answer) and only then renamed to `file`: a failed or partial
 * backup never replaces an earlier one of that name. A database file is never overwritten.
 * Throws AppError with a Russian message.
 */
BackupOutcome backupDatabase(const ConnectParams &source, const QString &file);

/**
 * Restores the local backup `file` into the new database `target.database` and returns its
 * P_VERSION. An existing database is never overwritten. A local database is restored under a
 * temporary name beside the target and gets the target's name once it connects and answers
 * P_VERSION; a database on a server is created by the server (which refuses an existing file)
 * and dropped again when that check fails. Throws AppError with a Russian message.
 */
QString restoreDatabase(const QString &file, const ConnectParams &target);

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
