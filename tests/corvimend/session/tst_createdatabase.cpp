/*
 * Checks the making of a new database file: its schema and first rows, its demo data, its first
 * password, and what is left on disk when the work fails or is killed. The tests call the creating
 * functions on paths in one temporary directory and read the result back with selectValue(). Two
 * of them need a process of its own, to be killed or to start under another locale, so they run
 * this same executable with a special argument. main() handles those arguments before it would
 * start the tests.
 */
#include "SessionTestDb.h"
#include "db/Locale.h"
#include "session/CreateDatabase.h"
#include "session/PasswordHash.h"

#include <QtTest>
#include <csignal>

class TestCreateDatabase : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and deleted with the test object. Each test uses file names of its own,
    // since creation refuses a path that exists.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static int count(const QString &db, const QString &sql) { return selectValue(db, sql).toInt(); }

private slots:
    void createsCurrentSchemaWithRequiredRows()
    {
        const QString db = path(QStringLiteral("новая.fdb"));
        CreateDatabase(db, false, QString());
        QVERIFY(QFile::exists(db));
        QCOMPARE(selectValue(db, QStringLiteral("SELECT VER_NAME FROM P_VERSION")).toString(),
                 QStringLiteral("CM_1.1.6"));

        // Each query names the exact rows it wants, so the count tells whether they are there:
        // three document kinds with TYPEDOC = 1, for example, must give 3. The last one shows that
        // an empty first password is stored as NULL.
        const std::pair<const char *, int> rows[] = {
            {"SELECT COUNT(*) FROM UCHINFO", 1},
            {"SELECT COUNT(*) FROM KINDDOC WHERE TYPEDOC = 1 AND ID IN (1, 2, 3)", 3},
            {"SELECT COUNT(*) FROM KINDDOC WHERE TYPEDOC = 2 AND OPER = 1 AND ID IN (101, 107)", 2},
            {"SELECT COUNT(*) FROM KINDDOC WHERE TYPEDOC = 2 AND OPER = -1 "
             "AND ID IN (102, 103, 108)",
             3},
            {"SELECT COUNT(*) FROM ZAKAZCH WHERE ID = 1", 1},
            {"SELECT COUNT(*) FROM GARANT WHERE ID IN (1, 2, 3)", 3},
            {"SELECT COUNT(*) FROM ROLETAB WHERE ID = 1 AND NAME = 'Приемщик'", 1},
            {"SELECT COUNT(*) FROM ROLETAB WHERE ID = 2 AND NAME = 'Администратор'", 1},
            {"SELECT COUNT(*) FROM RPERIOD WHERE ACT = '*'", 1},
            {"SELECT COUNT(*) FROM PRIEMSCHIK WHERE ID = 1 AND PASSWD IS NULL", 1},
        };
        // The query itself is the failure message, so the output names the row that is missing.
        // Its text is decoded as UTF-8 because of the Cyrillic role names.
        for (const auto &[sql, expected] : rows)
            QVERIFY2(count(db, QString::fromUtf8(sql)) == expected, sql);
    }

    void neverOverwritesAFile()
    {
        const QString db = path(QStringLiteral("existing.fdb"));
        {
            // The inner block closes the file, so its content is on disk before CreateDatabase()
            // meets it.
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        try {
            CreateDatabase(db, false, QString());
            QFAIL("an existing file was accepted");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("уже существует")),
                     qPrintable(e.message()));
        }
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void loadsDemoData()
    {
        const QString db = path(QStringLiteral("demo.fdb"));
        CreateDatabase(db, true, QString());
        // A database without demo data already has one customer, the required row with ID 1, so
        // only a count above 1 shows that the demo rows came in.
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH")) > 1);
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM USLUGA")) > 0);
        QCOMPARE(selectValue(db, QStringLiteral("SELECT VER_NAME FROM P_VERSION")).toString(),
                 QStringLiteral("CM_1.1.6"));
    }

    void storesTheFirstPasswordProtected()
    {
        const QString db = path(QStringLiteral("password.fdb"));
        CreateDatabase(db, false, QStringLiteral("Секрет"));
        const QVariant stored =
            selectValue(db, QStringLiteral("SELECT PASSWD FROM PRIEMSCHIK WHERE ID = 1"));
        QVERIFY(IsProtectedPassword(stored));
        QVERIFY(CheckPassword(QStringLiteral("Секрет"), stored));
        // The check must respect case: the same word with a small first letter is refused.
        QVERIFY(!CheckPassword(QStringLiteral("секрет"), stored));
    }

    // Covers three ways to fail: a script that breaks after the schema was made, scripts that run
    // through but leave the database without an operator, and a folder that does not exist. In
    // each case the target name must stay free.
    void failureRemovesTheHalfMadeFile()
    {
        const QString db = path(QStringLiteral("broken.fdb"));
        // The schema goes first and succeeds, so there is a half-made file to remove when the
        // second script fails.
        const QStringList scripts{EmbeddedScript(QStringLiteral("cm_1.1.6.sql")),
                                  QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1);\n")};
        QVERIFY_THROWS_EXCEPTION(corv::AppError, CreateDatabaseFromScripts(db, scripts, {}));
        QVERIFY(!QFile::exists(db));

        // Scripts that leave no operator or organisation row make no database either.
        const QString bare = path(QStringLiteral("bare.fdb"));
        try {
            CreateDatabaseFromScripts(bare, {EmbeddedScript(QStringLiteral("cm_1.1.6.sql"))}, {});
            QFAIL("a database without operators was made");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("нет ни одного оператора")),
                     qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(bare));
        // Looks for unfinished files in the whole shared directory, so this test must run before
        // killedCreationLeavesNoDatabase(), which leaves one behind. Qt runs the tests in the
        // order they are declared.
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral("*.creating")}, QDir::Files | QDir::Hidden),
                 QStringList());

        const QString nowhere = path(QStringLiteral("no/such/folder/x.fdb"));
        QVERIFY_THROWS_EXCEPTION(corv::AppError, CreateDatabase(nowhere, false, QString()));
        QVERIFY(!QFile::exists(nowhere));
    }

    void killedCreationLeavesNoDatabase()
    {
        // A creation killed after the schema step: before, the target name held a file that
        // claimed CM_1.1.6 without operators, and the next run refused as the file existed.
        const QString db = path(QStringLiteral("прерванная.fdb"));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--create-and-die-after-schema"), db});
        QVERIFY(child.waitForFinished(120000));
        // Confirms that the child was ended by the signal. A normal exit would mean that the
        // creation ran through and the checks below test nothing.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFile::exists(db));
        // What was built lies under another name beside it.
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral(".прерванная.fdb.*.creating")},
                                QDir::Files | QDir::Hidden)
                     .size(),
                 1);

        // The leftover file must not stand in the way of a second try under the same name.
        CreateDatabase(db, false, QString());
        QCOMPARE(selectValue(db, QStringLiteral("SELECT VER_NAME FROM P_VERSION")).toString(),
                 QStringLiteral("CM_1.1.6"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM PRIEMSCHIK WHERE ID = 1")), 1);
    }

    void cyrillicPathUnderAnyLocale_data()
    {
        // Variables to set; LC_ALL, LC_CTYPE and LANG are cleared first.
        QTest::addColumn<QStringList>("variables");
        QTest::newRow("C") << QStringList{"LC_ALL=C", "LANG=C"};
        // A locale the system does not have fails setlocale() as a whole, leaving "C".
        QTest::newRow("LANG not installed") << QStringList{"LANG=ru_RU.UTF-8"};
        QTest::newRow("LC_ALL not installed") << QStringList{"LC_ALL=ru_RU.UTF-8"};
        // LANG is usable here, and the one missing category is enough to spoil the whole call.
        QTest::newRow("messages not installed")
            << QStringList{"LANG=C.UTF-8", "LC_MESSAGES=ru_RU.UTF-8"};
        QTest::newRow("another code set") << QStringList{"LANG=ru_RU.KOI8-R"};
    }
    void cyrillicPathUnderAnyLocale()
    {
        QFETCH(QStringList, variables);
        // The client library takes the code set of file names from the locale variables as
        // it loads; there a Cyrillic name could not be created or opened.
        const QString db =
            path(QStringLiteral("Мастерская (%1).fdb").arg(QLatin1String(QTest::currentDataTag())));
        // The variables are changed for the children only. The test's own process keeps its
        // locale, which it needs to read the finished file afterwards.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG", "LC_MESSAGES"})
            env.remove(QLatin1String(name));
        // Splits at the first "=": LC_ALL=C becomes the name LC_ALL and the value C.
        for (const QString &v : std::as_const(variables))
            env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        // Starts a new process each time, because the locale is read when the library loads and a
        // change made later would come too late. Returns the exit code and what the child wrote to
        // its error channel.
        auto run = [&](const char *mode) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), db});
            child.waitForFinished(120000);
            return std::pair{child.exitCode(), QString::fromUtf8(child.readAllStandardError())};
        };
        // Without the restart either result is accepted, as it depends on the system. If it fails,
        // though, it must be over the file name, or the row would hide some other fault.
        const auto [plainCode, plainError] = run("--create-as-is");
        if (plainCode == 0)
            qInfo("this system's client library opened the Cyrillic name by itself");
        else
            QVERIFY2(plainError.contains(QStringLiteral("transliterate")), qPrintable(plainError));
        // The first run may have succeeded, and the second would then refuse the existing file.
        QFile::remove(db);

        const auto [code, error] = run("--create-after-restart");
        QVERIFY2(code == 0, qPrintable(error));
        QCOMPARE(selectValue(db, QStringLiteral("SELECT VER_NAME FROM P_VERSION")).toString(),
                 QStringLiteral("CM_1.1.6"));
    }

    void recognisesTheCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("expected");
        QTest::newRow("create") << QStringList{"Corvimend", "--create-database", "x.fdb"} << true;
        QTest::newRow("plain start") << QStringList{"Corvimend"} << false;
        QTest::newRow("other option") << QStringList{"Corvimend", "--demo-data"} << false;
    }
    void recognisesTheCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, expected);
        QCOMPARE(IsCreateDatabaseCommand(args), expected);
    }

    // The command returns 0 on success and 1 on failure. The first password reaches it through the
    // environment, not as an argument.
    void commandLine()
    {
        const QString db = path(QStringLiteral("cmd.fdb"));
        qputenv("CORVIMEND_FIRST_PASSWORD", "из окружения");
        const QStringList create{QStringLiteral("Corvimend"), QStringLiteral("--create-database"),
                                 db};
        QCOMPARE(RunCreateDatabaseCommand(create), 0);
        qunsetenv("CORVIMEND_FIRST_PASSWORD");
        QVERIFY(CheckPassword(
            QStringLiteral("из окружения"),
            selectValue(db, QStringLiteral("SELECT PASSWD FROM PRIEMSCHIK WHERE ID = 1"))));

        // A second run on the same path fails and leaves the database alone.
        QCOMPARE(RunCreateDatabaseCommand(create), 1);
        QCOMPARE(selectValue(db, QStringLiteral("SELECT VER_NAME FROM P_VERSION")).toString(),
                 QStringLiteral("CM_1.1.6"));

        const QString other = path(QStringLiteral("cmd2.fdb"));
        QCOMPARE(RunCreateDatabaseCommand({"Corvimend", "--create-database"}), 1);
        // A password on the command line is not accepted: the whole command fails, and the check
        // below shows that nothing was created.
        QCOMPARE(
            RunCreateDatabaseCommand({"Corvimend", "--create-database", other, "--password", "x"}),
            1);
        QVERIFY(!QFile::exists(other));
    }
};

