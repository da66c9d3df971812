#include "SessionTestDb.h"
#include "session/CreateDatabase.h"
#include "session/PasswordHash.h"

#include <QtTest>

class TestCreateDatabase : public QObject
{
    Q_OBJECT
private:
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
        for (const auto &[sql, expected] : rows)
            QVERIFY2(count(db, QString::fromUtf8(sql)) == expected, sql);
    }

    void neverOverwritesAFile()
    {
        const QString db = path(QStringLiteral("existing.fdb"));
        {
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
        QVERIFY(!CheckPassword(QStringLiteral("секрет"), stored));
    }

    void failureRemovesTheHalfMadeFile()
    {
        const QString db = path(QStringLiteral("broken.fdb"));
        const QStringList scripts{EmbeddedScript(QStringLiteral("cm_1.1.6.sql")),
                                  QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1);\n")};
        QVERIFY_THROWS_EXCEPTION(corv::AppError, CreateDatabaseFromScripts(db, scripts, {}));
        QVERIFY(!QFile::exists(db));

        const QString nowhere = path(QStringLiteral("no/such/folder/x.fdb"));
        QVERIFY_THROWS_EXCEPTION(corv::AppError, CreateDatabase(nowhere, false, QString()));
        QVERIFY(!QFile::exists(nowhere));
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
        QCOMPARE(
            RunCreateDatabaseCommand({"Corvimend", "--create-database", other, "--password", "x"}),
            1);
        QVERIFY(!QFile::exists(other));
    }
};

QTEST_GUILESS_MAIN(TestCreateDatabase)
#include "tst_createdatabase.moc"
