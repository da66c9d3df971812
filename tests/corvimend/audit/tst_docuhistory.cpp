/*
 * Runs the application on a copy of a template database, changes one new order through its editor
 * and through direct orderday calls, then reads the text of the history dialog back from its
 * table. The start helper connects the program and fills in the session globals that a sign-in
 * would set, so it has to run before an order is touched. Records are made first and compared
 * last, in the order they were made, because the checks address table rows by position.
 */
#include "audit/AuditLog.h"
#include "audit/DocuHistory.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "orders/OrderDay.h"
#include "session/Global.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

/** The order editor's "История изменений" on the program's own connection. */
using corv::data::CachedList;

class TestDocuHistory : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    QTemporaryDir m_dir;
    MessageBoxRecorder m_rec;

    std::unique_ptr<AppHarness> start()
    {
        const QString db = m_demo.copy(QStringLiteral("history.fdb"));
        // The ini file points the program at the copied database, so the orders changed here are
        // stored in the copy and not in the template.
        const QString ini = m_dir.filePath(QStringLiteral("history.ini"));
        QFile f(ini);
        // qFatal ends the run here because QVERIFY expands to a plain return, which a function
        // returning a pointer cannot use.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(ini));
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                    .arg(db)
                    .toLocal8Bit());
        f.close();
        auto run = std::make_unique<AppHarness>(ini);
        run->main->show();
        TfrmMain *w = run->main;
        // The wait ends on a connection or on the main window being hidden; a timeout only warns,
        // and the set-up below continues.
        if (!QTest::qWaitFor([w] { return GL.Connected || !w->isVisible(); }))
            qWarning("the start-up sequence did not run");
        // As the sign-in leaves it.
        GL.OperatorId = 1;
        GL.OperatorName = QStringLiteral("Администратор");
        GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = true;
        audit::NameOperator(DM->xConnection, GL.OperatorId, GL.OperatorName);
        w->UpdateActionsWorkingWithDB();
        MyUchetOptions.AutoSklad = false;
        return run;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_demo.create(true));
        // Each message box is answered with OK and its text logged, so none waits for a user.
        m_rec.answers = [](const MessageBoxRecorder::Box &box) {
            qWarning("message box: %s", qPrintable(box.text));
            return int(corv::ui::MB::ResultOk);
        };
        m_rec.install();
    }

    /** A new order's history: its creation, a change of its discount, its status and its
     *  payment, by the operator. */
    void editorShowsTheOrdersRecords()
    {
        auto run = start();
        // The editor callback is replaced by an empty one before the order is appended, and the
        // test opens run->docu itself.
        run->main->SetDocuEditor([](bool) {});
        run->main->AppendNewDocu(1);
        // The id is kept to find the order again after the editor closes. The update below picks
        // the smallest ID, so it needs an older order in the template to differ from this one.
        const int id = run->main->cdsDocu->fieldByName(QStringLiteral("ID")).asInt();
        // Another order's change stays out of this one's history.
        DM->xConnection.execute(QStringLiteral(
            "UPDATE DOCU SET COMMENT = 'чужая' WHERE ID = (SELECT MIN(ID) FROM DOCU)"));
        run->docu->Open(true);
        run->docu->show();
        QVERIFY(QTest::qWaitForWindowExposed(run->docu));
        // The operator gives a discount and stores the order.
        CachedList *docu = run->main->cdsDocu;
        // Both fields change within one edit and post, which is why the history is expected to
        // show them as a single row joined by a semicolon.
        docu->edit();
        docu->fieldByName(QStringLiteral("OTKLTYPE")).setValue(1);
        docu->fieldByName(QStringLiteral("OTKLPROC")).setValue(5);
        docu->post();
        run->docu->btnOk->click();
        QTRY_VERIFY(!run->docu->isVisible());
        QVERIFY(docu->locate(QStringLiteral("ID"), id));
        // The day of the order, as its dialogs record it.
        orderday::RecordStatus(DM->xConnection, id, orderday::InWork, GL.OperatorId);
        orderday::Payment pay;
        pay.docuId = id;
        pay.summa = corv::Decimal::fromInt(450);
        pay.operatorId = GL.OperatorId;
        pay.periodId = GL.PeriodId;
        orderday::RecordPayment(DM->xConnection, pay);
        run->docu->Open(false);
        run->docu->show();
        QVERIFY(QTest::qWaitForWindowExposed(run->docu));

        QStringList rows;
        QString who;
        QString title;
        // The callback is set up before the button is clicked, since a modal dialog holds the
        // click until it closes. It fills the captured locals and presses btnClose, so they are
        // complete when the comparisons start.
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("frmDocuHistory"));
            auto *dlg = qobject_cast<TfrmDocuHistory *>(modal);
            title = dlg->lbDocu->text();
            for (int r = 0; r < dlg->DBGHistory->rowCount(); ++r) {
                rows << dlg->DBGHistory->item(r, 2)->text();
                who = dlg->DBGHistory->item(r, 1)->text();
                QVERIFY(!dlg->DBGHistory->item(r, 0)->text().isEmpty());
            }
            savePicture(dlg, QStringLiteral("TfrmDocuHistory.png"));
            dlg->btnClose->click();
        });
        run->docu->btnHistory->click();
        // Creation, discount and status give one row each, and the payment gives two: the received
        // sum going from 0,00 to 450,00 and the payment itself. The count also guards the indexes
        // 0 to 4 used below.
        QCOMPARE(rows.size(), 5);
        QVERIFY2(rows[0].startsWith(QStringLiteral("Квитанция ")) &&
                     rows[0].endsWith(QStringLiteral(" создана")),
                 qPrintable(rows[0]));
        QCOMPARE(rows[1], QStringLiteral("Отклонение: нет → скидка; Скидка: 0 % → 5 %"));
        QCOMPARE(rows[2], QStringLiteral("Статус: Принят → В работе"));
        // Only the start is compared, so the row may carry further changes after the sum.
        QVERIFY2(rows[3].startsWith(QStringLiteral("Получено: 0,00 → 450,00")),
                 qPrintable(rows[3]));
        QCOMPARE(rows[4], QStringLiteral("Оплата: 450,00 (Наличные)"));
        // The loop overwrites who on each pass, so this checks the operator of the last row.
        QCOMPARE(who, QStringLiteral("Администратор"));
        QVERIFY2(title.startsWith(QStringLiteral("Квитанция ")), qPrintable(title));
        run->docu->reject();
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join(u'\n')));
    }
};

CORV_TEST_MAIN(TestDocuHistory)

#include "tst_docuhistory.moc"
