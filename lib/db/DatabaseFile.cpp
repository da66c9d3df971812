/*
 * Looks at a local database file on disk and reports a missing or read-only one as a failed
 * connection.
 */
#include "DatabaseFile.h"

#include "Backup.h"
#include "Connection.h"

#include <QFileInfo>
#include <cerrno>

namespace corv::db {

namespace {

// ENOENT or EACCES in osError is what tells a missing file from a forbidden one.
[[noreturn]] void refuse(const QString &path, const QString &why, int osError)
{
    DatabaseError e(DatabaseError::Kind::Connect,
                    QStringLiteral("%1: %2.\nИзменения не сохранены.").arg(why, path));
    // isc_io_error with the system's error number, as the engine reports a failed open.
    e.setDetails({335544344L}, osError);
    throw e;
}

} // namespace

void checkDatabaseFile(const Connection &connection)
{
    if (!connection.isOpen())
        return;
    const QString name = connection.params().database;
    if (name.isEmpty() || isServerDatabase(name))
        return;
    const QFileInfo file(name);
    // Asked first, because a missing file is not writable either and would be reported as an
    // access problem.
    if (!file.exists())
        refuse(name,
               QStringLiteral("Файл базы данных больше не существует под своим именем "
                              "(удалён или переименован)"),
               ENOENT);
    if (!file.isWritable())
        refuse(name, QStringLiteral("Файл базы данных недоступен для записи"), EACCES);
}

} // namespace corv::db
