/*
 * Makes the copy that a conversion can fall back on and records in the log how that went.
 * BackupBeforeRun has BackupPath choose a free name, hands it to the database layer and logs
 * either the resulting file or the error. A failure is logged and then passed on, so the caller
 * decides what follows and can put BackupFailedQuestion to the operator.
 */
#include "RunBackup.h"

#include "RoutsLog.h"
#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>

namespace basemover::conversion {

QString BackupPath(const QString &database, const QString &version, const QString &localDir,
                   const QDateTime &when)
{
    const QDir dir =
        corv::db::isServerDatabase(database) ? QDir(localDir) : QFileInfo(database).absoluteDir();
    const QString name = corv::db::backupFileName(database, version, when);
    QString path = dir.filePath(name);
    // completeBaseName cuts only at the last dot, so dots inside the name, as in CM_1.1.0,
    // survive. A taken x.fbk leads to x_2.fbk, then x_3.fbk.
    const QString stem = QFileInfo(name).completeBaseName();
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.fbk").arg(stem).arg(n));
    return path;
}

corv::db::BackupOutcome BackupBeforeRun(corv::db::Connection &connection, const QString &version,
                                        const QString &localDir,
                                        const std::function<void(int permille)> &progress)
{
    const corv::db::ConnectParams params = connection.params();
    const QString path = BackupPath(params.database, version, localDir);
    try {
        // Restored for the check: the copy that a conversion may have to fall back on.
        const corv::db::BackupOutcome outcome =
            corv::db::backupDatabase(params, path, [&](int permille, const QString &) {
                // An empty std::function throws when called, and the default argument is one.
                if (progress)
                    progress(permille);
            });
        LogLine(QStringLiteral("Резервная копия базы данных перед преобразованием: %1")
                    .arg(outcome.file));
        return outcome;
    } catch (const corv::AppError &e) {
        LogLine(QStringLiteral("Резервная копия базы данных перед преобразованием не сделана"));
        LogLines(e.message().split(QLatin1Char('\n')));
        throw;
    }
}

QString BackupFailedQuestion()
{
    return QStringLiteral("Не удалось сделать резервную копию базы данных. Преобразование не "
                          "начато.\r\rПреобразовывать базу данных без резервной копии?");
}

} // namespace basemover::conversion
