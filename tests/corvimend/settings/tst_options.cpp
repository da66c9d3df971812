/*
 * Drives the program settings, accounting settings and organisation name dialogs, then compares
 * what they left in the INI file, in the UCHINFO row and in the global option objects. Program
 * settings tests build an AppHarness on an INI file they prepared, while accounting tests get
 * theirs from connected(), which also copies the database and waits for the start-up. A modal
 * dialog holds up the call that shows it, so the clicks are handed to whenModal() first and the
 * action is triggered afterwards. Messages are collected in m_rec, and init() clears them and the
 * global session before each test.
 */
#include "SmallDisk.h"
#include "core/Settings.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "notify/NotifyTemplatesPage.h"
#include "settings/Options.h"
#include "settings/OptionsUchet.h"
#include "settings/OrgName.h"
#include "support/SessionReset.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace MB = corv::ui::MB;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A failure ends the whole run, as a test on a file that was not prepared would prove nothing. The
// file is closed on return, before an application reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

/** Types into an edit as a user does: the text, then leaving the edit. */
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Delete empties the selection through a real key event, so clearing works the same way when
    // the new text is empty and nothing is inserted afterwards.
    QTest::keyClick(edit, Qt::Key_Delete);
    // QTest types Latin-1 only; Cyrillic goes in as a paste does.
    if (!text.isEmpty())
        edit->insert(text);
    // Sent by hand, because neither the key nor insert() emits it: Qt does so on Enter or when the
    // edit loses focus.
    emit edit->editingFinished();
}

} // namespace

