/*
 * Drives the audit log report through the real main window, on a copy of a demo database.
 * initTestCase makes three changes there, two over the program's own connection and one over a
 * second connection, and the filter and period tests then only read what was logged. They go
 * through runReport, which triggers the menu action, sets up the dialog and gathers the page texts
 * in a preview hook. The role sits in the global GL, so each test sets the one it needs and
 * refreshes the actions before it uses them.
 */
#include "audit/AuditLog.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "report/ReportPages.h"
#include "reports/ReportObjects.h"
#include "reports/RpAuditLog.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

/** "Журнал изменений" under "Отчеты": an administrator's report of the audit log. */
class TestRpAuditLog : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    TemplateDatabase m_demo;
    QTemporaryDir m_dir;
    // Declared after m_dir, so it would be destroyed before the folder that holds its settings
    // file.
    std::unique_ptr<AppHarness> m_run;

    /** Page texts of the report the dialog shows with its controls set by `setup`. */
    QString runReport(const std::function<void(TfrmRpAuditLog &)> &setup)
    {
        QString text;
        bool shown = false;
        // The hook writes to locals of this call through references, so it is removed again before
        // runReport returns.
        TReportObjects::PreviewHook = [&](const corv::report::PreparedReport &r) {
            shown = true;
            // A failed check returns from this lambda only. The flag is already set by then, so
            // runReport would return an empty text and not the "not shown" mark.
            QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(u'\n')));
            for (const auto &page : r.pages)
                for (const corv::report::Primitive &item : page.items)
                    if (const auto *t = std::get_if<corv::report::TextItem>(&item))
                        text += t->text + u'\n';
        };
        // Armed before the trigger, because the dialog is filled in, confirmed and closed while
        // trigger() is still running.
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal, static_cast<QWidget *>(frmRpAuditLog));
            setup(*frmRpAuditLog);
            frmRpAuditLog->btnOk->click();
            // Closes the dialog whatever the OK button did, so that trigger() can return.
            frmRpAuditLog->reject();
        });
        m_run->main->acRepAuditLog->trigger();
        TReportObjects::PreviewHook = nullptr;
        // Tells a report that never came up from one with no text; the mark then appears in the
        // failure message of the caller.
        if (!shown)
            return QStringLiteral("<not shown>");
        return text;
    }

