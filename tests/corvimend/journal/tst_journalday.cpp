/*
 * Drives the journal and the order editor of a running program through payments, status changes,
 * waiting lists and printing, then compares the windows with the database. Each test copies the
 * template database, may prepare the copy with SQL, and passes it to start(), which brings up the
 * program with operator 1 and the right to view and edit orders. Callbacks for modal dialogs are
 * set up before the action that opens them, because the dialog appears during that call. Message
 * boxes are answered by a shared recorder with Yes; a test that switches it to No has to switch it
 * back for the tests after it. The report hooks are shared in the same way and are reset once the
 * printing is done.
 */
#include "common/RoutsFormat.h"
#include "core/Settings.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "journal/OrderSearch.h"
#include "orders/DocuPayment.h"
#include "orders/DocuStatus.h"
#include "orders/OrderDay.h"
#include "report/ReportPages.h"
#include "reports/ReportObjects.h"
#include "settings/Options.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace MB = corv::ui::MB;
using corv::Decimal;
using namespace orderday;

namespace {

struct Run : AppHarness
{
    using AppHarness::AppHarness;
};

// Finds the column by its visible title, so the tests do not depend on the column order. An
// unknown title gives a marker text instead of an empty one, and the failed comparison then names
// the column.
QString cell(const QTableView *grid, int row, const QString &title)
{
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            return m->index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(title);
}

} // namespace

