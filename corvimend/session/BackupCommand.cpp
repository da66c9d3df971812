/*
 * Handles the command-line backup and restore of a database, reporting in plain text lines instead
 * of windows. IsBackupCommand recognises the request, and RunBackupCommand checks the arguments,
 * resolves the database name, calls the backup or restore routine and turns the outcome into an
 * exit code. Usage errors and every AppError leave through one helper, which writes a single line
 * to standard error.
 */
#include "BackupCommand.h"

#include "ConnectDB.h"
#include "Global.h"
#include "core/AppError.h"
#include "db/Backup.h"
#include "db/DatabasePassword.h"

#include <QTextStream>

namespace {

const QString Usage = QStringLiteral(
    "Использование: Corvimend --backup БАЗА_ДАННЫХ ФАЙЛ или Corvimend --restore ФАЙЛ "
    "БАЗА_ДАННЫХ; БАЗА_ДАННЫХ - путь к файлу, сервер/порт:путь или \"-\" (база данных из файла "
    "настроек).");

/** Scripts read one line: the message's lines joined. */
QString oneLine(const QString &text)
{
    // Simplifying after the join also removes carriage returns and repeated spaces: "a\r\n\r\nb"
    // becomes "a b".
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
}

int fail(const QString &text)
{
    QTextStream(stderr) << oneLine(text) << Qt::endl;
    return 1;
}

/** The database the argument names; "-" is the one of the settings file. */
QString databaseName(const QString &arg, const QString &settingsPath)
{
    if (arg != QLatin1String("-"))
        return arg;
    // BuildDatabaseName reads the global MyApplicationOptions, so the settings must be loaded into
    // it first.
    ReadApplicationOptions(settingsPath);
    const QString name = BuildDatabaseName(MyApplicationOptions);
    if (name.trimmed().isEmpty())
        throw corv::AppError(
            QStringLiteral("В файле настроек %1 не указана база данных.").arg(settingsPath));
    return name;
}

} // namespace

bool IsBackupCommand(const QStringList &args)
{
    // The switch is accepted at any position after the program name, so a malformed command such
    // as "base --backup" still comes here and gets the usage text from RunBackupCommand.
    const QStringList rest = args.mid(1);
    return rest.contains(QStringLiteral("--backup")) || rest.contains(QStringLiteral("--restore"));
}

int RunBackupCommand(const QStringList &args, const QString &settingsPath)
{
    const QStringList rest = args.mid(1);
    if (rest.size() != 3 ||
        (rest.at(0) != QLatin1String("--backup") && rest.at(0) != QLatin1String("--restore")))
        return fail(Usage);
    // An argument starting with two dashes is taken for a misplaced switch; the single "-" that
    // stands for the settings file's database passes.
    for (const QString &a : {rest.at(1), rest.at(2)})
        if (a.isEmpty() || (a.startsWith(QLatin1String("--"))))
            return fail(Usage);
    const bool backup = rest.at(0) == QLatin1String("--backup");

    try {
        corv::db::ConnectParams params;
        params.user = QStringLiteral("SYSDBA");
        params.password = corv::db::databasePassword();
        if (backup) {
            params.database = databaseName(rest.at(1), settingsPath);
            // The engine's own report checks a local backup; a restore would double its time.
            const corv::db::BackupOutcome outcome =
                corv::db::backupDatabase(params, rest.at(2), {}, 0, corv::db::BackupCheck::Read);
            QTextStream(stdout) << QStringLiteral("Резервная копия базы данных %1 сохранена в "
                                                  "файл %2 (версия %3).")
                                       .arg(params.database, outcome.file, outcome.version)
                                << Qt::endl;
        } else {
            // The operands are swapped compared with a backup: the file comes first and the
            // database second.
            params.database = databaseName(rest.at(2), settingsPath);
            const QString version = corv::db::restoreDatabase(rest.at(1), params);
            QTextStream(stdout) << QStringLiteral("База данных %1 восстановлена из копии %2 "
                                                  "(версия %3).")
                                       .arg(params.database, rest.at(1), version)
                                << Qt::endl;
        }
    } catch (const corv::AppError &e) {
        return fail(e.message());
    }
    return 0;
}
