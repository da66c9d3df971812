/*
 * Runs backup and restore through the main window's actions while the program keeps its database
 * open. For the embedded engine, start() gives each run a fresh folder with its own database copy
 * and settings path; overTheServer repeats the work against a Firebird server started for the
 * test. Dialogs are handled by whenModal callbacks armed before the action is triggered, and
 * m_reports records message boxes and supplies their answers. The reminder tests call
 * RemindOfBackup directly with the same settings file.
 */
#include "backup/BackupActions.h"
#include "backup/BackupRules.h"
#include "backup/DbBackup.h"
#include "backup/DbRestore.h"
#include "basemover2/FirebirdServer.h"
#include "core/IniFile.h"
#include "corvimend/stock/StockTestDb.h"
#include "db/Backup.h"
#include "errors/ErrorDB.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Hidden files are listed too, because the lock file's name starts with a dot. The order by name
// lets the result be compared with a sorted QStringList.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/** The windows of a run with the database open through the embedded engine. */
struct BackupRun : AppHarness
{
    // Puts the program into the signed-in state by hand: the connection is opened and GL is filled
    // in directly. The actions are refreshed last, since they depend on both the connection flag
    // and the role.
    BackupRun(const QString &databasePath, const QString &iniPath, int role) : AppHarness(iniPath)
    {
        dm->xConnection.open(localParams(databasePath));
        GL.Connected = true;
        GL.RoleId = role;
        main->UpdateActionsWorkingWithDB();
    }
};

} // namespace