/** Both settings dialogs driven through the main window's actions, as an operator does. */
class TestOptions : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    // One template serves all tests here, and connected() copies it, so what a test writes never
    // reaches the template.
    TemplateDatabase m_db;
    QTemporaryDir m_dir;

    /** The application on a copy of the database, connected through its start-up. */
    std::unique_ptr<AppHarness> connected(const QString &name, QString *dbPath = nullptr)
    {
        const QString db = m_db.copy(name + QStringLiteral(".fdb"));
        if (dbPath)
            *dbPath = db;
        const QString ini = m_dir.filePath(name + QStringLiteral(".ini"));
        // Kind 1 selects the local database, so the start-up connects to the copy without asking
        // for anything. The path is written in the system's 8-bit encoding.
        writeFile(ini, QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                           .arg(db)
                           .toLocal8Bit());
        auto app = std::make_unique<AppHarness>(ini);
        app->main->show();
        TfrmMain *w = app->main;
        // The start-up needs a running event loop, which the wait provides. It ends on a
        // connection or when the main window is gone, so a failed start does not use up the whole
        // timeout. Either way the harness is returned, and a test that depends on the connection
        // checks GL.Connected itself.
        if (!QTest::qWaitFor([w] { return GL.Connected || !w->isVisible(); }))
            qWarning("the start-up sequence did not run");
        // The role is set after the start-up and the actions are then updated again, since their
        // state was worked out before this role was in place.
        GL.RoleId = AdministratorRoleId;
        w->UpdateActionsWorkingWithDB();
        return app;
    }

    // Reads the database by its path and not through the module's lists, so it sees what was
    // committed and not what a dialog still holds. NULL comes back as an empty string, which is
    // why unset columns are compared with QString(). The column name goes into the SQL as it is.
    QString uchInfo(const QString &db, const char *column)
    {
        return selectValue(db, QStringLiteral("SELECT %1 FROM UCHINFO").arg(QLatin1String(column)))
            .toString()
            .trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create());
        // From here on message boxes are recorded in m_rec, where the tests look for errors and
        // texts.
        m_rec.install();
    }

    void init()
    {
        // Runs before each data row too, so neither a message nor a session value of one row can
        // pass into the next.
        m_rec.clear();
        resetSession();
    }

    // ---- program settings --------------------------------------------------------------

    void programSettings_data()
    {
        // The expected bytes also fix the layout: keys already in the file keep their place, and
        // missing ones are appended in the order kind, local path, server, server path, port.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("steps"); // net: choose "По сети" and type; edit: change the path
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after"); // "same": the file is untouched
        QTest::addColumn<int>("kind");         // MyApplicationOptions.ConnectKind afterwards

        // The local path stays in the file although the network is chosen, so switching back does
        // not lose it. The port was absent and is written as 3052.
        QTest::newRow("network chosen and confirmed")
            << QByteArray("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=/a.fdb\r\n") << "net"
            << true
            << QByteArray("[Database]\r\nDB_ConnectKind=2\r\nDB_LocalDBName=/a.fdb\r\n"
                          "DB_Server=srv1\r\nDB_ServerDBName=D:\\B\\x.fdb\r\nDB_Port=3052\r\n")
            << 2;
        // DB_Port stands first because it was there before, and keeps 3055. The missing kind is
        // read as 1 and written out with the other keys.
        QTest::newRow("port never seen is written as read")
            << QByteArray("[Database]\r\nDB_Port=3055\r\n") << "" << true
            << QByteArray("[Database]\r\nDB_Port=3055\r\nDB_ConnectKind=1\r\nDB_LocalDBName=\r\n"
                          "DB_Server=\r\nDB_ServerDBName=\r\n")
            << 1;
        // An empty "before" means that no file exists at the start, so the file here is created by
        // OK.
        QTest::newRow("no file: the port's default appears")
            << QByteArray() << "" << true
            << QByteArray("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=\r\nDB_Server=\r\n"
                          "DB_ServerDBName=\r\nDB_Port=3052\r\n")
            << 1;
        // Kind 7 matches neither radio button. With none checked, OK stores 0 in the file and in
        // MyApplicationOptions, and the 7 is not kept.
        QTest::newRow("unknown kind: neither chosen, 0 written")
            << QByteArray("[Database]\r\nDB_ConnectKind=7\r\n") << "" << true
            << QByteArray("[Database]\r\nDB_ConnectKind=0\r\nDB_LocalDBName=\r\nDB_Server=\r\n"
                          "DB_ServerDBName=\r\nDB_Port=3052\r\n")
            << 0;
        // The kind must still be 1 afterwards, so Cancel leaves the options in memory alone as
        // well as the file.
        QTest::newRow("cancel after editing the path writes nothing")
            << QByteArray("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=/a.fdb\r\n") << "edit"
            << false << QByteArray("same") << 1;
    }
    void programSettings()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, steps);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        QFETCH(int, kind);
        const QString ini = m_dir.filePath(QStringLiteral("program.ini"));
        // The rows share one file name, so what the previous row left has to go before this one
        // starts.
        QFile::remove(ini);
        if (!before.isEmpty())
            writeFile(ini, before);
        AppHarness app(ini);
        // Not connected: the dialog is the way to correct the settings for the next start.
        app.main->UpdateActionsWorkingWithDB();
        QVERIFY(!GL.Connected);
        QVERIFY(app.main->acOptionsApp->isEnabled());

        // The reference is taken before the action runs. Comparing it with the modal widget later
        // proves that the action opened this very dialog and not, say, a message box.
        TfrmOptions &d = app.app->window<TfrmOptions>();
        bool shown = false;
        whenModal([&](QWidget *w) {
            shown = w == &d;
            if (steps == QLatin1String("net")) {
                // Space on the focused button chooses it as a keyboard user would, so the dialog's
                // own handlers run.
                d.rbRemoteLANConnect->setFocus();
                QTest::keyClick(d.rbRemoteLANConnect, Qt::Key_Space);
                type(d.edRemoteLANServer, QStringLiteral("srv1"));
                type(d.edRemoteLANFilename, QStringLiteral("D:\\B\\x.fdb"));
            } else if (steps == QLatin1String("edit")) {
                type(d.edLocalDBName, QStringLiteral("/elsewhere.fdb"));
            }
            QTest::mouseClick(ok ? d.btnOk : d.btnCancel, Qt::LeftButton);
        });
        app.main->acOptionsApp->trigger();
        // Fails when no dialog appeared at all, in which case the handler never ran and the file
        // checks below would mean little.
        QVERIFY(shown);
        QVERIFY(!d.isVisible());
        // The comparison covers the whole file, so a changed line ending, a moved key or an extra
        // section fails the row as well.
        QCOMPARE(readFile(ini), after == "same" ? before : after);
        QCOMPARE(MyApplicationOptions.ConnectKind, kind);
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    void okOnAFullDiskSaysSoAndKeepsTheFile()
    {
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString ini = disk.filePath(QStringLiteral("Corvimend.ini"));
        const QByteArray before = "[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=/a.fdb\r\n";
        writeFile(ini, before);
        AppHarness app(ini);
        app.main->UpdateActionsWorkingWithDB();
        // The order matters: the INI file is written and read by the application while there is
        // still room, and the disk is filled just before the attempt to save.
        disk.fill();
        TfrmOptions &d = app.app->window<TfrmOptions>();
        bool stayedOpen = false;
        whenModal([&](QWidget *) {
            type(d.edLocalDBName, QStringLiteral("/elsewhere.fdb"));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            // Nothing was stored: the operator may try again or cancel.
            stayedOpen = d.isVisible();
            // Cancel has to follow, because the dialog is still open and trigger() would not
            // return until it closes.
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        app.main->acOptionsApp->trigger();
        QVERIFY(stayedOpen);
        // Exactly one message: the failed OK reports once, and the Cancel after it reports
        // nothing.
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors.first().startsWith(QStringLiteral("На диске нет места")),
                 qPrintable(m_rec.errors.first()));
        // The old bytes must be complete. A save that first emptied the file and then ran out of
        // room would fail here.
        QCOMPARE(readFile(ini), before);
    }

    void dialogShowsTheFileAgain()
    {
        const QString ini = m_dir.filePath(QStringLiteral("reread.ini"));
        writeFile(ini, "[Database]\r\nDB_ConnectKind=2\r\nDB_Server=one\r\n");
        AppHarness app(ini);
        TfrmOptions &d = app.app->window<TfrmOptions>();
        // The dialog already holds the file's values before it is shown for the first time.
        QVERIFY(d.rbRemoteLANConnect->isChecked());
        QCOMPARE(d.edRemoteLANServer->text(), QStringLiteral("one"));
        // Another program changed the file meanwhile; showing the dialog reads it again.
        writeFile(ini,
                  "[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=/b.fdb\r\nDB_Port=3060\r\n");
        // Called directly and not through the action, so the dialog is not modal and the checks
        // can follow in line.
        d.show();
        QVERIFY(d.rbLocalConnect->isChecked());
        QCOMPARE(d.edLocalDBName->text(), QStringLiteral("/b.fdb"));
        // Showing alone updates the global options, without OK: the port goes to "3060" and the
        // kind from 2 to 1.
        QCOMPARE(MyApplicationOptions.Port, QStringLiteral("3060"));
        QCOMPARE(MyApplicationOptions.ConnectKind, 1);
        d.reject();
    }

    void chooserPutsThePath()
    {
        AppHarness app(m_dir.filePath(QStringLiteral("chooser.ini")));
        TfrmOptions &d = app.app->window<TfrmOptions>();
        // ChooseFile is a replaceable callable, so the button can be tested without a file dialog.
        // An empty result stands for a cancelled choice.
        d.ChooseFile = [](QWidget *) { return QStringLiteral("/srv/shop.fdb"); };
        QTest::mouseClick(d.btnSelectDB, Qt::LeftButton);
        QCOMPARE(d.edLocalDBName->text(), QStringLiteral("/srv/shop.fdb"));
        d.ChooseFile = [](QWidget *) { return QString(); }; // cancelled: the path stays
        QTest::mouseClick(d.btnSelectDB, Qt::LeftButton);
        QCOMPARE(d.edLocalDBName->text(), QStringLiteral("/srv/shop.fdb"));
    }

    void hintFlagIsWrittenAtProgramEnd_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("misc");
        // The file has no [Misc] section at the start, so the flag must be added at the end of the
        // run with its default of 1.
        QTest::newRow("missing: the default") << QByteArray("[Database]\r\nDB_ConnectKind=1\r\n")
                                              << QByteArray("[Misc]\r\nMS_ShowHintMes=1\r\n");
        QTest::newRow("hidden stays hidden")
            << QByteArray("[Database]\r\nDB_ConnectKind=1\r\n[Misc]\r\nMS_ShowHintMes=0\r\n")
            << QByteArray("[Misc]\r\nMS_ShowHintMes=0\r\n");
    }
    // The run is ended as an operator ends it, by the exit action, and the application object is
    // destroyed before the file is read. The [MainForm] section shows that the end-of-run writing
    // took place. The flag is searched for and not compared as a whole file, since other sections
    // are written too.
    void hintFlagIsWrittenAtProgramEnd()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, misc);
        const QString ini = m_dir.filePath(QStringLiteral("hint_end.ini"));
        writeFile(ini, before);
        {
            AppHarness app(ini);
            app.main->show();
            app.main->acDocsExit->trigger();
            QVERIFY(!app.main->isVisible());
            app.app.reset();
        }
        const QByteArray after = readFile(ini);
        QVERIFY2(after.contains("[MainForm]"), after.constData());
        QVERIFY2(after.contains(misc), after.constData());
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    /** The hint panel's "X" must survive the settings dialog and the end of the run. */
    void hintPanelFlagIsNotUndone()
    {
        const QString ini = m_dir.filePath(QStringLiteral("hint.ini"));
        writeFile(ini, "[Database]\r\nDB_ConnectKind=1\r\n[Misc]\r\nMS_ShowHintMes=1\r\n");
        {
            AppHarness app(ini);
            QVERIFY(MyApplicationOptions.ShowHintMes);
            // The click writes the flag to the file at once, which the next line checks before any
            // dialog or program end could have done it.
            app.docu->sbHideHintClick();
            QVERIFY(!corv::readShowHintMes(ini));
            whenModal([&](QWidget *) {
                QTest::mouseClick(app.app->window<TfrmOptions>().btnOk, Qt::LeftButton);
            });
            // OK writes the settings while the file already says hidden. Neither the file nor the
            // flag in memory may go back to shown.
            app.main->acOptionsApp->trigger();
            QVERIFY(!MyApplicationOptions.ShowHintMes);
            QVERIFY(!corv::readShowHintMes(ini));
            // The end of the run, as the program ends.
            app.app.reset();
        }
        QVERIFY(!corv::readShowHintMes(ini));

        // A flag put back by hand between two showings is not overwritten by the dialog either.
        {
            AppHarness app(ini);
            QVERIFY(!MyApplicationOptions.ShowHintMes);
            // The flag in memory stays false while the file now says true. If OK or the end of the
            // run wrote back the value read at start, the last check would find false.
            corv::writeShowHintMes(ini, true);
            whenModal([&](QWidget *) {
                QTest::mouseClick(app.app->window<TfrmOptions>().btnOk, Qt::LeftButton);
            });
            app.main->acOptionsApp->trigger();
            app.app.reset();
        }
        QVERIFY(corv::readShowHintMes(ini));
    }

    // ---- accounting settings -----------------------------------------------------------

    void accountingOkStoresTheRow()
    {
        QString db;
        auto app = connected(QStringLiteral("uch_ok"), &db);
        // connected() merely warns when the start-up fails, so the connection is checked here
        // before the dialog is used.
        QVERIFY(GL.Connected);
        QVERIFY(app->main->acOptionsUchet->isEnabled());
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        whenModal([&](QWidget *) {
            // Checked inside the handler, while the dialog is open: it starts on the page with the
            // organisation's details and already shows the stored name.
            QCOMPARE(d.PageControl1->currentWidget(), d.tshSved);
            QCOMPARE(d.edNameOrg->text(), QStringLiteral("Мастерская"));
            // Only an administrator opens these settings, and may rename the organisation.
            QVERIFY(!d.edNameOrg->isReadOnly());
            type(d.edBankname, QStringLiteral("Сбербанк"));
            type(d.edINN, QStringLiteral("7707083893"));
            // The following edits are on another page. It is brought to the front first, because a
            // widget on a hidden page cannot take the focus or a real click.
            d.PageControl1->setCurrentWidget(d.tshParam);
            type(d.edSerdef, QStringLiteral("АБ"));
            type(d.edDVDelta, QStringLiteral("7"));
            type(d.edVremdef, QStringLiteral("19:30"));
            QTest::mouseClick(d.chbAutoSklad, Qt::LeftButton);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
        QVERIFY(!d.isVisible());
        // The values are read back from the database itself, so they were committed and are not
        // merely held in the list. The flag is stored as the letter T, the term as the number 7.
        QCOMPARE(uchInfo(db, "BANKNAME"), QStringLiteral("Сбербанк"));
        QCOMPARE(uchInfo(db, "INN"), QStringLiteral("7707083893"));
        QCOMPARE(uchInfo(db, "SERDEF"), QStringLiteral("АБ"));
        QCOMPARE(uchInfo(db, "DVDELTA"), QStringLiteral("7"));
        QCOMPARE(uchInfo(db, "AUTOSKLAD"), QStringLiteral("T"));
        QCOMPARE(uchInfo(db, "NAMEORG"), QStringLiteral("Мастерская"));
        // At once, without a restart: the next new order reads these.
        QCOMPARE(MyUchetOptions.SerDef, QStringLiteral("АБ"));
        // The text "7" arrives as an integer here, so saving also converts the values for the
        // options in memory.
        QCOMPARE(MyUchetOptions.DVDelta, 7);
        QCOMPARE(MyUchetOptions.VremDef, QStringLiteral("19:30"));
        QCOMPARE(MyUchetOptions.BankName, QStringLiteral("Сбербанк"));
        QVERIFY(MyUchetOptions.AutoSklad);
        // Help of the active page.
        QCOMPARE(d.HelpTopic(), QStringLiteral("_options_param.htm"));
        d.PageControl1->setCurrentWidget(d.tshSved);
        QCOMPARE(d.HelpTopic(), QStringLiteral("_options_sved.htm"));
    }

    /**
     * The templates are stored with the rest of the settings, in one transaction: a refusal
     * of either keeps the dialog open with what was typed and stores nothing; a template the
     * checks refuse stores nothing and shows its page.
     */
    void accountingStoresTemplates()
    {
        QString db;
        auto app = connected(QStringLiteral("uch_notify"), &db);
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        TNotifyTemplatesPage *page = d.tshNotify;
        // A template of the database's own refusing, after the row of UCHINFO went in.
        execSql(db, {"CREATE EXCEPTION E_TEST 'Шаблон не принят'",
                     "CREATE TRIGGER NOTIFY_TEMPLATE_TEST FOR NOTIFY_TEMPLATE BEFORE INSERT AS "
                     "BEGIN IF (NEW.BODY CONTAINING 'отказ') THEN EXCEPTION E_TEST; END"});
        // Changes both sides of the save, the bank name for UCHINFO and a template for
        // NOTIFY_TEMPLATE, so that each attempt has something to lose in either table.
        auto fill = [&](const QString &body) {
            d.PageControl1->setCurrentWidget(d.tshSved);
            type(d.edBankname, QStringLiteral("Сбербанк"));
            d.PageControl1->setCurrentWidget(page);
            page->chbNotifyActive->setChecked(true);
            page->edNotifyBody->setPlainText(body);
        };
        int shown = 0;
        // Three attempts are made within one showing: an empty body, a body the database refuses,
        // and a good one. The counter proves later that the dialog was not closed and opened again
        // in between.
        whenModal([&](QWidget *) {
            ++shown;
            // An active template without its text: refused before anything is written.
            fill(QString());
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(d.PageControl1->currentWidget(), page);
            // The dialog's own check answers with a plain message, whereas the database's refusal
            // below arrives in m_rec.errors.
            QCOMPARE(m_rec.texts().size(), 1);
            QVERIFY2(m_rec.texts()[0].contains(QStringLiteral("введите текст")),
                     qPrintable(m_rec.texts()[0]));
            // The database refuses the template: neither it nor the bank is stored.
            fill(QStringLiteral("отказ"));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(m_rec.errors.size(), 1);
            QVERIFY2(m_rec.errors[0].contains(QStringLiteral("Шаблон не принят")),
                     qPrintable(m_rec.errors[0]));
            // Read while the dialog is still open: the bank name is absent from the database, so
            // the refused template took the UCHINFO change back with it.
            QCOMPARE(uchInfo(db, "BANKNAME"), QString());
            QCOMPARE(page->edNotifyBody->toPlainText(), QStringLiteral("отказ"));
            // The expected error is removed, so the check for no errors at the end speaks for the
            // last attempt alone.
            m_rec.errors.clear();
            // The body alone is replaced. The bank name typed earlier is still in its edit and is
            // stored together with the template this time.
            page->edNotifyBody->setPlainText(QStringLiteral("Готов {Номер}"));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        QCOMPARE(shown, 1);
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
        QVERIFY(!d.isVisible());
        QCOMPARE(uchInfo(db, "BANKNAME"), QStringLiteral("Сбербанк"));
        QCOMPARE(selectValue(db, QStringLiteral("SELECT BODY FROM NOTIFY_TEMPLATE WHERE EVENT = 2 "
                                                "AND CHANNEL = 1 AND ACTIVE = 1"))
                     .toString(),
                 QStringLiteral("Готов {Номер}"));
        // The whole table is counted: six rows are expected, although a single template was filled
        // in.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT COUNT(*) FROM NOTIFY_TEMPLATE")).toInt(),
                 6);
    }

    void accountingCancelRestores()
    {
        QString db;
        auto app = connected(QStringLiteral("uch_cancel"), &db);
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        // A copy and not a reference, so it keeps the values from before the dialog for the
        // comparison after it.
        const TMyUchetOptions before = MyUchetOptions;
        whenModal([&](QWidget *) {
            type(d.edBankname, QStringLiteral("Другой банк"));
            // Escape goes to the dialog itself and must have the same effect as the Cancel button,
            // which the second showing uses.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        app->main->acOptionsUchet->trigger();
        QVERIFY(!d.isVisible());
        QCOMPARE(uchInfo(db, "BANKNAME"), QString());
        // The typed value reached no table, and the list must not keep it either: a leftover
        // change would be sent along with the next save.
        QVERIFY(!DM->cdsUchInfo->hasPendingChanges());
        QCOMPARE(MyUchetOptions.BankName, before.BankName);
        // The next showing has the old bank name.
        whenModal([&](QWidget *) {
            // The edit is filled from the restored row, so the bank name typed before does not
            // come back.
            QCOMPARE(d.edBankname->text(), QString());
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    void dvDeltaRefusesNonDigitsAsTyped_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // Refused keys are dropped one by one and the rest of the typing goes on: "x" leaves the
        // edit empty, then "1" is accepted.
        QTest::newRow("letter first") << "x1"
                                      << "1";
        QTest::newRow("letter inside") << "1a2"
                                       << "12";
        QTest::newRow("comma") << "3,5"
                               << "35";
        // A minus is accepted in the first position only, so "-4" stays whole while "4-" loses its
        // sign.
        QTest::newRow("sign first") << "-4"
                                    << "-4";
        QTest::newRow("sign after a digit") << "4-"
                                            << "4";
    }
    void dvDeltaRefusesNonDigitsAsTyped()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        auto app = connected(QStringLiteral("uch_dvdelta"));
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        QString typed;
        QString pasted;
        whenModal([&](QWidget *) {
            d.PageControl1->setCurrentWidget(d.tshParam);
            d.edDVDelta->setFocus();
            d.edDVDelta->selectAll();
            QTest::keyClick(d.edDVDelta, Qt::Key_Delete);
            QTest::keyClicks(d.edDVDelta, keys);
            typed = d.edDVDelta->text();
            // A pasted text is refused whole when it is not a number.
            d.edDVDelta->selectAll();
            // For "x1" the typed result is "1". The paste of "x1" over it is refused as a whole,
            // so "1" remains and both results agree. For "-4" the paste is accepted and gives the
            // same text again.
            d.edDVDelta->insert(keys);
            pasted = d.edDVDelta->text();
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        // The texts are compared after the dialog has closed, so a failed comparison cannot leave
        // it open.
        QCOMPARE(typed, shown);
        QCOMPARE(pasted, shown);
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    void accountingRefusedRowKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("changed at another workstation meanwhile") << "other";
        QTest::newRow("required term left empty") << "empty";
    }
    void accountingRefusedRowKeepsTheDialog()
    {
        QFETCH(QString, why);
        QString db;
        auto app = connected(QStringLiteral("uch_refused_") + why, &db);
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        const TMyUchetOptions before = MyUchetOptions;
        // Must come after connected(): the module has read the row by then, so the save meets a
        // row that differs from the one it knows.
        if (why == QLatin1String("other"))
            execSql(db, {QStringLiteral("UPDATE UCHINFO SET RUKOVOD = 'Петров П.П.'")});
        bool stayed = false;
        QString typed;
        whenModal([&](QWidget *) {
            type(d.edBankname, QStringLiteral("Сбербанк"));
            // The bank name is changed in both cases, so there is a valid edit that must be kept
            // on screen but not stored.
            if (why == QLatin1String("empty")) {
                d.PageControl1->setCurrentWidget(d.tshParam);
                type(d.edDVDelta, QString());
            }
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            // Both values are taken before Cancel, which closes the dialog and discards what was
            // typed.
            stayed = d.isVisible();
            typed = d.edBankname->text();
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        // One error for the refused OK and none for the Cancel. The list is then cleared, as this
        // error was expected.
        QCOMPARE(m_rec.errors.size(), 1);
        m_rec.errors.clear();
        QVERIFY(stayed);
        QCOMPARE(typed, QStringLiteral("Сбербанк"));
        // The options in memory may change only after a successful save, so they still equal the
        // copy taken at the start.
        QCOMPARE(MyUchetOptions.BankName, before.BankName);
        QCOMPARE(MyUchetOptions.DVDelta, before.DVDelta);
        QCOMPARE(uchInfo(db, "BANKNAME"), QString());
        QCOMPARE(uchInfo(db, "DVDELTA"), QString::number(before.DVDelta));
        // The other workstation's change survives: the refused save has not written the old value
        // of RUKOVOD back over it.
        QCOMPARE(uchInfo(db, "RUKOVOD"),
                 why == QLatin1String("other") ? QStringLiteral("Петров П.П.") : QString());
        QVERIFY(!DM->cdsUchInfo->hasPendingChanges());
    }

    void accountingRefusesWrongRequisites()
    {
        QString db;
        auto app = connected(QStringLiteral("uch_inn"), &db);
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        bool stayed = false;
        QWidget *focused = nullptr;
        whenModal([&](QWidget *) {
            // By the usual check digit rule this number is wrong: the weighted sum of its first
            // nine digits is 214, the remainder by 11 is 5, and the last digit is 7. The number
            // 7707083893 in the test above passes: its sum is 267 and the remainder is 3.
            type(d.edINN, QStringLiteral("7451234567"));
            // Another page is in front when OK is clicked, so the dialog has to turn back to the
            // page of the wrong field before it can set the focus there.
            d.PageControl1->setCurrentWidget(d.tshParam);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            stayed = d.isVisible();
            // The focus is read before Cancel, because closing the dialog moves it elsewhere.
            focused = QApplication::focusWidget();
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        QVERIFY(stayed);
        // The message names the field, and the operator is put into it.
        QCOMPARE(m_rec.texts().size(), 1);
        QVERIFY2(m_rec.texts()[0].startsWith(QStringLiteral("ИНН 7451234567")),
                 qPrintable(m_rec.texts()[0]));
        QCOMPARE(focused, d.edINN);
        QCOMPARE(uchInfo(db, "INN"), QString());
        // A wrong number is reported as a plain message and never gets as far as an error from the
        // save.
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    void administratorRenamesTheOrganisation_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("administrator mends a typo") << 2 << "Мастерская «Каблучок»"
                                                    << "Мастерская «Каблучок»"
                                                    << "";
        // The blank name is refused with a message, the dialog stays open, and the stored name is
        // unchanged.
        QTest::newRow("administrator leaves it blank: refused") << 2 << ""
                                                                << "Мастерская"
                                                                << "Введите название организации.";
        QTest::newRow("operator may not open the settings") << 1 << ""
                                                            << "Мастерская"
                                                            << "";
    }
    void administratorRenamesTheOrganisation()
    {
        QFETCH(int, role);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QString db;
        // The counter outlives a single call, so each data row gets its own files: rename1,
        // rename2 and rename3.
        static int run = 0;
        auto app = connected(QStringLiteral("rename%1").arg(++run), &db);
        // connected() has set the administrator's role, so the role of the row is put in place
        // afterwards and the actions are updated to match.
        GL.RoleId = role;
        app->main->UpdateActionsWorkingWithDB();
        if (role != 2) {
            // Another operator does not open the accounting settings at all.
            QVERIFY(!app->main->acOptionsUchet->isEnabled());
            QCOMPARE(uchInfo(db, "NAMEORG"), stored);
            // Leaves before whenModal() is called, since no dialog will open that could use the
            // handler.
            return;
        }
        TfrmOptionsUchet &d = app->app->window<TfrmOptionsUchet>();
        bool readOnly = false;
        whenModal([&](QWidget *) {
            readOnly = d.edNameOrg->isReadOnly();
            if (!readOnly)
                type(d.edNameOrg, typed);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            // After a successful OK the dialog is already closed. When the blank name was refused
            // it is still open and must be cancelled, or trigger() would not return.
            if (d.isVisible())
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        app->main->acOptionsUchet->trigger();
        QVERIFY(!readOnly);
        QCOMPARE(uchInfo(db, "NAMEORG"), stored);
        // The session's copy of the name has to match the stored one in both outcomes, changed or
        // refused.
        QCOMPARE(GL.NameOrg, stored);
        // For an accepted name the joined text is empty, so this also checks that nothing was
        // said.
        QCOMPARE(m_rec.texts().join('\n'), message);
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    // ---- the organisation's name ------------------------------------------------------

    void createdWithOrWithoutTheName()
    {
        const QString with = m_db.dirPath(QStringLiteral("named.fdb"));
        const QString without = m_db.dirPath(QStringLiteral("unnamed.fdb"));
        // Both files are made by the code under test and not copied from the template, so an
        // earlier file of the same name is removed first.
        QFile::remove(with);
        QFile::remove(without);
        // The list imitates a full command line, with the program's name first. The result is an
        // exit code, 0 for success.
        QCOMPARE(RunCreateDatabaseCommand({QStringLiteral("Corvimend"),
                                           QStringLiteral("--create-database"), with,
                                           QStringLiteral("--organisation"),
                                           QStringLiteral("  Мастерская «Каблучок» ")}),
                 0);
        QCOMPARE(uchInfo(with, "NAMEORG"), QStringLiteral("Мастерская «Каблучок»"));
        // Without a name the database is still created, and NAMEORG is left empty. That is the
        // state in which the administrator is asked later.
        CreateDatabase(without, false, QString());
        QCOMPARE(uchInfo(without, "NAMEORG"), QString());
        // A name too long for the column is refused before anything is made.
        const QString tooLong = m_db.dirPath(QStringLiteral("long.fdb"));
        QVERIFY_THROWS_EXCEPTION(corv::AppError,
                                 CreateDatabase(tooLong, false, QString(), QString(101, 'x')));
        QVERIFY(!QFile::exists(tooLong));
        // The option is given without its value. The command reports this through exit code 1, not
        // through an exception as CreateDatabase() does.
        QCOMPARE(RunCreateDatabaseCommand({QStringLiteral("Corvimend"),
                                           QStringLiteral("--create-database"), tooLong,
                                           QStringLiteral("--organisation")}),
                 1);
    }

    void administratorGivesTheNameOnce_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("typed"); // "": cancelled
        QTest::addColumn<QString>("result");
        QTest::newRow("administrator types it") << 2 << "" << true << "ООО «Ремонт»"
                                                << "ООО «Ремонт»";
        // Cancelling leaves the column empty, and since the question depends on the stored name,
        // it will be put again.
        QTest::newRow("administrator cancels: asked next time") << 2 << "" << true << ""
                                                                << "";
        // Only the role differs from the first row: the name is missing here too, but an operator
        // who is not an administrator does not see the dialog.
        QTest::newRow("operator is not asked") << 1 << "" << false << ""
                                               << "";
        QTest::newRow("named database: nobody is asked") << 2 << "Мастерская" << false << ""
                                                         << "Мастерская";
    }
    void administratorGivesTheNameOnce()
    {
        QFETCH(int, role);
        QFETCH(QString, stored);
        QFETCH(bool, asked);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QString db;
        static int run = 0;
        auto app = connected(QStringLiteral("org%1").arg(++run), &db);
        execSql(db, {QStringLiteral("UPDATE UCHINFO SET NAMEORG = '%1'").arg(stored)});
        // The list still holds the row read during the start-up. Reopening it makes the name set
        // just above visible to the question.
        DM->cdsUchInfo->close();
        DM->cdsUchInfo->open();
        GL.RoleId = role;
        bool shown = false;
        bool refusedBlank = false;
        whenModal([&](QWidget *w) {
            // In rows where nobody is asked this handler does not run, and shown stays false as
            // expected.
            shown = w == frmOrgName;
            // A blank name is refused with a message; the dialog stays.
            QTest::mouseClick(frmOrgName->btnOk, Qt::LeftButton);
            // Both conditions count: the dialog has to stay open and the message has to appear. OK
            // is clicked on the blank edit first in each row that asks, including the one that
            // then cancels.
            refusedBlank = frmOrgName->isVisible() &&
                           m_rec.texts().contains(QStringLiteral("Введите название организации."));
            if (typed.isEmpty()) {
                QTest::mouseClick(frmOrgName->btnCancel, Qt::LeftButton);
                return;
            }
            type(frmOrgName->edNameOrg, typed);
            QTest::mouseClick(frmOrgName->btnOk, Qt::LeftButton);
        });
        AskOrganisationNameIfMissing();
        QCOMPARE(shown, asked);
        // Checked only where the dialog appeared, because otherwise the flag was never set.
        if (asked)
            QVERIFY(refusedBlank);
        QCOMPARE(uchInfo(db, "NAMEORG"), result);
        if (!typed.isEmpty()) {
            // The new name must reach each place that keeps a copy: the session, the accounting
            // options and the edit of the settings dialog. All of them are checked without a
            // restart.
            QCOMPARE(GL.NameOrg, result);
            QCOMPARE(MyUchetOptions.NameOrg, result);
            QCOMPARE(app->app->window<TfrmOptionsUchet>().edNameOrg->text(), result);
        }
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }
};

CORV_TEST_MAIN(TestOptions)

#include "session/Global.h"
#include "session/Rights.h"
#include "tst_options.moc"
