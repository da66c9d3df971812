#include "CreateDatabase.h"

#include "PasswordHash.h"
#include "audit/AuditLog.h"
#include "core/AppError.h"
#include "core/SaveFile.h"
#include "db/Connection.h"
#include "db/DatabasePassword.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

using corv::AppError;
using corv::db::Connection;
using corv::db::ConnectParams;

// Outside any namespace, as the resource initialiser is a global function.
static void initResources()
{
    // The scripts live in a static library: nothing else would pull their resource in.
    static const bool done = [] {
        // The static local runs this once, on the first call; EmbeddedScript calls it before
        // opening a ":/database/" path, which would otherwise not be found.
        Q_INIT_RESOURCE(database);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

void writeErr(const QString &text)
{
    QTextStream err(stderr);
    err << text << Qt::endl;
}

const QString Usage = QStringLiteral(
    "Использование: Corvimend --create-database ПУТЬ [--organisation НАЗВАНИЕ] [--demo-data] "
    "[--password-stdin]\n"
    "Пароль первого оператора берется из стандартного ввода (--password-stdin) или из "
    "переменной окружения CORVIMEND_FIRST_PASSWORD.");

} // namespace

QString EmbeddedScript(const QString &name)
{
    initResources();
    QFile file(QStringLiteral(":/database/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не найден встроенный сценарий базы данных %1.").arg(name));
    return QString::fromUtf8(file.readAll());
}

namespace {

// Returns a reference to the one stored hook, so the setter below can assign through it. It starts
// empty, and callers test it before calling it.
CreateStepHook &stepHook()
{
    static CreateStepHook hook;
    return hook;
}

/** A name beside the target that no file has yet, for building the database under. */
QString buildingName(const QFileInfo &target)
{
    for (;;) {
        // The name stays in the target's directory because neither a rename nor a hard link can
        // cross file systems. For /data/shop.fdb and the random number 0x1a2b it is
        // "/data/.shop.fdb.00001a2b.creating", the number padded to 8 hexadecimal digits.
        const QString candidate =
            target.absolutePath() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".%1.creating")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

/** What a database needs before anybody may use it: refuses a half-built one. */
void checkComplete(Connection &connection)
{
    // Takes the first value of the first row; a result without rows counts as 0 and so fails the
    // checks below.
    const auto count = [&](const char *sql) {
        return connection.select(QString::fromLatin1(sql)).rows.value(0).value(0).toInt();
    };
    if (count("SELECT COUNT(*) FROM PRIEMSCHIK") == 0)
        throw AppError(QStringLiteral("В базе данных нет ни одного оператора."));
    // Exactly one row is required here, so two rows are refused just as none is; the other tables
    // only need to be non-empty.
    if (count("SELECT COUNT(*) FROM UCHINFO") != 1)
        throw AppError(QStringLiteral("В базе данных нет строки сведений об организации."));
    if (count("SELECT COUNT(*) FROM RPERIOD") == 0)
        throw AppError(QStringLiteral("В базе данных нет рабочего периода."));
}

} // namespace

void setCreateDatabaseStepHookForTesting(CreateStepHook hook)
{
    stepHook() = std::move(hook);
}

void CreateDatabaseFromScripts(const QString &path, const QStringList &scripts,
                               const QString &firstOperatorPassword,
                               const std::optional<QString> &organisation)
{
    if (path.trimmed().isEmpty())
        throw AppError(QStringLiteral("Не указан файл базы данных."));
    const QFileInfo info(path);
    if (info.exists())
        throw AppError(QStringLiteral("Файл %1 уже существует. Существующая база данных не "
                                      "перезаписывается: укажите имя нового файла.")
                           .arg(path));

    // The database is built under another name beside the target and gets the target's name
    // only when complete: an interrupted run (a killed process, a power cut) never leaves a
    // file under the target name that looks like a database but lacks its rows.
    ConnectParams params;
    params.database = buildingName(info);
    params.password = corv::db::databasePassword();
    try {
        // The name that stays is checked first: a message about the building name would only
        // confuse.
        corv::db::checkDatabaseName(info.absoluteFilePath());
        Connection::createDatabase(params);
    } catch (const AppError &e) {
        throw AppError(
            QStringLiteral("Не удалось создать базу данных %1.\n%2").arg(path, e.message()));
    }

    // From here on the file is ours: a failure must not leave half a database behind.
    try {
        Connection connection;
        // The first rows are the program's, not another client's.
        audit::NameProgram(connection);
        connection.open(params);
        for (int i = 0; i < scripts.size(); ++i) {
            corv::db::executeScript(connection, scripts.at(i));
            if (stepHook())
                stepHook()(i);
        }
        if (!firstOperatorPassword.isEmpty()) {
            const int changed = connection.execute(
                QStringLiteral("UPDATE PRIEMSCHIK SET PASSWD = :PASSWD WHERE ID = 1"),
                {{QStringLiteral("PASSWD"), ProtectPassword(firstOperatorPassword)}});
            if (changed == 0)
                throw AppError(QStringLiteral("В базе данных нет оператора с кодом 1."));
        }
        if (organisation)
            connection.execute(QStringLiteral("UPDATE UCHINFO SET NAMEORG = :NAMEORG"),
                               {{QStringLiteral("NAMEORG"), organisation->trimmed()}});
        checkComplete(connection);
        connection.close();
        // Never over a file that appeared under the name meanwhile.
        corv::publish(params.database, info.absoluteFilePath(),
                      QStringLiteral("Файл %1 уже существует. Существующая база данных не "
                                     "перезаписывается: укажите имя нового файла."));
    } catch (const AppError &e) {
        QFile::remove(params.database);
        throw AppError(
            QStringLiteral("Не удалось создать базу данных %1.\n%2").arg(path, e.message()));
    } catch (...) {
        QFile::remove(params.database);
        throw;
    }
}

void CreateDatabase(const QString &path, bool demoData, const QString &firstOperatorPassword,
                    const QString &organisation)
{
    // The order matters, as the scripts run one after another on the same database. They are
    // loaded before any file is created, so a missing script leaves nothing on disk.
    QStringList scripts{EmbeddedScript(QStringLiteral("cm_1.1.6.sql")),
                        EmbeddedScript(QStringLiteral("initial_data.sql"))};
    if (demoData)
        scripts << EmbeddedScript(QStringLiteral("demo_data.sql"));
    // Measured after trimming, as the name is stored trimmed: 100 characters pass, 101 are
    // refused.
    if (organisation.trimmed().size() > 100)
        throw AppError(QStringLiteral("Название организации длиннее 100 знаков."));
    CreateDatabaseFromScripts(path, scripts, firstOperatorPassword, organisation);
}

bool IsCreateDatabaseCommand(const QStringList &args)
{
    return args.mid(1).contains(QStringLiteral("--create-database"));
}

int RunCreateDatabaseCommand(const QStringList &args)
{
    QString path;
    bool havePath = false;
    bool demoData = false;
    bool passwordFromStdin = false;
    QString organisation;
    const QStringList rest = args.mid(1);
    // An option with a value advances i past it: in "--create-database x.fdb --demo-data" index 0
    // takes the value at 1, and the loop goes on at 2. A repeated option overwrites the earlier
    // value.
    for (int i = 0; i < rest.size(); ++i) {
        const QString &a = rest.at(i);
        if (a == QLatin1String("--create-database")) {
            // A following word that starts with two dashes counts as the next option, not as the
            // path, so a forgotten path is noticed.
            if (i + 1 >= rest.size() || rest.at(i + 1).startsWith(QLatin1String("--"))) {
                writeErr(QStringLiteral("Не указан путь к файлу базы данных.\n") + Usage);
                return 1;
            }
            path = rest.at(++i);
            havePath = true;
        } else if (a == QLatin1String("--organisation")) {
            if (i + 1 >= rest.size() || rest.at(i + 1).startsWith(QLatin1String("--"))) {
                writeErr(QStringLiteral("Не указано название организации.\n") + Usage);
                return 1;
            }
            organisation = rest.at(++i);
        } else if (a == QLatin1String("--demo-data")) {
            demoData = true;
        } else if (a == QLatin1String("--password-stdin")) {
            passwordFromStdin = true;
        } else {
            writeErr(QStringLiteral("Неизвестный параметр: %1\n").arg(a) + Usage);
            return 1;
        }
    }
    if (!havePath) {
        writeErr(Usage);
        return 1;
    }

    QString password;
    if (passwordFromStdin) {
        QTextStream in(stdin);
        // Reads the first line only; at the end of input it gives an empty string, which leaves
        // the scripts' password in place.
        password = in.readLine();
        // A carriage return left at the end would otherwise become part of the password.
        if (password.endsWith(QLatin1Char('\r')))
            password.chop(1);
    } else {
        // An unset variable gives an empty string, with the same effect as an empty line on
        // standard input.
        password = qEnvironmentVariable("CORVIMEND_FIRST_PASSWORD");
    }

    try {
        CreateDatabase(path, demoData, password, organisation);
    } catch (const AppError &e) {
        // Only AppError becomes a message and exit code 1; other exceptions pass through to the
        // caller.
        writeErr(e.message());
        return 1;
    }
    QTextStream(stdout) << QStringLiteral("База данных создана: %1").arg(path) << Qt::endl;
    return 0;
}
