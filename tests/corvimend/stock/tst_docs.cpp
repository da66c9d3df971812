/*
 * Drives the stock document editor through the journal of the main window on a real database, then
 * compares what the screen shows with what the tables hold. Each test begins with start(), which
 * copies the template database and builds new windows on the copy. The editor is modal, so editNew
 * and editExisting queue a callback first and only then open it; the callback makes the edits and
 * must also close the editor, because the opening call returns only after that. Message boxes go
 * to one shared recorder whose preset answer settles the closing question, and cleanup() fails a
 * test that leaves an error there.
 */
#include "StockTestDb.h"
#include "data/CachedList.h"
#include "report/ReportPages.h"
#include "report/ReportRender.h"
#include "reports/ReportObjects.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

namespace {

// Hidden columns are skipped, so the result is what the user can see, in model order. A column
// dragged elsewhere in the header would not change it.
QStringList headers(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            titles << m->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Finds the column by its title, hidden ones included, and takes the first match. An unknown title
// gives a marker text with that title in it, so a failed comparison says which column was absent.
QString cell(const QTableView *grid, int row, const QString &title)
{
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            return m->index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(title);
}

// Puts a line break after every text item, so a phrase can be found only if the template prints it
// within one item. Items that are not text are passed over.
QString pageText(const corv::report::PreparedReport &r)
{
    QString all;
    for (const auto &page : r.pages)
        for (const corv::report::Primitive &item : page.items)
            if (const auto *t = std::get_if<corv::report::TextItem>(&item))
                all += t->text + QLatin1Char('\n');
    return all;
}

} // namespace

/** The stock document editor opened from the journal on a real database. */
class TestDocs : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // One folder serves the whole class, so successive runs are given the same docs.ini path.
    QTemporaryDir m_dir;
    // A test that provokes an error on purpose has to clear the errors itself, otherwise cleanup()
    // reports it as a failure.
    MessageBoxRecorder m_reports;
    // Null until the first start(). Declared after the database and the folder, so it is destroyed
    // before them, while the files it uses still exist.
    std::unique_ptr<StockRun> m_run;

    /** A fresh database with the fixture and the journal on its stock tab. */
    StockRun &start()
    {
        // The old run has to go first: the copy below takes the same file name, docs.fdb, that the
        // old run was working on.
        m_run.reset();
        const QString path = m_db.copy(QStringLiteral("docs.fdb"));
        // The fixture is attached to the period with the highest ID. It goes into the file before
        // StockRun is built, so the windows find it there from the start.
        const int period =
            selectValue(path, "SELECT FIRST 1 ID FROM RPERIOD ORDER BY ID DESC").toInt();
        execSql(path, stockFixtureSql(period));
        m_run = std::make_unique<StockRun>(path, m_dir.filePath("docs.ini"));
        m_run->main->tcDocs->setCurrentIndex(1);
        return *m_run;
    }

    // Reads by file path and not through the datasets of the windows, so an edit that exists only
    // on screen does not pass for a saved one. Needs start() first, as m_run is null before it.
    QVariant db(const QString &sql) { return selectValue(m_run->path, sql); }

    /** Opens the receipt 900 from the journal and runs `act` in the editor. */
    void editExisting(const std::function<void(TfrmDocs &)> &act)
    {
        CachedList &docs = *m_run->main->cdsDocs;
        // The edit command works on the journal's current row, so the cursor is put on 900 first.
        // A failed QVERIFY leaves only this helper: the editor is not opened and the test goes on
        // without `act` having run.
        QVERIFY(docs.locate(QStringLiteral("ID"), 900));
        // Has to be queued before the command below, which blocks while the editor is open. `act`
        // is copied into the callback; the locals it refers to stay alive because the caller is
        // waiting inside that same command.
        whenModal("frmDocs", [act](QWidget *w) { act(*static_cast<TfrmDocs *>(w)); });
        m_run->main->acDocsEditExecute();
    }