/** The day of an order driven from the journal: payment, status, waiting lists, rights. */
class TestJournalDay : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec{MB::ResultYes};

    // Created once; each test works on its own named copy, so orders paid or moved in one do not
    // affect the next.
    TemplateDatabase m_demo;
    QTemporaryDir m_dir;

    // Writes the settings, starts the program on the given database and sets operator and rights
    // by hand. The tests share one settings file, which is rewritten on each start, so a setting
    // such as direct printing does not carry over.
    std::unique_ptr<Run> start(const QString &db)
    {
        const QString ini = m_dir.filePath(QStringLiteral("day.ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the settings");
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                    .arg(db)
                    .toLocal8Bit());
        f.close();
        auto run = std::make_unique<Run>(ini);
        run->main->show();
        // A start that never connects gives only a warning here; the test goes on and fails at its
        // own checks.
        if (!QTest::qWaitFor([] { return GL.Connected; }))
            qWarning("the start-up sequence did not run");
        // The payment check relies on this number: it expects operator 1 in the stored row.
        GL.OperatorId = 1;
        GL.ZakView = GL.ZakEdit = true;
        run->main->UpdateActionsWorkingWithDB();
        return run;
    }

    /** Runs `act` on the next modal dialog, then triggers `action` from the event loop. */
    void withDialog(QAction *action, std::function<void(QDialog *)> act)
    {
        // The callback runs later, from the event loop, so it keeps its own copy of the function.
        whenModal([act](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            QVERIFY(dialog);
            act(dialog);
        });
        // Triggering a disabled action does nothing, so this reports the real cause instead of a
        // dialog that never came.
        QVERIFY(action->isEnabled());
        action->trigger();
    }

    // Uses the status value as the index in the combo box, so the dialog has to list the statuses
    // in the order of their values. It must also offer moves that are not allowed, since the tests
    // choose one to see it refused.
    void chooseStatus(TfrmMain &w, int status)
    {
        withDialog(w.acDocuStatus, [status](QDialog *d) {
            auto *dialog = qobject_cast<TfrmDocuStatus *>(d);
            QVERIFY(dialog);
            dialog->cbStatus->setCurrentIndex(status);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.create(true));
        m_rec.install();
    }

    void paymentAndStatusOfTheCurrentOrder()
    {
        const QString db = m_demo.copy(QStringLiteral("pay.fdb"));
        auto run = start(db);
        TfrmMain &w = *run->main;
        corv::data::CachedList &list = *w.cdsDocu;
        QVERIFY(list.recordCount() > 0);
        list.first();
        const int id = list.fieldByName(QStringLiteral("ID")).asInt();
        // Removing old payments and fixing the total gives a known debt of 1000 whatever the
        // template holds, and makes the payment stored later the only one of this order.
        for (const char *sql : {"DELETE FROM PAYMENT WHERE DOCU_ID = :ID",
                                "UPDATE DOCU SET TOTAL_WOTKL = 1000 WHERE ID = :ID"})
            DM->xConnection.execute(QString::fromLatin1(sql), {{QStringLiteral("ID"), id}});
        // The statements above went past the journal's cached list, so it has to be read again
        // before the grid is checked.
        w.acDocsReload->trigger();
        const int row = list.findRow(QStringLiteral("ID"), id);
        QCOMPARE(cell(w.DBG, row, QStringLiteral("Статус")), QStringLiteral("Принят"));

        // The debt is proposed; 300 of it by card.
        QString proposed;
        withDialog(w.acDocuPayment, [&proposed](QDialog *d) {
            auto *dialog = qobject_cast<TfrmDocuPayment *>(d);
            QVERIFY(dialog);
            // Read before the sum is overwritten, since the proposal is gone afterwards.
            proposed = dialog->edSumma->text();
            dialog->edSumma->setText(QStringLiteral("300"));
            dialog->cbKind->setCurrentText(CardKind);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        QCOMPARE(proposed, FormatMoney(Decimal::fromInt(1000)));
        // 1000 less the 300 just paid leaves 700. The row is looked up by ID again, because the
        // list may have been read anew after the payment.
        QCOMPARE(cell(w.DBG, list.findRow(QStringLiteral("ID"), id), QStringLiteral("Долг")),
                 FormatMoney(Decimal::fromInt(700)));
        // Exactly one row is expected: the card payment, taken by operator 1 in the current
        // period.
        QCOMPARE(DM->xConnection
                     .select(QStringLiteral("SELECT KIND, PRIEMSCHIK_ID, RPERIOD_ID FROM PAYMENT "
                                            "WHERE DOCU_ID = :ID"),
                             {{QStringLiteral("ID"), id}})
                     .rows,
                 (QList<QVariantList>{{CardKind, 1, GL.PeriodId}}));

        // A refund without its reason stays in the dialog; nothing is stored.
        m_rec.boxes.clear();
        withDialog(w.acDocuPayment, [](QDialog *d) {
            auto *dialog = qobject_cast<TfrmDocuPayment *>(d);
            dialog->edSumma->setText(QStringLiteral("50"));
            dialog->chkRefund->setChecked(true);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
            // Checked inside the callback, while the dialog is still open: the refused refund must
            // leave it on the screen with its input.
            QVERIFY(dialog->isVisible());
        });
        QCOMPARE(m_rec.texts(), QStringList{QStringLiteral("Для возврата укажите причину.")});
        // Read from the database rather than the grid, so a refund stored by mistake would show
        // even if the journal had not been refreshed.
        QCOMPARE(ReadOrder(DM->xConnection, id).debt, Decimal::fromInt(700));

        // Forward one step at a time; a skip is refused; "Выдан" with a debt asks first.
        chooseStatus(w, InWork);
        QCOMPARE(cell(w.DBG, list.findRow(QStringLiteral("ID"), id), QStringLiteral("Статус")),
                 QStringLiteral("В работе"));
        m_rec.boxes.clear();
        // Goes from "in work" straight to "issued" and so leaves out "ready". The refusal must be
        // the one message shown.
        chooseStatus(w, Issued);
        QCOMPARE(m_rec.texts(), QStringList{RefusedMoveText(InWork, Issued)});
        chooseStatus(w, Ready);
        // With No as the answer the question appears but the order stays ready. The same move with
        // Yes then goes through, which shows that the debt leads to a question and not to a ban.
        m_rec.answer = MB::ResultNo;
        m_rec.boxes.clear();
        chooseStatus(w, Issued);
        QCOMPARE(m_rec.texts(), QStringList{DebtQuestion(Decimal::fromInt(700))});
        QCOMPARE(ReadOrder(DM->xConnection, id).status, int(Ready));
        m_rec.answer = MB::ResultYes;
        chooseStatus(w, Issued);
        QCOMPARE(ReadOrder(DM->xConnection, id).status, int(Issued));
        // Back asks as well.
        m_rec.boxes.clear();
        // The recorder still answers Yes, so the backward move is asked about and then carried
        // out.
        chooseStatus(w, Ready);
        QCOMPARE(m_rec.texts(), QStringList{BackQuestion(Issued, Ready)});
        QCOMPARE(ReadOrder(DM->xConnection, id).status, int(Ready));
        // The refusals and questions above are ordinary messages; none of them may be recorded as
        // an error.
        QCOMPARE(m_rec.errors, QStringList());

        // Without the right to edit orders neither action is offered.
        GL.ZakEdit = false;
        // The flag is changed while the program runs, so the actions have to be refreshed before
        // they are checked.
        w.UpdateActionsWorkingWithDB();
        QVERIFY(!w.acDocuPayment->isEnabled());
        QVERIFY(!w.acDocuStatus->isEnabled());
        w.close();
    }

    /** Last month's order opens read-only in the editor, and is paid and moved all the same. */
    void collectingAClosedPeriodsOrderInTheEditor()
    {
        const QString db = m_demo.copy(QStringLiteral("collect.fdb"));
        // Runs before the program starts, so the program finds the lowest-numbered order already
        // in the closed period 0.
        execSql(db, {QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, "
                                    "DOCS_CNT, SUM_OST) VALUES (0, '2020-01-01', '2020-01-31', "
                                    "'*', 0, 0, 0)"),
                     QStringLiteral("UPDATE DOCU SET RPERIOD_ID = 0 "
                                    "WHERE ID = (SELECT MIN(ID) FROM DOCU)"),
                     QStringLiteral("UPDATE RPERIOD SET ACT = '#' WHERE ID = 0")});
        const int id = selectValue(db, QStringLiteral("SELECT MIN(ID) FROM DOCU")).toInt();
        auto run = start(db);
        TfrmMain &w = *run->main;
        // The "all" list shows the current period only, so the order of period 0 would not be
        // found there. The "not ready" list covers the orders of every period.
        w.cbShow->setCurrentIndex(int(WaitList::NotReady));
        QVERIFY(w.cdsDocu->locate(QStringLiteral("ID"), id));
        // The template's order may already have payments, so later sums are compared with this
        // starting value.
        const Decimal before = ReadOrder(DM->xConnection, id).received;
        TfrmDocu &d = *run->docu;
        d.Open(false);
        // Shown without blocking, so the test can go on clicking the editor's buttons.
        d.show();
        QVERIFY(!d.MayChange());
        QCOMPARE(d.lbStatus->text(), QStringLiteral("Статус: Принят"));
        QVERIFY(d.btnPayment->isEnabled());

        // The editor is already open, so the dialog is picked out by its object name, and the cast
        // relies on that name.
        whenModal(QStringLiteral("frmDocuPayment"), [](QWidget *w) {
            auto *dialog = static_cast<TfrmDocuPayment *>(w);
            dialog->edSumma->setText(QStringLiteral("100"));
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(d.btnPayment, Qt::LeftButton);
        QCOMPARE(ReadOrder(DM->xConnection, id).received, before + Decimal::fromInt(100));
        // The database was checked first; this makes sure the open editor has taken over the new
        // sum as well.
        QCOMPARE(d.cdsDocu->fieldByName(QStringLiteral("RECEIVED")).value().value<Decimal>(),
                 before + Decimal::fromInt(100));
        // The payment belongs to the current period, not to the closed one the order is in. The
        // condition on the sum leaves out payments the order had before.
        QCOMPARE(DM->xConnection
                     .select(QStringLiteral("SELECT RPERIOD_ID FROM PAYMENT WHERE DOCU_ID = :ID "
                                            "AND SUMMA = 100"),
                             {{QStringLiteral("ID"), id}})
                     .rows,
                 (QList<QVariantList>{{GL.PeriodId}}));
        // Taking a payment must not unlock the order for editing.
        QVERIFY(!d.MayChange());

        // Moved on, the order leaves the list "Не готовы": the editor closes instead of opening
        // the next order of the list.
        whenModal(QStringLiteral("frmDocuStatus"), [](QWidget *w) {
            auto *dialog = static_cast<TfrmDocuStatus *>(w);
            dialog->cbStatus->setCurrentIndex(InWork);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(d.btnStatus, Qt::LeftButton);
        QVERIFY(d.isVisible()); // "В работе" is still not ready
        // The journal was refreshed by the move, so the editor must still hold the same order and
        // not a neighbour in the list.
        QCOMPARE(d.DocId, id);
        QCOMPARE(d.lbStatus->text(), QStringLiteral("Статус: В работе"));
        whenModal(QStringLiteral("frmDocuStatus"), [](QWidget *w) {
            auto *dialog = static_cast<TfrmDocuStatus *>(w);
            dialog->cbStatus->setCurrentIndex(Ready);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        // Ready is status 2 and the list holds orders below 2, so this move takes the order out of
        // it.
        QTest::mouseClick(d.btnStatus, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(ReadOrder(DM->xConnection, id).status, int(Ready));
        QCOMPARE(m_rec.errors, QStringList());
        w.close();
    }

    /** One 58 × 40 mm tag per item line, its barcode the digits the journal's search opens. */
    void tagsOfTheItems()
    {
        const QDir reports(QCoreApplication::applicationDirPath() + QStringLiteral("/Reports"));
        QDir().mkpath(reports.path());
        const QString tag = reports.filePath(QStringLiteral("Rep_Birka.frf"));
        // Copying does not overwrite an existing file, so a form left by an earlier run has to go
        // first or the copy fails.
        QFile::remove(tag);
        QVERIFY(QFile::copy(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                                QStringLiteral("/Reports/Rep_Birka.frf"),
                            tag));
        const QString db = m_demo.copy(QStringLiteral("tags.fdb"));
        auto run = start(db);
        TfrmDocu &d = *run->docu;
        QVERIFY(run->main->cdsDocu->locate(QStringLiteral("ID"), 2));
        d.Open(false);
        d.show();
        const int items = d.cdsPMoves->recordCount();
        // With a single item, one tag per item could not be told from one tag per order.
        QVERIFY(items >= 2);
        QVERIFY(d.pmPrint->actions().contains(d.acPrintTags));

        corv::report::PreparedReport shown;
        // Hands the finished report to the test, so the pages can be examined as data.
        TReportObjects::PreviewHook = [&shown](const corv::report::PreparedReport &r) {
            shown = r;
        };
        d.acPrintTags->trigger();
        // The hook refers to a local variable and outlives the call, so it is reset at once.
        TReportObjects::PreviewHook = {};
        QCOMPARE(shown.warnings, QStringList());
        QCOMPARE(int(shown.pages.size()), items);
        const QString number = d.cdsDocu->fieldByName(QStringLiteral("NUMBER")).value().toString();
        // Pads the number with zeros on the left to six digits: 17 becomes 000017. A longer number
        // is left as it is.
        const QString digits = number.rightJustified(6, u'0');
        for (const corv::report::Page &page : shown.pages) {
            QCOMPARE(page.size, QSizeF(58, 40));
            QStringList texts;
            int bars = 0;
            // Texts are collected for the checks below. Filled rectangles are counted as the bars
            // of the barcode; those without a fill, such as frames, do not count.
            for (const corv::report::Primitive &p : page.items) {
                if (auto *t = std::get_if<corv::report::TextItem>(&p))
                    texts << t->text;
                else if (auto *r = std::get_if<corv::report::RectItem>(&p))
                    bars += r->fill.isValid() ? 1 : 0;
            }
            const QString all = texts.join(u'\n');
            QVERIFY2(all.contains(QStringLiteral("№ АА ") + digits), qPrintable(all));
            // The tag bears the surname but must not show the first name.
            QVERIFY2(all.contains(QStringLiteral("Кузнецова")), qPrintable(all));
            QVERIFY2(!all.contains(QStringLiteral("Ольга")), qPrintable(all));
            // More than ten filled rectangles means a drawn barcode and not just a line or two.
            QVERIFY(bars > 10);
        }
        // The digits a scanner reads off the tag find this order.
        QVERIFY(IsReceiptBarcode(digits));
        // Sends the printed digits through the same parsing and search as typed input; they must
        // find this one order and no other.
        const QList<OrderFound> found = FindOrders(DM->xConnection, ParseOrderQuery(digits));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id, 2);
        // A question asked on closing the editor is answered with No; Yes is put back straight
        // after for the following tests.
        m_rec.answer = MB::ResultNo;
        d.reject();
        m_rec.answer = MB::ResultYes;
        QCOMPARE(m_rec.errors, QStringList());
        run->main->close();
    }

    /** With the setting on, a receipt goes to the default printer and no preview opens. */
    void receiptStraightToThePrinter()
    {
        const QDir reports(QCoreApplication::applicationDirPath() + QStringLiteral("/Reports"));
        QDir().mkpath(reports.path());
        const QString kvit = reports.filePath(QStringLiteral("Rep_Kvit_obuv.frf"));
        QFile::remove(kvit);
        QVERIFY(QFile::copy(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                                QStringLiteral("/Reports/Rep_Kvit_obuv.frf"),
                            kvit));
        auto run = start(m_demo.copy(QStringLiteral("direct.fdb")));
        const QString ini = run->main->iniPath();
        // Direct printing is off in freshly written settings, so the change below is really made
        // by the dialog.
        QVERIFY(!corv::readDirectPrint(ini));
        {
            // The setting as the program settings dialog stores it.
            TfrmOptions options(ini);
            // The dialog is never shown: it reads the settings when created, and its OK handler is
            // called directly to store them.
            QVERIFY(!options.chkDirectPrint->isChecked());
            options.chkDirectPrint->setChecked(true);
            options.btnOkClick();
        }
        QVERIFY(corv::readDirectPrint(ini));

        TfrmDocu &d = *run->docu;
        QVERIFY(run->main->cdsDocu->locate(QStringLiteral("ID"), 2));
        d.Open(false);
        d.show();
        // The first counter adds up pages and the second counts calls, hence "at least one" for
        // printing and exactly one for the preview.
        int printed = 0, previewed = 0;
        TReportObjects::PrintHook = [&printed](const corv::report::PreparedReport &r) {
            printed += int(r.pages.size());
        };
        TReportObjects::PreviewHook = [&previewed](const corv::report::PreparedReport &) {
            ++previewed;
        };
        d.acPrintKvit->trigger();
        // Switched off while the editor stays open, so the setting has to be read at each
        // printing. The second receipt then accounts for the single preview, which proves that the
        // first opened none.
        corv::writeDirectPrint(ini, false);
        d.acPrintKvit->trigger();
        // Both hooks refer to local counters and must not remain set after the test.
        TReportObjects::PrintHook = {};
        TReportObjects::PreviewHook = {};
        QVERIFY(printed >= 1);
        QCOMPARE(previewed, 1);
        m_rec.answer = MB::ResultNo;
        d.reject();
        m_rec.answer = MB::ResultYes;
        QCOMPARE(m_rec.errors, QStringList());
        run->main->close();
    }

    void waitingListsOfEveryPeriod()
    {
        // The script puts one order into a closed period 0, then gives the lowest-numbered order
        // of each period the status 2, ready. Grouping by period yields one such order per period.
        const QString db = m_demo.copy(QStringLiteral("lists.fdb"));
        // One order ready in each of two periods, the earlier one closed.
        execSql(db, {QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, "
                                    "DOCS_CNT, SUM_OST) VALUES (0, '2020-01-01', '2020-01-31', "
                                    "'*', 0, 0, 0)"),
                     QStringLiteral("UPDATE DOCU SET RPERIOD_ID = 0 "
                                    "WHERE ID = (SELECT MIN(ID) FROM DOCU)"),
                     QStringLiteral("UPDATE RPERIOD SET ACT = '#' WHERE ID = 0"),
                     QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS) "
                                    "SELECT MIN(ID), 2 FROM DOCU GROUP BY RPERIOD_ID")});
        auto run = start(db);
        TfrmMain &w = *run->main;
        // Serves as the expected number of ready orders, one for each period. This holds as long
        // as the template has no ready orders of its own.
        const int periods =
            selectValue(db, QStringLiteral("SELECT COUNT(DISTINCT RPERIOD_ID) FROM DOCU")).toInt();
        QVERIFY(periods >= 2);
        // This compares the label with the program's own counting and wording; the next check
        // compares it with a number taken from the database directly.
        QCOMPARE(w.lblWaiting->text(), WaitCountsText(CountWaiting(DM->xConnection, w.Today())));
        QVERIFY(
            w.lblWaiting->text().startsWith(QStringLiteral("Готово к выдаче: %1 ·").arg(periods)));

        // The entries of the box are chosen by the value of the list type, so both must keep the
        // same order.
        w.cbShow->setCurrentIndex(int(WaitList::ReadyNotIssued));
        QCOMPARE(w.cdsDocu->recordCount(), periods);
        for (int r = 0; r < periods; ++r)
            QCOMPARE(cell(w.DBG, r, QStringLiteral("Статус")), QStringLiteral("Готов"));

        w.cbShow->setCurrentIndex(int(WaitList::NotReady));
        // Counts over every period, because the waiting lists are not tied to the current one.
        const int notReady =
            selectValue(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE STATUS < 2")).toInt();
        QCOMPARE(w.cdsDocu->recordCount(), notReady);

        // Despite its name this choice is limited to the current period, so the expected count is
        // too.
        w.cbShow->setCurrentIndex(int(WaitList::All));
        const int ofPeriod = selectValue(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE "
                                                            "RPERIOD_ID = %1")
                                                 .arg(GL.PeriodId))
                                 .toInt();
        QCOMPARE(w.cdsDocu->recordCount(), ofPeriod);

        // Chosen from the stock tab: the journal turns to the orders and reads them once.
        w.tcDocs->setCurrentIndex(1);
        // Attached after the switch to the stock tab, so it counts just the readings caused by the
        // choice that follows. Going back to the orders tab and changing the list must together
        // make one reading, not two.
        QSignalSpy openings(w.cdsDocu, &corv::data::CachedList::opened);
        w.cbShow->setCurrentIndex(int(WaitList::ReadyNotIssued));
        QCOMPARE(w.tcDocs->currentIndex(), 0);
        QCOMPARE(openings.count(), 1);
        QCOMPARE(w.cdsDocu->recordCount(), periods);
        QCOMPARE(m_rec.errors, QStringList());
        w.close();
    }
};

// The application object has to exist before a window is made, so the window set-up and the test
// object come after it.
int main(int argc, char **argv)
{
    corv::ui::Application::handleTerminationSignals();
    corv::ui::Application app(argc, argv);
    testsupport::setUpWindowTests();
    TestJournalDay test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journalday.moc"