/** Backup and restore from the main window while the program has the database open. */
class tst_DbBackup : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    MessageBoxRecorder m_reports;
    // Kept in the class because the run returned by start() works in this folder. The run is a
    // local of its test, so it is gone before the next start() replaces the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path, m_ini;

    // Makes a new folder with a private copy of the template and returns a run on it. A test can
    // therefore change or back up its database without any effect on the others.
    std::unique_ptr<BackupRun> start(int role = AdministratorRoleId)
    {
        // Assigning the new folder deletes the previous one with everything in it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("shop.fdb"));
        const QString copy = m_db.copy(QStringLiteral("copy.fdb"));
        QFile::copy(copy, m_path);
        // Removes the intermediate copy, so that the next start() can use the same name again.
        QFile::remove(copy);
        // Only the path is set here; the file is not written, so the settings start from their
        // defaults unless the program stores something.
        m_ini = m_dir->filePath(QStringLiteral("Corvimend.ini"));
        return std::make_unique<BackupRun>(m_path, m_ini, role);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create(false));
        m_reports.install();
    }
    // Also resets the list of boxes, which the tests count from zero and read by index.
    void init() { m_reports.clear(); }
    void cleanup()
    {
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
    }

    void menuForTheAdministrator_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("enabled");
        // The items are in the menu for both roles; the role decides only whether they are
        // enabled.
        QTest::newRow("administrator") << AdministratorRoleId << true;
        QTest::newRow("receiver") << 1 << false;
    }

    void menuForTheAdministrator()
    {
        QFETCH(int, role);
        QFETCH(bool, enabled);
        auto run = start(role);
        QCOMPARE(run->main->acDbBackup->text(), QStringLiteral("Резервная копия базы данных..."));
        QCOMPARE(run->main->acDbRestore->text(), QStringLiteral("Восстановить из копии..."));
        QVERIFY(run->main->miDocs->actions().contains(run->main->acDbBackup));
        QVERIFY(run->main->miDocs->actions().contains(run->main->acDbRestore));
        QCOMPARE(run->main->acDbBackup->isEnabled(), enabled);
        QCOMPARE(run->main->acDbRestore->isEnabled(), enabled);
        // The role alone is not enough: without a connection the backup is disabled for the
        // administrator too.
        GL.Connected = false;
        run->main->UpdateActionsWorkingWithDB();
        QVERIFY(!run->main->acDbBackup->isEnabled());
    }

    /** The program backs up the database it has open; the bar moves; only the file appears. */
    void backupWhileOpen()
    {
        auto run = start();
        // Taken once the run has started, so files already made by the start are not mistaken for
        // products of the backup.
        const QStringList before = filesIn(m_dir->path());
        QString offered;
        QList<int> values;
        bool barShown = false;
        const QString file = m_dir->filePath(QStringLiteral("копия.fbk"));
        whenModal(QStringLiteral("frmDbBackup"), [&](QWidget *w) {
            auto *dlg = static_cast<TfrmDbBackup *>(w);
            // Read before the field is overwritten below: this is the path the program proposes by
            // itself.
            offered = dlg->edFile->text();
            QObject::connect(dlg->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
                values << v;
                barShown = barShown || dlg->ProgressBar->isVisible();
            });
            dlg->edFile->setText(file);
            // The click returns when the backup has ended, so the result can be checked straight
            // after it.
            dlg->btnStart->click();
            QVERIFY(dlg->Succeeded());
            QCOMPARE(dlg->ProgressBar->value(), dlg->ProgressBar->maximum());
        });
        run->main->acDbBackup->trigger();
        // The field may show native separators, while QTemporaryDir::path() uses forward slashes.
        QCOMPARE(QDir::fromNativeSeparators(QFileInfo(offered).absolutePath()), m_dir->path());
        // The proposed name carries the date as yyyy-MM-dd, which is what Qt::ISODate gives for a
        // date.
        QVERIFY2(offered.contains(QDate::currentDate().toString(Qt::ISODate)), qPrintable(offered));
        QVERIFY(barShown);
        // More than two values rule out a bar that jumps straight from start to end, and the
        // sorted order below means that it never went back.
        QVERIFY(values.size() > 2);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        // The report of success is the single box; a question or a warning on the way would make
        // it two.
        QCOMPARE(m_reports.boxes.size(), 1);
        QVERIFY2(m_reports.boxes[0].text.startsWith(QStringLiteral("Резервная копия базы данных "
                                                                   "сохранена")),
                 qPrintable(m_reports.boxes[0].text));
        // The exact list of files expected afterwards. A temporary or half-written file left
        // behind by the backup would make the comparison fail.
        QStringList expected = before;
        expected << QFileInfo(file).fileName();
        // The settings file (where the time of the backup goes) and its lock between programs.
        for (const QString &settings :
             {QStringLiteral("Corvimend.ini"), QStringLiteral(".Corvimend.ini.lock")}) {
            // The settings may already have been in the folder before the backup, and a second
            // entry would spoil the comparison.
            if (!expected.contains(settings))
                expected << settings;
        }
        expected.sort();
        QCOMPARE(filesIn(m_dir->path()), expected);
        // The program's own connection went on working.
        QVERIFY(
            !run->dm->xConnection.select(QStringLiteral("SELECT COUNT(*) FROM KINDDOC")).isEmpty());
        // The time is recorded for the reminder; the copy restores.
        QVERIFY(backup::ReadSettings(m_ini).last.isValid());
        // Done after the folder was compared, because the restore adds r.fdb to it.
        QCOMPARE(
            corv::db::restoreDatabase(file, localParams(m_dir->filePath(QStringLiteral("r.fdb")))),
            QStringLiteral("CM_1.1.6"));
    }

    /** A restore makes a new database and never overwrites one; the refusal is in Russian. */
    void restoreIntoANewFileOnly()
    {
        auto run = start();
        const QString file = m_dir->filePath(QStringLiteral("a.fbk"));
        // Made by the library call and not by the dialog, so no message box is recorded and the
        // first box below belongs to the restore.
        corv::db::backupDatabase(run->dm->xConnection.params(), file);
        const QString target = m_dir->filePath(QStringLiteral("new.fdb"));
        // Used twice with the same target: the first call creates the database, the second has to
        // be refused because it exists.
        auto restore = [&] {
            whenModal(QStringLiteral("frmDbRestore"), [&](QWidget *w) {
                auto *dlg = static_cast<TfrmDbRestore *>(w);
                dlg->edBackupFile->setText(file);
                dlg->edNewDatabase->setText(target);
                dlg->btnStart->click();
            });
            run->main->acDbRestore->trigger();
        };
        restore();
        QVERIFY(frmDbRestore->Succeeded());
        QCOMPARE(selectValue(target, QStringLiteral("SELECT COUNT(*) FROM KINDDOC")).toInt(), 8);
        // value(0) yields an empty box when none was recorded, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(m_reports.boxes.value(0).text.contains(QStringLiteral("восстановлена")));

        // The first 4096 bytes of the restored database, kept to show that the refused second
        // restore did not touch the file.
        const QByteArray head = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
        }();
        QString shown, details;
        // Armed before restore(), which arms the handler of the restore dialog itself; the error
        // window comes up while that dialog's start button is being handled.
        whenModal(QStringLiteral("frmErrorDB"), [&](QWidget *w) {
            auto *e = static_cast<TfrmErrorDB *>(w);
            shown = e->MemoMes->toPlainText();
            details = e->MemoOriginal->toPlainText();
        });
        restore();
        QVERIFY2(shown.contains(QStringLiteral("уже существует")), qPrintable(shown));
        // The first restore left this true, so the dialog has to reset its result on a new
        // attempt.
        QVERIFY(!frmDbRestore->Succeeded());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(4096), head);
    }

    /** An administrator whose last backup is old is reminded at sign-in and may make one. */
    void reminder_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("ageDays"); // -1: never made
        QTest::addColumn<bool>("shown");
        QTest::newRow("never made") << AdministratorRoleId << -1 << true;
        // No interval is stored in the settings, so the default of 7 days applies: 10 days is past
        // it and 2 days is not.
        QTest::newRow("10 days old") << AdministratorRoleId << 10 << true;
        QTest::newRow("2 days old") << AdministratorRoleId << 2 << false;
        // A backup was never made here either, so it is the role alone that suppresses the
        // question.
        QTest::newRow("a receiver is not asked") << 1 << -1 << false;
    }

    void reminder()
    {
        QFETCH(int, role);
        QFETCH(int, ageDays);
        QFETCH(bool, shown);
        auto run = start(role);
        // Only the record is written, no backup is made; m_path merely serves as a file name. For
        // -1 nothing is recorded, which means "never".
        if (ageDays >= 0)
            backup::RecordBackup(m_ini, m_path, QDateTime::currentDateTime().addDays(-ageDays));
        // The answer No ends the matter at the question, so no backup window opens that this test
        // would have to handle.
        m_reports.answer = corv::ui::MB::ResultNo;
        RemindOfBackup(m_ini);
        QCOMPARE(m_reports.boxes.size(), shown ? 1 : 0);
    }

    /** The same windows on a database of a server: the backup comes to this machine, the
     *  restore makes a new database on the server. */
    void overTheServer()
    {
        // QSKIP leaves the test at once, so nothing below runs on a machine without the server.
        if (!FirebirdServer::available())
            QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
        const QString password = QStringLiteral("Gui-backup-7");
        FirebirdServer server;
        QVERIFY2(server.start(password), qPrintable(server.why()));
        const QString onServer = server.filePath(QStringLiteral("shop.fdb"));
        const QString copy = m_db.copy(QStringLiteral("server.fdb"));
        QVERIFY(QFile::copy(copy, onServer));
        QFile::remove(copy);
        // start() is not used, because it opens a local database. Here the folder holds just the
        // settings and the backup file.
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(QStringLiteral("Corvimend.ini"));
        AppHarness run(m_ini);
        corv::db::ConnectParams params;
        params.database = server.address(onServer);
        params.password = password;
        run.dm->xConnection.open(params);
        GL.Connected = true;
        GL.RoleId = AdministratorRoleId;
        run.main->UpdateActionsWorkingWithDB();

        const QString file = m_dir->filePath(QStringLiteral("server.fbk"));
        whenModal(QStringLiteral("frmDbBackup"), [&](QWidget *w) {
            auto *dlg = static_cast<TfrmDbBackup *>(w);
            dlg->edFile->setText(file);
            dlg->btnStart->click();
        });
        run.main->acDbBackup->trigger();
        QVERIFY(frmDbBackup->Succeeded());
        // The path is a local one, so a size above zero shows that the data came to the client's
        // folder.
        QVERIFY(QFileInfo(file).size() > 0);

        QString offered;
        whenModal(QStringLiteral("frmDbRestore"), [&](QWidget *w) {
            auto *dlg = static_cast<TfrmDbRestore *>(w);
            // The name is left as the program proposes it and is used below to find the restored
            // database.
            offered = dlg->edNewDatabase->text();
            // The restore dialog already holds the file that the backup dialog has just written.
            QCOMPARE(dlg->edBackupFile->text(), QDir::toNativeSeparators(file));
            dlg->btnStart->click();
        });
        run.main->acDbRestore->trigger();
        // A proposal that starts with the host and a colon names a database on the server and not
        // a local file.
        QVERIFY2(offered.startsWith(server.host() + u':'), qPrintable(offered));
        QVERIFY(frmDbRestore->Succeeded());
        // The same account as before; only the database name differs.
        corv::db::ConnectParams restored = params;
        restored.database = offered;
        corv::db::Connection c;
        c.open(restored);
        QCOMPARE(
            c.select(QStringLiteral("SELECT COUNT(*) FROM KINDDOC")).rows.first().first().toInt(),
            8);
        // Both connections are closed while the server is still running; it stops only when the
        // locals are destroyed.
        c.close();
        run.dm->xConnection.close();
    }

    // A fresh run has no recorded backup and the administrator's role, so the question is due, and
    // the answer Yes has to lead on to the backup window.
    void reminderOpensTheBackup()
    {
        auto run = start();
        m_reports.answer = corv::ui::MB::ResultYes;
        bool opened = false;
        whenModal(QStringLiteral("frmDbBackup"), [&](QWidget *) { opened = true; });
        RemindOfBackup(m_ini);
        QVERIFY(opened);
    }
};

CORV_TEST_MAIN(tst_DbBackup)
#include "tst_dbbackup.moc"
