/*
 * Drives the converter's main window by clicks, as an operator would, and checks its labels,
 * buttons, message boxes, log and database in the states of a run. Each test makes a TfrmMain over
 * a folder, often with a Corvimend.ini naming the database, and reads the result from the window
 * or through a connection of its own. The script, error and password windows are shared by all
 * tests through globals that initTestCase sets. They hold up the click that opens them, so
 * whenShown is armed before that click. Message boxes go to m_rec, which answers them and is
 * emptied before each test.
 */
#include "ChangePassword.h"
#include "Conversion.h"
#include "ConvertFixture.h"
#include "Error.h"
#include "Main.h"
#include "PasswordScrambler.h"
#include "RunBackup.h"
#include "Script.h"
#include "Steps.h"
#include "core/CodePage.h"
#include "db/Backup.h"
#include "db/SchemaCompleteness.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace corv::db;
using namespace basemover;

namespace {

// Adds the section header itself; the body is whole lines ending in \r\n. The file is truncated,
// so a test in the shared folder replaces the settings of the one before it.
void writeIni(const QString &dir, const QByteArray &body)
{
    QFile f(dir + QStringLiteral("/Corvimend.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Database]\r\n" + body);
}

} // namespace

// Many tests share `dir`, and so each gives its database a name of its own and writes the settings
// again. Tests that list a folder's files or need it without settings use a separate one.
class tst_Main : public QObject
{
    Q_OBJECT
private:
    // Declared before the windows, so the folder is removed after they are destroyed.
    QTemporaryDir dir;
    MessageBoxRecorder m_rec;
    std::unique_ptr<TfrmScript> script;
    std::unique_ptr<TfrmError> error;
    std::unique_ptr<TfrmChangePassword> changePassword;

    QString db(const char *name) { return dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        m_rec.recordErrors = false;
        // Stays installed for the whole class, so no test stops at a box that nobody closes.
        m_rec.install();
        script = std::make_unique<TfrmScript>();
        error = std::make_unique<TfrmError>();
        changePassword = std::make_unique<TfrmChangePassword>();
        // The globals are plain pointers to windows owned by this object; they are valid as long
        // as it lives.
        frmScript = script.get();
        frmError = error.get();
        frmChangePassword = changePassword.get();
    }
    void init() { m_rec.clear(); }

    void startsWithoutSettings()
    {
        QTemporaryDir empty;
        TfrmMain w(empty.path());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvimend Конвертор базы данных"));
        QVERIFY(w.rbLocal->isChecked());
        QVERIFY(w.PanelLocal->isVisible());
        QVERIFY(!w.PanelRemote->isVisible() && !w.PanelRemoteInt->isVisible());
        QVERIFY(w.edLocalFilename->text().isEmpty());
        QVERIFY(w.edRemotePassword->text().isEmpty());
        QVERIFY(w.lbConvType->text().isEmpty());
        // Without a connection no step is known, so there is nothing to run or to show.
        QVERIFY(!w.btnGo->isEnabled() && !w.btnScript->isEnabled());

        // Choosing a kind shows its panel only.
        w.rbRemoteInt->click();
        QVERIFY(w.PanelRemoteInt->isVisible() && !w.PanelLocal->isVisible());
        w.rbRemote->click();
        // Checks the panel just left as well as the new one, as both could be visible if the
        // switch did not hide the old.
        QVERIFY(w.PanelRemote->isVisible() && !w.PanelRemoteInt->isVisible());
    }