// Runs either one of the child modes or the tests. A child mode needs exactly one argument after
// its name, the database path; anything else goes on to QTest.
int main(int argc, char **argv)
{
    // Comes before the application object and before any database call, so that the locale is
    // settled before something reads it. The same argument is met again below, where the database
    // is made.
    if (argc == 3 && qstrcmp(argv[1], "--create-after-restart") == 0)
        corv::db::restartWithUtf8CharacterType(argv);
    QCoreApplication app(argc, argv);
    // The child of killedCreationLeavesNoDatabase: killed right after the schema step.
    if (argc == 3 && qstrcmp(argv[1], "--create-and-die-after-schema") == 0) {
        // The hook gets the number of the script, and 0 is the schema. SIGKILL cannot be caught,
        // so no cleanup code of the program gets to run.
        setCreateDatabaseStepHookForTesting([](int script) {
            if (script == 0)
                std::raise(SIGKILL);
        });
        CreateDatabase(QString::fromLocal8Bit(argv[2]), false, QString());
        // Reached only if the hook did not fire; the parent then sees a normal exit and fails its
        // check.
        return 0;
    }
    // The children of cyrillicPathUnderAnyLocale: with and without the program's restart.
    if (argc == 3 && (qstrcmp(argv[1], "--create-as-is") == 0 ||
                      qstrcmp(argv[1], "--create-after-restart") == 0)) {
        try {
            CreateDatabase(QString::fromLocal8Bit(argv[2]), false, QString());
        } catch (const corv::AppError &e) {
            // Written as UTF-8 because the parent decodes it so, whatever locale this child runs
            // under. The exit code 1 tells the parent to look at the text.
            fprintf(stderr, "%s\n", e.message().toUtf8().constData());
            return 1;
        }
        return 0;
    }
    TestCreateDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_createdatabase.moc"