    /** Creates a document of the kind through the journal and runs `act` in its editor. */
    void editNew(int kind, const std::function<void(TfrmDocs &)> &act)
    {
        // Same order as in editExisting. The document already has its id when the callback runs,
        // so `act` can read DocId and the test can look the row up afterwards.
        whenModal("frmDocs", [act](QWidget *w) { act(*static_cast<TfrmDocs *>(w)); });
        m_run->main->AppendNewDocs(kind);
    }

    /** Adds a line through the goods dialog: goods by name, quantity, sale price. */
    static void addLine(TfrmDocs &editor, const QString &name, const QString &kolvo,
                        const QString &cenaRealiz = {})
    {
        // The goods dialog is a second modal window on top of the editor, so its callback too is
        // queued before the trigger that opens it.
        whenModal("frmTovar", [=](QWidget *d) {
            auto *dialog = static_cast<TfrmTovar *>(d);
            typeText(dialog->cbTov->lineEdit(), name);
            // Taking the focus away from the goods box ends the editing of its text before the
            // quantity is typed.
            dialog->edKolvo->setFocus();
            typeText(dialog->edKolvo, kolvo);
            // Without a sale price the one offered by the dialog stays. With one, the offered
            // price is selected first so that typing replaces it instead of adding digits to it.
            if (!cenaRealiz.isEmpty()) {
                dialog->edCenaRealiz->setFocus();
                dialog->edCenaRealiz->selectAll();
                typeText(dialog->edCenaRealiz, cenaRealiz);
            }
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        editor.acMovesAppend->trigger();
    }

    // Replaces the whole text and leaves the field by Tab, so that editing is finished, as it
    // would be for a user, before the next step looks at the result.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

private slots:
    void initTestCase()
    {
        // Amounts print in the Russian form, whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create(false));
        m_reports.install();
        // Printing finds its templates beside the program.
        const QString reports = QCoreApplication::applicationDirPath() + "/Reports";
        QDir().mkpath(reports);
        // QFile::copy does not overwrite, so a template left by an earlier run is removed first;
        // the result of the removal is ignored because there may be nothing to remove. The source
        // path depends on CORVIMEND_SOURCE_DIR being set.
        for (const char *name : {"RepDoc.frf", "RepDoc_Realiz.frf"}) {
            QFile::remove(reports + '/' + name);
            QVERIFY(QFile::copy(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + "/Reports/" + name,
                                reports + '/' + name));
        }
    }
    void init() { m_reports.clear(); }
    void cleanup()
    {
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
        // The printing tests install hooks that hold references to their own locals, so a hook
        // must not stay on for the next test.
        TReportObjects::PreviewHook = nullptr;
    }
    void cleanupTestCase() { m_run.reset(); }

    void columnsPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("kindName");
        const QStringList plain{"Артикул", "Наименование", "Ед.изм.", "Кол-во", "Цена", "Сумма"};
        QTest::newRow("101") << 101 << "Приход на склад";
        QTest::newRow("102") << 102 << "Расход со склада";
        QTest::newRow("103") << 103 << "Реализация со склада";
        QTest::newRow("107") << 107 << "Оприходование излишков";
        QTest::newRow("108") << 108 << "Списание";
    }
    // A sale (103) shows the sale price and sale sum in place of the ordinary price and sum, and
    // has a second total field; the other kinds share one layout.
    void columnsPerKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, kindName);
        start();
        int id = 0;
        editNew(kind, [&](TfrmDocs &e) {
            id = e.DocId;
            QCOMPARE(e.windowTitle(), QStringLiteral("Новый документ"));
            const QStringList sale{"Артикул", "Наименование", "Ед.изм.",
                                   "Кол-во",  "Цена реализ.", "Сумма реализ."};
            const QStringList other{"Артикул", "Наименование", "Ед.изм.",
                                    "Кол-во",  "Цена",         "Сумма"};
            QCOMPARE(headers(e.DBGP), kind == 103 ? sale : other);
            QCOMPARE(e.edSummaRealiz->isVisible(), kind == 103);
            // The label is the kind's name, a space and a run of 144 dots, so the text has to
            // match in full and not just at the start.
            QCOMPARE(e.lbNameDoc->text(), kindName + ' ' + QString(144, '.'));
            QVERIFY(e.btnOk->isEnabled());
            QCOMPARE(e.edDocuTitle->text(), QString());
            QVERIFY(e.width() >= 626 && e.height() >= 460);
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        // Untouched and closed: no question, and the new document is gone.
        QVERIFY(m_reports.boxes.isEmpty());
        QVERIFY(id > 0);
        QCOMPARE(db(QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE ID=%1").arg(id)).toInt(), 0);
        // The form object survives closing: it is only hidden, and its line list is closed so that
        // the next document starts from its own lines.
        QVERIFY(!m_run->docs->isVisible());
        QVERIFY(!m_run->docs->cdsMoves->isOpen());
    }

    // Enters a sale with two lines, saves it, checks the totals on screen and in the tables, then
    // reopens it to see that the same values come back and that loading alone does not mark it as
    // changed.
    void saleSavedAndReopened()
    {
        start();
        int id = 0;
        editNew(103, [&](TfrmDocs &e) {
            id = e.DocId;
            // No sale price is given, so the line takes 40 from the goods, as the totals below
            // show. The second line overrides its price with 21.
            addLine(e, QStringLiteral("Набойка"), QStringLiteral("3"));
            addLine(e, QStringLiteral("Шнурки"), QStringLiteral("0,333"), QStringLiteral("21"));
            QCOMPARE(e.cdsMoves->recordCount(), 2);
            QVERIFY(e.windowTitle().endsWith(QStringLiteral(" *")));
            // 3 × 25 + 0.333 × 10.50 = 78.4965; 3 × 40 + 0.333 × 21 = 126.993
            QCOMPARE(e.edSumma->text(), QStringLiteral("78,50"));
            QCOMPARE(e.edSummaRealiz->text(), QStringLiteral("126,99"));
            // The second line alone: 0.333 × 21 = 6.993, shown with two decimals as 6,99.
            QCOMPARE(cell(e.DBGP, 1, "Сумма реализ."), QStringLiteral("6,99"));
            QTest::mouseClick(e.btnOk, Qt::LeftButton);
        });
        QVERIFY(!m_run->docs->isVisible());
        const QString where = QStringLiteral(" WHERE ID=%1").arg(id);
        // Decimal::toString writes a point, while the fields on screen follow the Russian locale
        // and show a comma.
        QCOMPARE(db("SELECT SUMMA FROM DOCS" + where).value<corv::Decimal>().toString(), "78.50");
        QCOMPARE(db("SELECT SUMMA_REALIZ FROM DOCS" + where).value<corv::Decimal>().toString(),
                 "126.99");
        // The stored lines have to add up to the stored header: 75.00 for the first and 3.4965
        // rounded to 3.50 for the second give 78.50.
        QCOMPARE(db(QStringLiteral("SELECT SUM(SUMMA) FROM MOVES WHERE DOC_ID=%1").arg(id))
                     .value<corv::Decimal>()
                     .toString(),
                 "78.50");

        // editExisting is tied to document 900, so the new one is located and opened by hand.
        // Finding it also shows that the journal took in the saved row.
        QVERIFY(m_run->main->cdsDocs->locate(QStringLiteral("ID"), id));
        whenModal("frmDocs", [&](QWidget *w) {
            auto &e = *static_cast<TfrmDocs *>(w);
            QCOMPARE(e.windowTitle(), QStringLiteral("Редактирование документа"));
            QCOMPARE(e.cdsMoves->recordCount(), 2);
            QCOMPARE(cell(e.DBGP, 0, "Наименование"), QStringLiteral("Набойка"));
            QCOMPARE(cell(e.DBGP, 1, "Кол-во"), QStringLiteral("0,333"));
            QCOMPARE(cell(e.DBGP, 1, "Цена реализ."), QStringLiteral("21,00"));
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        m_run->main->acDocsEditExecute();
        QVERIFY(m_reports.boxes.isEmpty());
    }

    // `change` names the edit made in the test, with an empty text for none, and `answer` is the
    // reply to the closing question. In the unchanged row the question does not come up, so its 0
    // is not used.
    void closingRules_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::newRow("new, date changed, No") << true << "date" << MB::ResultNo;
        QTest::newRow("new, number changed, Yes") << true << "number" << MB::ResultYes;
        QTest::newRow("existing, comment changed, No") << false << "comment" << MB::ResultNo;
        QTest::newRow("existing, comment changed, Yes") << false << "comment" << MB::ResultYes;
        QTest::newRow("existing, line deleted, No") << false << "line" << MB::ResultNo;
        QTest::newRow("existing, box closed unanswered") << false << "comment" << MB::ResultCancel;
        QTest::newRow("existing, unchanged") << false << "" << 0;
    }
    // Yes saves and closes, No drops the edits and closes, Cancel leaves the editor open. A new
    // document answered with No leaves no row behind.
    void closingRules()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, change);
        QFETCH(int, answer);
        start();
        m_reports.answer = answer;
        int id = 0;
        QDate date;
        bool stillOpen = false;
        const auto act = [&](TfrmDocs &e) {
            id = e.DocId;
            date = e.edDateP->date();
            if (change == "date")
                e.edDateP->setDate(date.addDays(-1));
            else if (change == "number")
                typeInto(e.edNumber, QStringLiteral("99-Б"));
            else if (change == "comment")
                typeInto(e.edComment, QStringLiteral("Исправлено"));
            else if (change == "line")
                e.acMovesDelete->trigger();
            // The star in the title has to agree with whether anything was edited, before any
            // attempt to close.
            QCOMPARE(e.windowTitle().endsWith(" *"), !change.isEmpty());
            QTest::keyClick(&e, Qt::Key_Escape);
            // The key press returns after the question has been answered, so visibility here
            // already tells the outcome.
            stillOpen = e.isVisible();
            // After Cancel the editor is still modal and would hold up the test, so it is closed a
            // second time with No. That may record another box, which is why the checks below look
            // at the first one.
            if (stillOpen) {
                m_reports.answer = MB::ResultNo;
                QTest::keyClick(&e, Qt::Key_Escape);
            }
        };
        if (isNew)
            editNew(101, act);
        else
            editExisting(act);

        QCOMPARE(stillOpen, answer == MB::ResultCancel);
        // The question has to appear exactly when something was changed; asking about an untouched
        // document fails as well.
        QCOMPARE(m_reports.boxes.isEmpty(), change.isEmpty());
        if (!change.isEmpty()) {
            QCOMPARE(m_reports.boxes.first().text,
                     QStringLiteral("Документ был изменен.\rСохранить внесенные в документ "
                                    "изменения?\r\r"));
            QCOMPARE(m_reports.boxes.first().flags, MB::YesNo | MB::IconQuestion);
        }
        const QString where = QStringLiteral(" FROM DOCS WHERE ID=%1").arg(id);
        if (isNew) {
            QCOMPARE(db("SELECT COUNT(*)" + where).toInt(), answer == MB::ResultYes ? 1 : 0);
            if (answer == MB::ResultYes)
                QCOMPARE(db("SELECT NUMBER" + where).toString(), QStringLiteral("99-Б"));
            return;
        }
        // Only the comment row answered with Yes changes the stored text. In the deleted line row
        // the answer is No, so two lines are expected in every existing case.
        const bool stored = answer == MB::ResultYes;
        QCOMPARE(db("SELECT COMMENT" + where).toString(),
                 stored ? QStringLiteral("Исправлено") : QStringLiteral("Поставка"));
        QCOMPARE(db("SELECT COUNT(*) FROM MOVES WHERE DOC_ID=900").toInt(), 2);
        // The journal shows the document as stored.
        CachedList &docs = *m_run->main->cdsDocs;
        // Dropping the edits has to undo them in the journal's own list too, or a later save from
        // there could write them.
        QVERIFY(!docs.hasPendingChanges());
        QCOMPARE(docs.fieldByName("COMMENT").asString(), db("SELECT COMMENT" + where).toString());
    }

    // With the period flag off the same edit command opens the document for viewing: the fields
    // are read-only and the line actions are off, but printing still works.
    void viewMode()
    {
        start();
        GL.PeriodOpen = false;
        editExisting([&](TfrmDocs &e) {
            QCOMPARE(e.windowTitle(), QStringLiteral("Просмотр"));
            QVERIFY(!e.btnOk->isEnabled());
            for (QAction *a :
                 {e.acMovesAppend, e.acMovesEdit, e.acMovesDelete, e.acMovesUp, e.acMovesDown})
                QVERIFY(!a->isEnabled());
            QVERIFY(e.acPrint->isEnabled());
            QVERIFY(e.edComment->isReadOnly());
            QVERIFY(e.edNumber->isReadOnly());
            e.DBGP->setFocus();
            // Ctrl+Delete removes a line in edit mode. Here the count of 2 shows that the key does
            // not get round the disabled action.
            QTest::keyClick(e.DBGP, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(e.cdsMoves->recordCount(), 2);
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QVERIFY(m_reports.boxes.isEmpty());
    }

    void keys()
    {
        start();
        bool edited = false;
        QString added;
        editExisting([&](TfrmDocs &e) {
            // The line keys work from the fields too: the editor opens with the focus in one.
            // Shortcuts reach only the active window, which a loaded machine makes late.
            e.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&e));
            // Ctrl+Delete in a line edit normally erases up to the end of a word. The text is kept
            // to show that the key removed a document line and left the field alone.
            const QString comment = e.edComment->text();
            e.edComment->setFocus();
            QTest::keyClick(e.edComment, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(e.cdsMoves->recordCount(), 1);
            QCOMPARE(e.edSumma->text(), QStringLiteral("300,00"));
            QCOMPARE(e.edComment->text(), comment);
            whenModal("frmTovar", [&](QWidget *d) {
                added = d->windowTitle();
                QTest::keyClick(d, Qt::Key_Escape);
            });
            e.edNumber->setFocus();
            // Shift+Insert is a usual paste key for a line edit on Windows and X11; the editor
            // takes it for adding a line. The dialog is cancelled, so the count stays at 1.
            QTest::keyClick(e.edNumber, Qt::Key_Insert, Qt::ShiftModifier);
            // Waits with the event loop running until the dialog's callback has recorded the
            // title.
            QTRY_COMPARE(added, QStringLiteral("Добавить товар"));
            QCOMPARE(e.cdsMoves->recordCount(), 1);
            whenModal("frmTovar", [&](QWidget *d) {
                edited = d->windowTitle() == QStringLiteral("Редактировать товар");
                QTest::keyClick(d, Qt::Key_Escape);
            });
            // The goods dialog was the active window, so the editor has to become active again
            // before the next shortcut can reach it.
            e.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&e));
            e.edDateP->setFocus();
            QTest::keyClick(e.edDateP, Qt::Key_F2);
            QTRY_VERIFY(edited);
            e.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&e));
            // Paste stays on Ctrl+V.
            QApplication::clipboard()->setText(QStringLiteral("Вставлено"));
            e.edComment->setFocus();
            e.edComment->selectAll();
            QTest::keyClick(e.edComment, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(e.edComment->text(), QStringLiteral("Вставлено"));
            // Answering No gives up the deleted line and the pasted comment together, so the table
            // still holds both lines at the end.
            m_reports.answer = MB::ResultNo;
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QVERIFY(edited);
        QCOMPARE(db("SELECT COUNT(*) FROM MOVES WHERE DOC_ID=900").toInt(), 2);
    }

    // Swaps the two lines and saves, reopens to check the order and swaps them back, then reopens
    // once more. Reading the order after each reopening shows that it was stored and not just
    // displayed.
    void moveAndReopen()
    {
        start();
        const auto names = [](TfrmDocs &e) {
            return cell(e.DBGP, 0, "Наименование") + ',' + cell(e.DBGP, 1, "Наименование");
        };
        editExisting([&](TfrmDocs &e) {
            e.cdsMoves->first();
            e.acMovesUp->trigger(); // the first line stays first
            QCOMPARE(names(e), QStringLiteral("Набойка,Клей Момент"));
            e.acMovesDown->trigger();
            // The line moves on screen at once and the cursor goes with it.
            QCOMPARE(names(e), QStringLiteral("Клей Момент,Набойка"));
            QCOMPARE(e.DBGP->currentIndex().row(), 1);
            QVERIFY(e.Modified());
            QTest::mouseClick(e.btnOk, Qt::LeftButton);
        });
        editExisting([&](TfrmDocs &e) {
            QCOMPARE(names(e), QStringLiteral("Клей Момент,Набойка"));
            // Two presses after saving: the line goes down and stays at the bottom, the two
            // do not cancel out.
            e.cdsMoves->first();
            e.acMovesDown->trigger();
            e.acMovesDown->trigger();
            QCOMPARE(names(e), QStringLiteral("Набойка,Клей Момент"));
            QTest::mouseClick(e.btnOk, Qt::LeftButton);
        });
        editExisting([&](TfrmDocs &e) {
            QCOMPARE(names(e), QStringLiteral("Набойка,Клей Момент"));
            QTest::keyClick(&e, Qt::Key_Escape);
        });
    }

    // The editor has already loaded the document when the other update arrives, so OK meets a row
    // that has changed since. The save is refused as a whole and the editor stays open.
    void twoWorkstations()
    {
        start();
        bool stayed = false;
        editExisting([&](TfrmDocs &e) {
            typeInto(e.edNumber, QStringLiteral("58"));
            addLine(e, QStringLiteral("Шнурки"), QStringLiteral("1"));
            // Meanwhile another workstation changes the same document.
            execSql(m_run->path, {"UPDATE DOCS SET COMMENT='Чужая правка' WHERE ID=900"});
            QTest::mouseClick(e.btnOk, Qt::LeftButton);
            stayed = e.isVisible();
            // Nothing typed is lost by the refusal: the number is still 58, and the list has the
            // two fixture lines plus the added one.
            QVERIFY(e.Modified());
            QCOMPARE(e.edNumber->text(), QStringLiteral("58"));
            QCOMPARE(e.cdsMoves->recordCount(), 3);
            m_reports.answer = MB::ResultNo;
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QVERIFY(stayed);
        QCOMPARE(m_reports.errors.size(), 1);
        QVERIFY(m_reports.errors.first().startsWith(QStringLiteral("Документ не сохранён")));
        // This error was expected; left in the recorder it would fail cleanup().
        m_reports.errors.clear();
        // Neither the header nor the line went in.
        QCOMPARE(db("SELECT NUMBER FROM DOCS WHERE ID=900").toString(), QStringLiteral("57"));
        QCOMPARE(db("SELECT COUNT(*) FROM MOVES WHERE DOC_ID=900").toInt(), 2);
    }

    /** A date typed into a closed period: the database refuses the save in Russian, the
        editor keeps what was typed. */
    void dateIntoAClosedPeriodIsRefused()
    {
        start();
        // The refusal has to name this very period, so the date entered below, 15 January 2030,
        // lies between its first and last day.
        execSql(m_run->path, {"INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT) "
                              "VALUES (50, '2030-01-01', '2030-01-31', '#', 0, 0)"});
        // The stored date is read before the edit, so the final check does not depend on which
        // date the fixture uses.
        const QVariant before = db("SELECT DATEDOC FROM DOCS WHERE ID=900");
        bool stayed = false;
        editExisting([&](TfrmDocs &e) {
            e.edDateP->setDate(QDate(2030, 1, 15));
            typeInto(e.edNumber, QStringLiteral("58"));
            QTest::mouseClick(e.btnOk, Qt::LeftButton);
            stayed = e.isVisible() && e.Modified();
            QCOMPARE(e.edDateP->date(), QDate(2030, 1, 15));
            QCOMPARE(e.edNumber->text(), QStringLiteral("58"));
            m_reports.answer = MB::ResultNo;
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QVERIFY(stayed);
        QCOMPARE(m_reports.errors.size(), 1);
        QVERIFY2(m_reports.errors.first().contains(
                     QStringLiteral("Рабочий период 01.01.2030 - 31.01.2030 закрыт: дата "
                                    "документа 15.01.2030")),
                 qPrintable(m_reports.errors.first()));
        m_reports.errors.clear();
        QCOMPARE(db("SELECT DATEDOC FROM DOCS WHERE ID=900"), before);
        QCOMPARE(db("SELECT NUMBER FROM DOCS WHERE ID=900").toString(), QStringLiteral("57"));
    }

    // Creates order 950 and makes document 900 a write-off (102) based on it. The order's date,
    // series and number, 2026-03-05, АБ and 42, have to come back as the title both in the editor
    // and on paper.
    void writeOffOfAnOrder()
    {
        start();
        execSql(m_run->path,
                {"INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
                 "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
                 "SELECT FIRST 1 950, 1, ID, 'АБ', 42, '2026-03-05', 1, 1, 0, 0, 0, 0, 0, 0, 0 "
                 "FROM RPERIOD ORDER BY ID DESC",
                 "UPDATE DOCS SET KINDDOC_ID=102, DOCU_ID=950 WHERE ID=900"});
        // The journal was loaded before the SQL ran; without a reload the editor would open from a
        // row with the old kind and no order.
        m_run->main->acDocsReloadExecute();
        const QString title = QStringLiteral("Квитанция (обувь) от 05.03.2026 № АБ 42");
        QString text;
        TReportObjects::PreviewHook = [&](const corv::report::PreparedReport &r) {
            text = pageText(r);
        };
        editExisting([&](TfrmDocs &e) {
            QCOMPARE(e.edDocuTitle->text(), title);
            QTest::mouseClick(e.btnPrint, Qt::LeftButton);
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QVERIFY2(text.contains(QStringLiteral("Основание: ") + title), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Расход со склада от")));
    }

    void printing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("receipt") << 101 << "57"
                                 << QStringList{"Приход на склад от", "№ 57", "Клей Момент",
                                                "550,00", "Мастерская"};
        QTest::newRow("sale numbered by hand")
            << 103 << "57-А" << QStringList{"ТОВАРНЫЙ ЧЕК", "№ 57-А", "Клей Момент"};
    }
    void printing()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QStringList, expected);
        start();
        // The fixture document is turned into the wanted kind directly in the table, and the
        // journal is then reloaded to see it.
        execSql(m_run->path,
                {QStringLiteral("UPDATE DOCS SET KINDDOC_ID=%1 WHERE ID=900").arg(kind)});
        m_run->main->acDocsReloadExecute();
        QString text;
        int pages = 0;
        // If printing does not get as far as a prepared report, `pages` stays at 0 and the page
        // check below fails.
        TReportObjects::PreviewHook = [&](const corv::report::PreparedReport &r) {
            text = pageText(r);
            pages = int(r.pages.size());
            const QString dump = picturesFolder();
            if (!dump.isEmpty() && !r.pages.isEmpty())
                renderPage(r.pages.first(), 110)
                    .save(dump + QStringLiteral("/print_%1.png").arg(kind));
        };
        editExisting([&](TfrmDocs &e) {
            // The fixture already has number 57, so only the other row types one. The printout has
            // to show the number just entered in the editor.
            if (number != "57")
                typeInto(e.edNumber, number);
            const QString dump = picturesFolder();
            if (!dump.isEmpty())
                e.grab().save(dump + QStringLiteral("/TfrmDocs_%1.png").arg(kind));
            QTest::mouseClick(e.btnPrint, Qt::LeftButton);
            m_reports.answer = MB::ResultNo;
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QCOMPARE(pages, 1);
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(t + " not in:\n" + text));
    }
};

CORV_TEST_MAIN(TestDocs)

#include "tst_docs.moc"