    void readsItsSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("checked");
        QTest::newRow("network") << 2 << "rbRemote";
        QTest::newRow("internet") << 3 << "rbRemoteInt";
        // A number that names no kind leaves the choice at local.
        QTest::newRow("other value keeps local") << 7 << "rbLocal";
    }
    void readsItsSettings()
    {
        QFETCH(int, kind);
        QFETCH(QString, checked);
        QTemporaryDir d;
        // Both keys are written, and the window follows DB_KonnectKind. With kind 2 the network is
        // chosen although DB_ConnectKind says 3, and with 7 it stays local for all that.
        writeIni(d.path(), "DB_ConnectKind=3\r\nDB_KonnectKind=" + QByteArray::number(kind) +
                               "\r\nDB_Server=srv\r\nDB_ServerDBName=/db/a.fdb\r\n"
                               "DB_RemoteLogin=SYSDBA\r\nDB_RemotePassword=" +
                               EncodePassword(QStringLiteral("секрет")).toLatin1() +
                               "\r\nDB_IntServer=host.example\r\nDB_IntRemoteLogin=web\r\n"
                               "DB_IntRemotePassword=" +
                               EncodePassword(QStringLiteral("pw")).toLatin1() + "\r\n");
        TfrmMain w(d.path());
        w.show();
        // The row gives the button's object name, which is how it is found.
        QVERIFY(w.findChild<QRadioButton *>(checked)->isChecked());
        QCOMPARE(w.edRemoteServer->text(), QStringLiteral("srv"));
        QCOMPARE(w.edRemoteFilename->text(), QStringLiteral("/db/a.fdb"));
        QCOMPARE(w.edRemoteLogin->text(), QStringLiteral("SYSDBA"));
        // The file holds the encoded password; NetPassword returns it decoded, while the field
        // shows only a mask.
        QCOMPARE(w.NetPassword(), QStringLiteral("секрет"));
        QCOMPARE(w.edRemotePassword->text(), QStringLiteral("******"));
        QCOMPARE(w.edRemoteIntServer->text(), QStringLiteral("host.example"));
        QCOMPARE(w.edRemoteIntLogin->text(), QStringLiteral("web"));
        QCOMPARE(w.IntPassword(), QStringLiteral("pw"));
        // One asterisk for each character: two for "pw", six for the network password above.
        QCOMPARE(w.edRemoteIntPassword->text(), QStringLiteral("**"));

        // A new password lives in memory only.
        whenShown(frmChangePassword, [] {
            // The window is shared between rows, and each row leaves "x" typed in it at its end,
            // so this also shows that opening it clears the old text.
            QVERIFY(frmChangePassword->edPassword->text().isEmpty());
            frmChangePassword->edPassword->setText(QStringLiteral("новый1"));
            frmChangePassword->accept();
        });
        w.btnPasChange->click();
        // The new password has six characters like the old one, so the mask looks the same and
        // only NetPassword shows the change.
        QCOMPARE(w.NetPassword(), QStringLiteral("новый1"));
        QCOMPARE(w.edRemotePassword->text(), QStringLiteral("******"));
        // Closed by refusing, so the typed "x" must not reach the Internet password.
        whenShown(frmChangePassword, [] {
            frmChangePassword->edPassword->setText(QStringLiteral("x"));
            frmChangePassword->reject();
        });
        w.btnPasIntChange->click();
        QCOMPARE(w.IntPassword(), QStringLiteral("pw"));
        // The settings file is read, never written.
        QFile ini(d.filePath(QStringLiteral("Corvimend.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("новый1"));
    }

    void refusedLocalFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        // Nothing and only blanks are the same mistake and get the same words; a name that leads
        // nowhere has its own.
        QTest::newRow("empty") << ""
                               << "Введите имя файла базы данных.";
        QTest::newRow("blanks") << "   "
                                << "Введите имя файла базы данных.";
        QTest::newRow("missing") << "/no/such/file.fdb"
                                 << "Файл не найден.";
    }
    void refusedLocalFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QTemporaryDir d;
        TfrmMain w(d.path());
        w.show();
        w.edLocalFilename->setText(file);
        w.btnConnect->click();
        // One box, and the connection report below stays empty: the name is refused before any
        // attempt to connect.
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(m_rec.boxes[0].text, text);
        QVERIFY(!w.connected());
        QVERIFY(w.memConInfo->toPlainText().isEmpty());
    }

    void blankPaddedNameIsLookedUpAsWritten()
    {
        const QString path = db("padded.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"));
        TfrmMain w(dir.path());
        w.show();
        // Blanks are ignored only in deciding whether a name was given. Here "padded.fdb" exists,
        // but "padded.fdb " with the blank does not, and the name is not trimmed to make it fit.
        w.edLocalFilename->setText(path + u' ');
        w.btnConnect->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].text, QStringLiteral("Файл не найден."));
    }

    void failedServerConnection()
    {
        QTemporaryDir d;
        TfrmMain w(d.path());
        w.show();
        w.rbRemote->click();
        // Host and port in Firebird's notation. Port 1 on this machine is not where a database
        // server listens, so the attempt fails without needing any server.
        w.edRemoteServer->setText(QStringLiteral("127.0.0.1/1"));
        w.edRemoteFilename->setText(QStringLiteral("/nowhere.fdb"));
        w.edRemoteLogin->setText(QStringLiteral("SYSDBA"));
        w.btnConnect->click();
        const QString headline = QStringLiteral("Сервер базы данных недоступен: "
                                                "127.0.0.1/1:/nowhere.fdb.");
        // Only the first two lines are compared, the general statement and the cause in plain
        // words; what may follow is left open.
        QCOMPARE(w.memConInfo->toPlainText().split(u'\n').mid(0, 2),
                 QStringList({QStringLiteral("Подключение не удалось установить..."), headline}));
        QVERIFY(!w.btnGo->isEnabled());
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("TL-MARVO Конвертор"));
        // The box begins with the same headline as the report in the window.
        QVERIFY2(m_rec.boxes[0].text.startsWith(headline), qPrintable(m_rec.boxes[0].text));
        // The server's words stay in the details.
        QVERIFY(corv::ui::lastMessageBoxDetails().startsWith(
            QStringLiteral("Database Server Error: ")));
    }

    void damagedFileIsNoSuccess()
    {
        // A file cut in half still attaches; it once reported "Подключение прошло
        // успешно..." with "<версия не определена>".
        const QString path = db("cut.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        {
            // The file is closed at the end of the block, so the cut is complete before the window
            // connects.
            QFile f(path);
            QVERIFY(f.resize(f.size() / 2));
        }
        TfrmMain w(dir.path());
        w.show();
        w.edLocalFilename->setText(path);
        w.btnConnect->click();
        QVERIFY(!w.connected());
        // Attaching can succeed here, so it is not enough that the window calls itself
        // unconnected: the connection must have been closed again.
        QVERIFY(!w.connection().isOpen());
        // Compared up to the start of the second line, where the file's name follows.
        QVERIFY2(w.memConInfo->toPlainText().startsWith(
                     QStringLiteral("Подключение не удалось установить...\nФайл базы данных ")),
                 qPrintable(w.memConInfo->toPlainText()));
        QVERIFY(w.lbConvType->text().isEmpty());
        QVERIFY(!w.btnGo->isEnabled() && !w.btnScript->isEnabled());
        QCOMPARE(m_rec.boxes.size(), 1);
        // The box says in the user's language that the file is damaged; the engine's own words
        // belong in the details, checked below.
        QVERIFY2(m_rec.boxes[0].text.contains(QStringLiteral("повреждён")),
                 qPrintable(m_rec.boxes[0].text));
        QVERIFY(corv::ui::lastMessageBoxDetails().contains(QStringLiteral("I/O error")));
    }

    /** A new user: the settings file names an old database; eight runs bring it up to date. */
    void convertsToTheLastVersion()
    {
        const QString path = db("old.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        writeIni(dir.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(dir.path());
        w.show();
        // The name comes from the settings file; nothing was typed.
        QCOMPARE(w.edLocalFilename->text(), path);
        w.btnConnect->click();
        QVERIFY(w.connected());
        QCOMPARE(w.memConInfo->toPlainText(),
                 QStringLiteral("Подключение прошло успешно...\nВерсия: CM_1.0.0"));
        // Connecting finds the step that starts from the version read and offers it as "from --->
        // to".
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0 ---> Версия CM_1.0.0A"));

        // The last run goes on with the completion of the last version in the same run.
        const int counts[] = {27, 8, 9, 4, 10, 3, 2, CommandCount(*CompletionStep().Script)};
        // A maximum that no run leaves, so that the first comparison proves the run has set it.
        w.ProgressBar->setMaximum(1);
        for (int i = 0; i < 8; ++i) {
            QVERIFY(w.btnGo->isEnabled());
            // The script window is looked at once, before the sixth run, to see that it shows the
            // step on offer and not the first one.
            if (i == 5) {
                QCOMPARE(w.lbConvType->text(),
                         QStringLiteral("Версия CM_1.1.3 ---> Версия CM_1.1.4"));
                QString shown;
                // Fills `shown` while the window is open; the click returns after accept(), so the
                // text is ready on the next line.
                whenShown(frmScript, [&] {
                    shown = frmScript->Memo->toPlainText();
                    frmScript->accept();
                });
                w.btnScript->click();
                QVERIFY(shown.startsWith(
                    QStringLiteral("/* преобразование БД от версии CM_1.1.3 до CM_1.1.4 */\n\n")));
                QVERIFY(shown.contains(QLatin1String("CREATE PROCEDURE P_NALICHD1")));
            }
            // Emptied before each run, so that the count of one belongs to this run.
            m_rec.boxes.clear();
            w.btnGo->click();
            QCOMPARE(m_rec.boxes.size(), 1);
            QCOMPARE(m_rec.boxes[0].title, QStringLiteral("Конвертация закончена"));
            QCOMPARE(m_rec.boxes[0].text,
                     QStringLiteral("Преобразование закончено успешно.\rОшибок нет."));
            QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconInformation);
            // Read after the run: the maximum stays, though the window has already moved on to the
            // next step.
            QCOMPARE(w.ProgressBar->maximum(), counts[i]);
        }
        QCOMPARE(w.lbConvType->text(),
                 QStringLiteral("<Это последняя версия БД. Конвертация закончена>"));
        // With no step left both buttons go off, which is also how a caller can tell that the
        // chain has ended.
        QVERIFY(!w.btnGo->isEnabled() && !w.btnScript->isEnabled());
        QVERIFY(w.lbInfo->text().isEmpty());
        QCOMPARE(w.ProgressBar->value(), 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Basemover.log"))));

        // Connecting again while connected reports the same connection.
        w.btnConnect->click();
        // The report is made again from the present state: the version is now the last one, not
        // the one found at the first connection.
        QCOMPARE(w.memConInfo->toPlainText(),
                 QStringLiteral("Подключение прошло успешно...\nВерсия: CM_1.1.6"));
        w.btnDisconnect->click();
        QVERIFY(!w.connected());
        // Disconnecting clears the report, the step and the button, so nothing of the old database
        // remains on show.
        QVERIFY(w.memConInfo->toPlainText().isEmpty());
        QVERIFY(w.lbConvType->text().isEmpty());
        QVERIFY(!w.btnGo->isEnabled());

        // What the workshop application checks at connection.
        Connection c;
        // Read over a new connection, independent of what the window believes.
        c.open(fixture::local(path));
        QCOMPARE(c.executeProcedure(QStringLiteral("P_VERSION")).rows.first().first().toString(),
                 QStringLiteral("CM_1.1.6"));
    }

    /** A database that an earlier converter brought to the last version: the completion is
     *  offered as the step left to do, shown and run like any step. */
    void completesDatabaseOfAnEarlierConverter()
    {
        const QString path = db("partial.fdb");
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        {
            Connection c;
            c.open(fixture::local(path));
            // The version still reads CM_1.1.6, so only a look at the objects themselves can tell
            // that something is missing.
            c.execute(QStringLiteral("DROP PROCEDURE P_PERIOD_OPEN"));
        }
        writeIni(dir.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        // At the last version the window would say that conversion is finished; the missing
        // procedure makes it offer the completion instead.
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Дополнение БД версии CM_1.1.6"));
        QVERIFY(w.btnGo->isEnabled() && w.btnScript->isEnabled());
        QString shown;
        whenShown(frmScript, [&] {
            shown = frmScript->Memo->toPlainText();
            frmScript->accept();
        });
        w.btnScript->click();
        // The script shown is the completion's own, with its own heading.
        QVERIFY(shown.startsWith(QStringLiteral("/* дополнение БД версии CM_1.1.6")));
        w.btnGo->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].text,
                 QStringLiteral("Преобразование закончено успешно.\rОшибок нет."));
        QCOMPARE(w.lbConvType->text(),
                 QStringLiteral("<Это последняя версия БД. Конвертация закончена>"));
        QVERIFY(!w.btnGo->isEnabled());
        Connection c;
        c.open(fixture::local(path));
        // The label says that nothing is left; this asks the database itself.
        QVERIFY(corv::db::schema::missingObjects(c).isEmpty());
    }

    /** The last step done and its completion stopped: the next run resumes the completion,
     *  not the step. */
    void stoppedCompletionIsResumed()
    {
        const QString path = db("stopped.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        {
            Connection c;
            c.open(fixture::local(path));
            // Seven steps are run beforehand, so that the window has just step 8 and the
            // completion to do.
            for (int i = 0; i < 7; ++i)
                QVERIFY(conversion::RunStep(c, Chain()[i], {}).completed);
            // Without any period the orders cannot be given one: the completion stops there.
            c.execute(QStringLiteral("DELETE FROM RPERIOD"));
        }
        writeIni(dir.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        // The click starts as step 8, although it will stop in the completion.
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.1.5 ---> Версия CM_1.1.6"));
        QString failedStep;
        whenShown(frmError, [&] {
            // The error window names the part that failed: the step was done and the run had gone
            // on to the completion.
            failedStep = frmError->lbStep->text();
            frmError->findChild<QPushButton *>(QStringLiteral("btnAbort"))->click();
        });
        w.btnGo->click();
        QCOMPARE(failedStep, QStringLiteral("Дополнение БД версии CM_1.1.6"));
        // A run stopped by the operator ends without the closing message.
        QVERIFY(m_rec.boxes.isEmpty());
        // Step 8 has already raised the version to CM_1.1.6, so the step now on offer is the
        // completion alone.
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Дополнение БД версии CM_1.1.6"));

        {
            Connection c;
            // The cause is removed over a second connection while the window stays connected, and
            // the next click needs no reconnecting.
            c.open(fixture::local(path));
            c.execute(QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                                     "VALUES (1, '2014-02-01', '2014-02-28', '*')"));
        }
        w.btnGo->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].text,
                 QStringLiteral("Преобразование закончено успешно.\rОшибок нет."));
        QCOMPARE(w.lbConvType->text(),
                 QStringLiteral("<Это последняя версия БД. Конвертация закончена>"));
    }

    void failedRunIsResumed()
    {
        const QString path = db("stuck.fdb");
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        {
            Connection c;
            c.open(fixture::local(path));
            // Step 1 creates a generator of this name itself, so its command fails on the one
            // already there.
            c.execute(QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID"));
        }
        writeIni(dir.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(dir.path());
        w.show();
        w.btnConnect->click();
        QString shownStep, shownSql, shownError;
        whenShown(frmError, [&] {
            // Copied while the error window is open, that is, at the moment the run stands still
            // at the failed command.
            shownStep = frmError->lbStep->text();
            shownSql = frmError->MemoSQL->toPlainText();
            shownError = frmError->MemoError->toPlainText();
            // The run is not over while the error window waits, so another connection or run must
            // not be started from behind it.
            QVERIFY(!w.btnConnect->isEnabled() && !w.btnGo->isEnabled());
            frmError->findChild<QPushButton *>(QStringLiteral("btnAbort"))->click();
        });
        w.btnGo->click();
        QCOMPARE(shownStep, QStringLiteral("Версия CM_1.0.0 ---> Версия CM_1.0.0A"));
        // The command is shown as the script has it, with the two line ends after it.
        QCOMPARE(shownSql, QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID\n\n"));
        QVERIFY(shownError.contains(QLatin1String("GEN_SDOCS_ID")));
        QVERIFY(m_rec.boxes.isEmpty()); // no final message
        // The label counts from one and names the command being run, while the bar counts finished
        // ones: the 12th failed, so 11 are done.
        QCOMPARE(w.lbInfo->text(), QStringLiteral("Выполняется команда 12 из 27"));
        QCOMPARE(w.ProgressBar->value(), 11);
        // The version changes only when a step is whole, so the same step is offered again and the
        // button is on to resume it.
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0 ---> Версия CM_1.0.0A"));
        QVERIFY(w.btnGo->isEnabled());

        // "Продолжить" after the cause is gone: the same command again, then the rest.
        whenShown(frmError, [&] {
            Connection c;
            c.open(fixture::local(path));
            // Dropped while the run waits at the error, so that repeating the command can succeed.
            c.execute(QStringLiteral("DROP GENERATOR GEN_SDOCS_ID"));
            frmError->findChild<QPushButton *>(QStringLiteral("btnContinue"))->click();
        });
        w.btnGo->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        // An error counts even when repeating the command then succeeds. The count is one run's:
        // the earlier run stopped at the same command, and yet it says 1 and not 2.
        QCOMPARE(m_rec.boxes[0].text, QStringLiteral("Преобразование закончено.\rВ процессе "
                                                     "преобразования возникли ошибки.\r\r"
                                                     "Количество ошибок: 1"));
        // The run finished but had an error, so the box carries the error icon.
        QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconError);
        // Having had an error does not hold the step back: it completed, and the following one is
        // offered.
        QCOMPARE(w.lbConvType->text(), QStringLiteral("Версия CM_1.0.0A ---> Версия CM_1.1.0"));
    }

    /** The first run of a session starts with a backup beside the database, named in the log. */
    void runStartsWithABackup()
    {
        // A separate folder, since the backups in it are counted.
        QTemporaryDir d;
        const QString path = d.filePath(QStringLiteral("shop.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        writeIni(d.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(d.path());
        w.show();
        w.btnConnect->click();
        QVERIFY(w.connected());
        w.btnGo->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("Конвертация закончена"));

        // The name is built from the database's name and its version, followed by a part that
        // differs from one backup to the next.
        const QStringList backups =
            QDir(d.path()).entryList({QStringLiteral("shop_CM_1.0.0_*.fbk")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = d.filePath(backups.first());
        QFile log(d.filePath(QStringLiteral("Basemover.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // Searched as the log writes it, in the local 8-bit encoding.
        QVERIFY(logged.contains(backup.toLocal8Bit()));
        // The backup was made before the first command.
        const qsizetype firstCommand =
            logged.indexOf(corv::toCp1251(QStringLiteral(" - Команда 1\r")));
        // The \r after the 1 keeps commands 10 to 19 from matching. A search that finds nothing
        // gives -1, hence the test for a positive place; the backup's name is known to be there
        // from the check above.
        QVERIFY(firstCommand > 0 && logged.indexOf(backup.toLocal8Bit()) < firstCommand);

        // It holds the database as it was before the run.
        const QString restored = d.filePath(QStringLiteral("before.fdb"));
        // restoreDatabase returns the version of what it restored. A backup taken after the step
        // would answer CM_1.0.0A.
        QCOMPARE(restoreDatabase(backup, fixture::local(restored)), QStringLiteral("CM_1.0.0"));
        QVERIFY(QFile::remove(restored));

        // One backup per session: the next run goes on without another; a new session backs
        // up again, named by the version it holds.
        m_rec.boxes.clear();
        // Runs the second step, which brings the database to CM_1.1.0, in the same session.
        w.btnGo->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        // A function and not a list, so that each use reads the folder again.
        auto all = [&] { return QDir(d.path()).entryList({QStringLiteral("*.fbk")}, QDir::Files); };
        QCOMPARE(all().size(), 1);
        // Disconnecting ends the session; the same window connected again counts as a new one.
        w.btnDisconnect->click();
        w.btnConnect->click();
        w.btnGo->click();
        // The third run has added its backup to the first. Two steps are done by then, which is
        // why the new name carries CM_1.1.0.
        QCOMPARE(all().size(), 2);
        QCOMPARE(
            QDir(d.path()).entryList({QStringLiteral("shop_CM_1.1.0_*.fbk")}, QDir::Files).size(),
            1);
    }

    /** A backup that fails stops the run, unless the operator answers to go on without one. */
    void failedBackupStopsTheRun()
    {
        QTemporaryDir d;
        // The backup's name (database name, version, date and time) outgrows what a file
        // name may hold, though the database's own name fits.
        const QString path = d.filePath(QString(230, u'b') + QStringLiteral(".fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        writeIni(d.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(d.path());
        w.show();
        w.btnConnect->click();
        QVERIFY(w.connected());

        // Answers the question with "no", which must leave the database as it was.
        m_rec.answer = corv::ui::MB::ResultNo;
        w.btnGo->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].text, conversion::BackupFailedQuestion());
        // A question with a choice, marked as a warning, and the only box: the run has not
        // started, so there is no closing message.
        QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::YesNo | corv::ui::MB::IconWarning);
        // Why, in the box's details.
        QVERIFY2(corv::ui::lastMessageBoxDetails().contains(QStringLiteral("File name too long")) ||
                     corv::ui::lastMessageBoxDetails().contains(QStringLiteral("длинн")),
                 qPrintable(corv::ui::lastMessageBoxDetails()));
        QCOMPARE(w.ReadVersion(), QStringLiteral("CM_1.0.0"));
        // The version alone would not show a step begun and stopped, since it changes at the
        // step's end; no command may have been done either.
        QCOMPARE(conversion::CommandsDone(w.connection(), *w.currentStep()), 0);
        // Declining is not an end: the operator can try again at once.
        QVERIFY(w.btnGo->isEnabled() && w.btnConnect->isEnabled());
        // Names starting with a dot are listed too, so a half-made backup under a temporary name
        // would be found.
        QCOMPARE(QDir(d.path()).entryList({QStringLiteral("*.fbk"), QStringLiteral(".*")},
                                          QDir::Files | QDir::Hidden),
                 QStringList());

        // "Да": the run goes on without a backup, and the log says so.
        m_rec.boxes.clear();
        m_rec.answer = corv::ui::MB::ResultYes;
        w.btnGo->click();
        // The backup fails again at the second click, so the question comes first and the closing
        // message after it.
        QCOMPARE(m_rec.boxes.size(), 2);
        QCOMPARE(m_rec.boxes[1].title, QStringLiteral("Конвертация закончена"));
        QCOMPARE(w.ReadVersion(), QStringLiteral("CM_1.0.0A"));
        QFile log(d.filePath(QStringLiteral("Basemover.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // The log is in CP1251, so the words are converted before they are looked for. It must
        // tell both things, that the backup failed and that the run went on without it.
        QVERIFY(logged.contains(corv::toCp1251(QStringLiteral("не сделана"))));
        QVERIFY(logged.contains(corv::toCp1251(QStringLiteral("без резервной копии"))));
    }

    /** The window's backup and restore: a copy on demand, restored only into a new file. */
    void backupAndRestoreButtons()
    {
        QTemporaryDir d;
        const QString path = d.filePath(QStringLiteral("work.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        writeIni(d.path(), "DB_LocalDBName=" + path.toLocal8Bit() + "\r\n");
        TfrmMain w(d.path());
        w.show();
        QCOMPARE(w.btnBackup->text(), QStringLiteral("Резервная копия..."));
        QCOMPARE(w.btnRestore->text(), QStringLiteral("Восстановить из копии..."));
        // A backup is made of the connected database, so its button waits for a connection.
        QVERIFY(!w.btnBackup->isEnabled());
        w.btnConnect->click();
        QVERIFY(w.btnBackup->isEnabled());

        QString suggested;
        const QString file = d.filePath(QStringLiteral("manual.fbk"));
        // Stands in for the file dialog: it receives the name the window suggests and returns the
        // operator's choice, here a different one, so both can be checked.
        w.askBackupFile = [&](const QString &s) {
            suggested = s;
            return file;
        };
        w.btnBackup->click();
        QVERIFY2(QFileInfo(suggested).fileName().startsWith(QStringLiteral("work_CM_1.0.0_")),
                 qPrintable(suggested));
        // The suggested place is the database's own folder.
        QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(path).absolutePath());
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconInformation);
        QVERIFY(m_rec.boxes[0].text.startsWith(
            QStringLiteral("Резервная копия базы данных сохранена")));
        // The copy went to the chosen file and not to the suggested one, and it is not empty.
        QVERIFY(QFileInfo(file).size() > 0);

        // Restore into a new file: the operator is told once it answers its version.
        const QString target = d.filePath(QStringLiteral("copy.fdb"));
        w.askRestoreSource = [&](const QString &) { return file; };
        w.askRestoreTarget = [&](const QString &) { return target; };
        m_rec.boxes.clear();
        w.btnRestore->click();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconInformation);
        // The version named is the one the restored database answers, so the message shows that it
        // can be opened and read.
        QVERIFY2(m_rec.boxes[0].text.contains(QStringLiteral("Версия: CM_1.0.0")),
                 qPrintable(m_rec.boxes[0].text));
        QVERIFY(m_rec.boxes[0].text.contains(QStringLiteral("готова к работе")));

        // Never over a database: not the restored one, not the open one.
        for (const QString &existing : {target, path}) {
            // Two cases, a database nobody has open and the one this window is connected to. The
            // bytes before and after are compared, so a refusal that came only after touching the
            // file would be seen.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray before = f.readAll();
            // Closed before the click, and opened again afterwards to read from the beginning.
            f.close();
            w.askRestoreTarget = [&](const QString &) { return existing; };
            m_rec.boxes.clear();
            w.btnRestore->click();
            QCOMPARE(m_rec.boxes.size(), 1);
            // Refused with an error and no question, so the operator cannot agree to overwrite.
            QCOMPARE(m_rec.boxes[0].flags, corv::ui::MB::IconError);
            QVERIFY(m_rec.boxes[0].text.contains(QStringLiteral("уже существует")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // The window's own connection still works after the refused attempts, the last of which
        // aimed at its file.
        QCOMPARE(w.ReadVersion(), QStringLiteral("CM_1.0.0"));
    }
};

CORV_TEST_MAIN(tst_Main)
#include "tst_main.moc"
