/*
 * Checks the backup and restore command by running this same executable as a child process and
 * judging its exit code, both output streams and the files it leaves. main() has two roles: with
 * --run-command as the first argument it hands the rest to RunBackupCommand, otherwise it runs the
 * test cases. Every case starts its children through run(), and the cases that need a real
 * database copy it from one template built before the first case.
 */
#include "SessionTestDb.h"
#include "core/Settings.h"
#include "session/BackupCommand.h"

#include <QCoreApplication>
#include <QProcess>

/** The command as a scheduled job runs it: a process of its own, its exit code and output. */
class tst_BackupCommand : public QObject
{
    Q_OBJECT

    TemplateDatabase m_template;

    struct Run
    {
        int code;
        QString out;
        QString err;
    };

    /** Runs this program as the command (see main), with the settings file `ini`. */
    Run run(const QStringList &args, const QString &ini = QString())
    {
        QProcess p;
        // The settings path is passed even when empty, so the command itself begins at argument 3
        // of the child.
        p.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--run-command"), ini} + args);
        // Waits two minutes at most. A child that does not start or end in time gives code -1,
        // which no case expects, so the case fails.
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("the command did not end")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    static qint64 count(const QString &path, const QString &sql)
    {
        corv::db::Connection c;
        c.open(localParams(path));
        // value(0) on an empty result gives a default value, so no rows at all count as 0.
        return c.select(sql).rows.value(0).value(0).toLongLong();
    }

private slots:
    // Built with the demo data, since the cases below need tables with rows to count.
    void initTestCase() { QVERIFY(m_template.create(true)); }

    void backupThenRestore()
    {
        const QString db = m_template.copy(QStringLiteral("shop.fdb"));
        const QString file = m_template.dirPath(QStringLiteral("shop.fbk"));
        const Run b = run({QStringLiteral("--backup"), db, file});
        QVERIFY2(b.code == 0, qPrintable(b.err));
        QCOMPARE(b.out.count(u'\n'), 1);
        QVERIFY2(b.out.startsWith(QStringLiteral("Резервная копия базы данных")),
                 qPrintable(b.out));
        QVERIFY(b.out.contains(QStringLiteral("CM_1.1.6")));
        QVERIFY(b.err.isEmpty());

        const QString restored = m_template.dirPath(QStringLiteral("restored.fdb"));
        const Run r = run({QStringLiteral("--restore"), file, restored});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("База данных")), qPrintable(r.out));
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH");
        // Without this check two empty tables would pass the comparison.
        QVERIFY(count(db, sql) > 0);
        QCOMPARE(count(restored, sql), count(db, sql));

        // Not over an existing database: one Russian line on standard error, exit code 1.
        const QByteArray before = [&] {
            QFile f(restored);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const Run again = run({QStringLiteral("--restore"), file, restored});
        QCOMPARE(again.code, 1);
        QCOMPARE(again.err.count(u'\n'), 1);
        QVERIFY2(again.err.contains(QStringLiteral("уже существует")), qPrintable(again.err));
        QVERIFY(again.out.isEmpty());
        // Compared byte for byte, so a refused restore that had touched the file would show.
        QFile f(restored);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void databaseOfTheSettingsFile()
    {
        const QString db = m_template.copy(QStringLiteral("configured.fdb"));
        const QString ini = m_template.dirPath(QStringLiteral("Corvimend.ini"));
        corv::DatabaseSettings s;
        s.connectKind = 1;
        s.localDBName = db;
        corv::writeDatabaseSettings(ini, s);

        const QString file = m_template.dirPath(QStringLiteral("configured.fbk"));
        // A dash takes the database from the settings file: here it is the source, in the restore
        // below the target.
        const Run b = run({QStringLiteral("--backup"), QStringLiteral("-"), file}, ini);
        QVERIFY2(b.code == 0, qPrintable(b.err));
        QVERIFY(b.out.contains(db));

        // The lost database comes back where the settings file expects it.
        QVERIFY(QFile::remove(db));
        const Run r = run({QStringLiteral("--restore"), file, QStringLiteral("-")}, ini);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM PRIEMSCHIK")) > 0);

        // Only the kind changes; the local path stays in the file, yet the command must report
        // that no database is given.
        s.connectKind = 5;
        corv::writeDatabaseSettings(ini, s);
        const Run none = run({QStringLiteral("--backup"), QStringLiteral("-"), file}, ini);
        QCOMPARE(none.code, 1);
        QVERIFY2(none.err.contains(QStringLiteral("не указана база данных")), qPrintable(none.err));
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing to back up") << QStringList{"--backup"};
        QTest::newRow("no file") << QStringList{"--backup", "a.fdb"};
        QTest::newRow("too many") << QStringList{"--restore", "a.fbk", "a.fdb", "b.fdb"};
        QTest::newRow("an option for a file") << QStringList{"--backup", "a.fdb", "--restore"};
        QTest::newRow("missing database") << QStringList{"--backup", "nowhere.fdb", "x.fbk"};
        QTest::newRow("missing backup") << QStringList{"--restore", "nowhere.fbk", "x.fdb"};
    }
    void wrongCommandLines()
    {
        QFETCH(QStringList, args);
        // Even a wrong command line must be recognised as a backup command, so that it ends in an
        // error line.
        QVERIFY(IsBackupCommand(QStringList{QStringLiteral("Corvimend")} + args));
        const Run r = run(args);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
        // The child inherits this process's working directory, so these relative names point to
        // where it would have written.
        QVERIFY(!QFile::exists(QStringLiteral("x.fbk")) && !QFile::exists(QStringLiteral("x.fdb")));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child of run(): the command itself, with the settings file given first.
    if (argc >= 3 && qstrcmp(argv[1], "--run-command") == 0) {
        // Drops the program, the marker and the settings path: {exe, --run-command, ini, --backup,
        // a, b} becomes {Corvimend, --backup, a, b}. The test on argc guarantees that at(2)
        // exists.
        const QStringList args = app.arguments();
        return RunBackupCommand(QStringList{QStringLiteral("Corvimend")} + args.mid(3), args.at(2));
    }
    tst_BackupCommand t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_backupcommand.moc"