private slots:
    void initTestCase()
    {
        // Set before the windows are made, since a QLocale built without arguments takes the
        // default of that moment.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_demo.create(true));
        m_rec.install();
        const QString db = m_demo.copy(QStringLiteral("log.fdb"));
        // The settings file has to be complete before AppHarness is built from it: it names the
        // database that the program opens.
        const QString ini = m_dir.filePath(QStringLiteral("log.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                    .arg(db)
                    .toLocal8Bit());
        f.close();
        m_run = std::make_unique<AppHarness>(ini);
        m_run->main->show();
        // The connection is not there as soon as show() returns, so the event loop runs until
        // GL.Connected is set or the wait times out.
        QVERIFY(QTest::qWaitFor([] { return GL.Connected; }));

        // The day's changes: two operators in the program, one other client.
        corv::db::Connection &db1 = DM->xConnection;
        // The name given here is what the filter row "Администратор" finds. The second connection
        // below gives no name, and its change is reported as "другая программа (SYSDBA)".
        audit::NameOperator(db1, 1, QStringLiteral("Администратор"));
        // Logged as "Отклонение: нет → скидка; Скидка: 0 % → 5 %": the code 1 has to come out as a
        // word and the 5 as a percentage.
        db1.execute(QStringLiteral("UPDATE DOCU SET OTKLTYPE = 1, OTKLPROC = 5 "
                                   "WHERE ID = (SELECT MIN(ID) FROM DOCU)"));
        // The flag 'F' has to read as "да → нет" in the report, so the row must hold the opposite
        // value before this update.
        db1.execute(QStringLiteral("UPDATE PRIEMSCHIK SET ZAK_DELETE = 'F' WHERE ID = 1"));
        corv::db::Connection other;
        other.open(localParams(db));
        other.execute(QStringLiteral("UPDATE DOCS SET COMMENT = 'сверка' "
                                     "WHERE ID = (SELECT MIN(ID) FROM DOCS)"));
        other.close();
    }

    // Runs before each data row too, so a box left by one row cannot count against the next.
    void init() { m_rec.clear(); }

    // The refusal box of onlyAnAdministratorSeesIt is in texts() and still must not be in errors,
    // or that test would fail here.
    void cleanup() { QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join(u'\n'))); }

    // Ends the program while the folder with its settings still exists; m_dir deletes it only when
    // the test object is destroyed.
    void cleanupTestCase() { m_run.reset(); }

    /** The menu item is there for an administrator only, and so is the report. */
    void onlyAnAdministratorSeesIt()
    {
        // Changing the role does nothing to the menu by itself; the actions follow it when
        // UpdateActionsWorkingWithDB runs.
        GL.RoleId = 1;
        m_run->main->UpdateActionsWorkingWithDB();
        QVERIFY(!m_run->main->acRepAuditLog->isVisible());
        QVERIFY(!m_run->main->acRepAuditLog->isEnabled());
        // A dialog left open when the right is gone prints nothing.
        frmRpAuditLog->show();
        // The button is clicked directly, past the disabled menu action, so the dialog has to
        // check the role for itself.
        frmRpAuditLog->btnOk->click();
        QCOMPARE(m_rec.texts(), QStringList{"Журнал изменений доступен только администратору."});
        frmRpAuditLog->hide();

        GL.RoleId = 2;
        m_run->main->UpdateActionsWorkingWithDB();
        QVERIFY(m_run->main->acRepAuditLog->isVisible());
        QVERIFY(m_run->main->acRepAuditLog->isEnabled());
    }

    /** The filters choose the records; each is described as the history describes it. */
    void filters_data()
    {
        QTest::addColumn<QString>("who");
        // An index into cbKind: in these rows 0 takes every kind of record, 1 the orders and 4 the
        // operators.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString discount = QStringLiteral("Отклонение: нет → скидка; Скидка: 0 % → 5 %");
        const QString right = QStringLiteral("Удаление квитанций: да → нет");
        // Starts at the arrow, so the check does not depend on the comment the document had
        // before.
        const QString comment = QStringLiteral(" → сверка");
        QTest::newRow("everything")
            << "Все" << 0 << QStringList{discount, right, comment} << QStringList{};
        QTest::newRow("orders") << "Все" << 1 << QStringList{discount}
                                << QStringList{right, comment};
        QTest::newRow("operators")
            << "Все" << 4 << QStringList{right} << QStringList{discount, comment};
        QTest::newRow("other clients")
            << "Другие программы" << 0 << QStringList{comment, "другая программа (SYSDBA)"}
            << QStringList{discount, right};
        QTest::newRow("the administrator")
            << "Администратор" << 0 << QStringList{discount, right} << QStringList{comment};
    }
    void filters()
    {
        QFETCH(QString, who);
        QFETCH(int, kind);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        GL.RoleId = 2;
        m_run->main->UpdateActionsWorkingWithDB();
        const QString text = runReport([&](TfrmRpAuditLog &dlg) {
            // A period from today to today has to take in the changes made in the course of that
            // day, so the end date counts as a whole day.
            dlg.dtpDate1->setDate(QDate::currentDate());
            dlg.dtpDate2->setDate(QDate::currentDate());
            dlg.cbOperator->setCurrentIndex(dlg.cbOperator->findText(who));
            dlg.cbKind->setCurrentIndex(kind);
        });
        // Needed beside the lists below: a row whose expected texts are all absent ones would also
        // pass on a report that never appeared.
        QVERIFY2(text.contains(QStringLiteral("Журнал изменений")), qPrintable(text));
        for (const QString &p : present)
            QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral("\n---\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral("\n---\n") + text));
    }

    /** Yesterday's report holds none of today's changes. */
    void periodLimitsTheRecords()
    {
        GL.RoleId = 2;
        m_run->main->UpdateActionsWorkingWithDB();
        const QString text = runReport([](TfrmRpAuditLog &dlg) {
            dlg.dtpDate1->setDate(QDate::currentDate().addDays(-1));
            dlg.dtpDate2->setDate(QDate::currentDate().addDays(-1));
        });
        // Proves that the report was shown; without it the check for the missing record would pass
        // on "<not shown>" as well.
        QVERIFY2(text.contains(QStringLiteral("Журнал изменений")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("сверка")), qPrintable(text));
    }
};

CORV_TEST_MAIN(TestRpAuditLog)

#include "tst_rpauditlog.moc"
