/*
 * Tests choosing, creating, closing, reopening and deleting accounting periods through the real
 * windows and a real database. start() writes a fixture into a copy of the template, then builds a
 * PeriodRun on it. Modal windows are handled by a function registered with whenModal() before the
 * action is fired, since the action does not return until the window has closed. The tests compare
 * three views of the same period: the grid through cell(), the stored row through period(), and
 * the session in GL with the status bar. m_reports answers the questions and collects the
 * messages.
 */
#include "corvimend/periods/PeriodRun.h"
#include "corvimend/periods/PeriodTestDb.h"
#include "corvimend/stock/StockTestDb.h"
#include "data/CachedList.h"
#include "journal/PeriodActions.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "periods/PeriodRules.h"
#include "session/ConnectDB.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

namespace {

// Hidden columns are skipped, so the result is what the user sees.
QStringList headers(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            titles << m->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Finds the column by its title, so a test does not depend on column positions. An unknown title
// gives a text that names it, which then shows up in the failed comparison.
QString cell(const QTableView *grid, int row, const QString &title)
{
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            return m->index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(title);
}

/** Runs an action from the event loop, as a click does: its errors reach the error handler. */
void fire(QAction *action)
{
    // The zero timer runs the action inside processEvents(). If the action opens a modal window,
    // processEvents() returns only after that window has closed, so whenModal() has to be called
    // before fire().
    QTimer::singleShot(0, action, &QAction::trigger);
    QCoreApplication::processEvents();
}

// The questions are compared in full, including the \r line breaks.
const QString CloseQuestion = QStringLiteral(
    "Закрытие периода приведет к запрету на редактирование документов и\rформированию "
    "остатков на начало нового периода.\r\rЗакрыть период?");
const QString DeleteQuestion = QStringLiteral(
    "Удаление периода приведет к удалению всех документов за этот период.\rЭта операция "
    "необратима, надо выполнять ее с осторожностью.\r\rУдалить период?");

/** A repair order of period `periodId` with one service line. */
QStringList orderSql(int id, int periodId, const QDate &date)
{
    return {QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                           "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                           "TOTAL_WOTKL, RECEIVED, DEBT) VALUES (%1, 1, %2, 'АБ', %1, '%3', 1, 1, "
                           "0, 0, 0, 0, 0, 0, 0)")
                .arg(id)
                .arg(periodId)
                .arg(date.toString(Qt::ISODate))};
}

} // namespace

/** The period chooser and the period manager on real databases, driven as a user does. */
class TestPeriods : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // Holds the settings files of the runs and is deleted with the test object.
    QTemporaryDir m_dir;
    // `answer` is the reply given to a question box. A test sets it before the key press that
    // asks.
    MessageBoxRecorder m_reports;
    // Empty in a test that does not call start(), which cleanup() allows for.
    std::unique_ptr<PeriodRun> m_run;

    // Copies the template, writes the fixture and starts the application on the result. The
    // fixture has to be in place before PeriodRun connects, because the session picks its current
    // period at that point. The reference is valid until the next start() or cleanup().
    PeriodRun &start(const QStringList &fixture)
    {
        // The previous run ends before the copy, which reuses the same file name.
        m_run.reset();
        const QString path = m_db.copy(QStringLiteral("periods.fdb"));
        execSql(path, pastSql(fixture));
        m_run = std::make_unique<PeriodRun>(path, m_dir.filePath(QStringLiteral("periods.ini")));
        return *m_run;
    }

    /** A period row as the database holds it: "dates ACT SUM_OST SUM_OST1", or "none". */
    QString period(int id)
    {
        // A connection of its own reads what is committed in the database, not what the manager's
        // list holds. A closed January thus reads "2024-01-01..2024-01-31 # 0.00 250.00".
        corv::db::Connection c;
        c.open(localParams(m_run->path));
        const corv::db::ResultSet r =
            c.select(QStringLiteral("SELECT DATE_1, DATE_2, ACT, SUM_OST, SUM_OST1 FROM RPERIOD "
                                    "WHERE ID = :ID"),
                     {{QStringLiteral("ID"), id}});
        c.close();
        // The rows were fetched into `r`, which is still read after the connection has been
        // closed.
        if (r.isEmpty())
            return QStringLiteral("none");
        // Tells an amount that is not known ("null") from one that is zero ("0.00"); the two mean
        // different things for a period's stock.
        auto money = [&r](const char *name) {
            const QVariant v = r.value(0, QLatin1String(name));
            return v.isValid() ? v.value<corv::Decimal>().toString() : QStringLiteral("null");
        };
        return QStringLiteral("%1..%2 %3 %4 %5")
            .arg(r.value(0, "DATE_1").toDate().toString(Qt::ISODate),
                 r.value(0, "DATE_2").toDate().toString(Qt::ISODate),
                 r.value(0, "ACT").toString().trimmed(), money("SUM_OST"), money("SUM_OST1"));
    }

    int count(const QString &sql) { return selectValue(m_run->path, sql).toInt(); }

    /** The manager shown on its own (not modal), its list open, the row of `id` selected. */
    TfrmPeriodMan &showManager(int id = 0)
    {
        // A warning is used here instead of QVERIFY, whose plain return does not compile in a
        // function that returns a value. With id 0 the selection stays where the window put it.
        TfrmPeriodMan &man = *m_run->man;
        man.show();
        if (!QTest::qWaitForWindowActive(&man))
            qWarning("the manager did not become active");
        if (id)
            select(man, id);
        return man;
    }

    /** A key pressed in the manager's grid, once the manager is the active window (its
     *  short-cuts act only there). */
    static void press(TfrmPeriodMan &man, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        if (!man.isActiveWindow()) {
            man.activateWindow();
            if (!QTest::qWaitForWindowActive(&man))
                qWarning("the manager did not become active");
        }
        QTest::keyClick(man.DBG, key, modifiers);
    }

    // Selects through the grid, as a user does, and then checks that the list's current record has
    // followed. The row found in the list is used as the grid row, so both have to be in the same
    // order.
    static void select(TfrmPeriodMan &man, int id)
    {
        const int row = man.cdsRPeriod->findRow(QStringLiteral("ID"), id);
        man.DBG->selectRow(row);
        QCOMPARE(man.cdsRPeriod->fieldByName(QStringLiteral("ID")).asInt(), id);
    }

    /** Whether the stock editor opens the journal's document `docId` for changes. */
    bool stockDocumentEditable(int docId)
    {
        // Switches to the stock tab, finds the document and opens its editor, where CanChange() is
        // asked. The handler is registered first because the editor is modal, and its answer is
        // read once acDocsEditExecute() has returned.
        TfrmMain &main = *m_run->main;
        main.tcDocs->setCurrentIndex(1);
        if (!main.cdsDocs->locate(QStringLiteral("ID"), docId)) {
            // A document that is absent gives false as well; the warning tells this case from a
            // read-only one.
            qWarning("document %d is not in the journal", docId);
            return false;
        }
        bool canChange = false;
        whenModal(QStringLiteral("frmDocs"), [&canChange](QWidget *w) {
            canChange = static_cast<TfrmDocs *>(w)->CanChange();
        });
        main.acDocsEditExecute();
        return canChange;
    }

private slots:
    void initTestCase()
    {
        // The fixtures replace the periods, which needs a database without documents of its own.
        QVERIFY(m_db.create(false));
        m_reports.install();
    }

    void init() { m_reports.clear(); }

    // Ends the run before the errors are checked, so those raised while it shuts down count too. A
    // test that provokes errors has to clear them before it ends.
    void cleanup()
    {
        if (m_run) {
            m_run->man->hide();
            m_run.reset();
        }
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
    }

    /** The chooser makes another period current; the journal reads its documents. */
    void chooser()
    {
        // January is closed with 250.00 at its end, from 10 pieces at 25.00, and February opens
        // with the same amount. January has one stock document and February two, so the count in
        // the status bar shows which period the journal reads.
        QStringList sql =
            periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '#', "0", "250.00"},
                        {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*', "250.00"}});
        sql << goodsSql();
        sql << stockDocSql(501, 101, 1, QDate(2024, 1, 10), 901, "10", "25.00", "250.00");
        sql << stockDocSql(502, 102, 2, QDate(2024, 2, 10), 901, "1", "25.00", "25.00");
        sql << stockDocSql(503, 102, 2, QDate(2024, 2, 12), 901, "1", "25.00", "25.00");
        PeriodRun &run = start(sql);
        TfrmMain &main = *run.main;
        main.tcDocs->setCurrentIndex(1);
        // The session starts on the last period.
        QCOMPARE(GL.PeriodId, 2);
        QCOMPARE(run.statusPeriod(), QStringLiteral("РП: 01.02.2024 - 29.02.2024 (Открыт)"));
        QCOMPARE(main.SBPanels[0]->text(), QStringLiteral("Документов в списке: 2"));
        QVERIFY(main.acChoosePeriod->isEnabled());

        // Cancel changes nothing.
        whenModal(QStringLiteral("frmChoosePeriod"), [](QWidget *w) {
            auto &dlg = *static_cast<TfrmChoosePeriod *>(w);
            savePicture(&dlg, QStringLiteral("frmChoosePeriod.png"));
            // Another row is selected before Cancel, which shows that selecting alone does not
            // change the period.
            dlg.DBG->selectRow(0);
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        });
        fire(main.acChoosePeriod);
        QCOMPARE(GL.PeriodId, 2);
        QCOMPARE(main.cdsDocs->recordCount(), 2);

        whenModal(QStringLiteral("frmChoosePeriod"), [](QWidget *w) {
            auto &dlg = *static_cast<TfrmChoosePeriod *>(w);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Выберите рабочий период"));
            QCOMPARE(headers(dlg.DBG), QStringList({"Начало", "Окончание", "Статус"}));
            QCOMPARE(cell(dlg.DBG, 0, "Статус"), QStringLiteral("<< ЗАКРЫТ >>"));
            QCOMPARE(cell(dlg.DBG, 1, "Статус"), QStringLiteral("--- ОТКРЫТ ---"));
            QCOMPARE(cell(dlg.DBG, 0, "Окончание"), QStringLiteral("31.01.2024"));
            // It opens on the current period.
            QCOMPARE(dlg.DBG->currentIndex().row(), 1);
            QCOMPARE(dlg.btnHelp->toolTip(), QStringLiteral("Справка"));
            // Help is clicked while the chooser is open, and the chooser must still work after its
            // message.
            QTest::mouseClick(dlg.btnHelp, Qt::LeftButton);
            dlg.DBG->selectRow(0);
            // Return in the grid accepts the selected row without the OK button.
            QTest::keyClick(dlg.DBG, Qt::Key_Return);
        });
        fire(main.acChoosePeriod);
        // The help button names the missing help file.
        QCOMPARE(m_reports.boxes.size(), 1);
        QVERIFY(m_reports.boxes.first().text.startsWith(QStringLiteral("Не найден файл справки ")));
        QVERIFY(!run.choose->isVisible());
        // The chooser closes its list with the window, so the next opening reads the periods
        // again.
        QVERIFY(!run.choose->cdsRPeriod->isOpen());
        QCOMPARE(GL.PeriodId, 1);
        QCOMPARE(GL.PeriodDate1, QDate(2024, 1, 1));
        QCOMPARE(GL.PeriodDate2, QDate(2024, 1, 31));
        QVERIFY(!GL.PeriodOpen);
        QCOMPARE(run.statusPeriod(), QStringLiteral("РП: 01.01.2024 - 31.01.2024 (Закрыт)"));
        // Both lists follow, the hidden one too, and the count is the new one at once.
        QCOMPARE(main.cdsDocs->param(QStringLiteral("RPERIOD_ID")).toInt(), 1);
        QCOMPARE(main.cdsDocu->param(QStringLiteral("RPERIOD_ID")).toInt(), 1);
        QCOMPARE(main.cdsDocs->recordCount(), 1);
        QCOMPARE(main.SBPanels[0]->text(), QStringLiteral("Документов в списке: 1"));
        // Documents of a closed period open for reading only.
        QVERIFY(!stockDocumentEditable(501));
    }

    /** With no period left in the database the chooser leaves the session without one. */
    void chooserWithoutPeriods()
    {
        // The session starts with period 1 as the current one, so the -1 below is a real change
        // and not the starting value.
        PeriodRun &run = start(periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '*', "0"}}));
        // Another workstation deleted it meanwhile.
        execSql(run.path, {QStringLiteral("DELETE FROM RPERIOD")});
        whenModal(QStringLiteral("frmChoosePeriod"), [](QWidget *w) {
            auto &dlg = *static_cast<TfrmChoosePeriod *>(w);
            QCOMPARE(dlg.cdsRPeriod->recordCount(), 0);
            // OK on an empty list is accepted and means that no period is chosen.
            QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
        });
        fire(run.main->acChoosePeriod);
        QCOMPARE(GL.PeriodId, -1);
        QCOMPARE(run.statusPeriod(), QStringLiteral("РП: < не выбран >"));
        // The journal gets the same -1, so it no longer reads the documents of the deleted period.
        QCOMPARE(run.main->cdsDocu->param(QStringLiteral("RPERIOD_ID")).toInt(), -1);
    }

    // Period 1 has an opening amount of 0 and period 2 has none, so the grid has to show "0,00"
    // for one and "<не опр.>" for the other.
    void managerLayout()
    {
        PeriodRun &run = start(periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '*', "0"},
                                           {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*'}}));
        TfrmPeriodMan &man = showManager();
        savePicture(&man, QStringLiteral("frmPeriodMan.png"));
        QCOMPARE(man.windowTitle(), QStringLiteral("Управление рабочими периодами"));
        QCOMPARE(headers(man.DBG), QStringList({"Начало", "Конец", "Статус", "Док-в (услуги)",
                                                "Док-в (склад)", "Ост.н. скл.", "Ост.к. скл."}));
        QCOMPARE(cell(man.DBG, 0, "Ост.н. скл."), QStringLiteral("0,00"));
        QCOMPARE(cell(man.DBG, 0, "Ост.к. скл."), QStringLiteral("<не опр.>"));
        QCOMPARE(cell(man.DBG, 1, "Ост.н. скл."), QStringLiteral("<не опр.>"));
        QCOMPARE(cell(man.DBG, 1, "Док-в (склад)"), QStringLiteral("0"));

        // Separators are kept as "-", so the grouping of the buttons is compared along with their
        // order.
        QStringList toolbar;
        for (QAction *a : man.ToolBar1->actions())
            toolbar << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(toolbar, QStringList({"acPeriodClose", "acPeriodOpen", "-", "acPeriodNew",
                                       "acPeriodDelete", "-", "acPeriodReload", "-", "acHelp"}));
        // Each action with its text, which is also its tooltip, and its short-cut.
        const std::tuple<QAction *, const char *, QKeySequence> actions[] = {
            {man.acPeriodClose, "Закрыть период", QKeySequence(Qt::Key_F2)},
            {man.acPeriodOpen, "Открыть период", QKeySequence(Qt::Key_F3)},
            {man.acPeriodNew, "Создать период", QKeySequence(Qt::Key_Insert)},
            {man.acPeriodDelete, "Удалить период", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {man.acPeriodReload, "Обновить список", QKeySequence(Qt::Key_F5)},
            {man.acHelp, "Справка", QKeySequence(Qt::Key_F1)}};
        for (const auto &[action, text, key] : actions) {
            QCOMPARE(action->text(), QString::fromUtf8(text));
            QCOMPARE(action->toolTip(), QString::fromUtf8(text));
            QCOMPARE(action->shortcut(), key);
            QVERIFY(action->isEnabled());
        }
        // F1 opens the topic; without the help file it names the missing file.
        press(man, Qt::Key_F1);
        QCOMPARE(m_reports.boxes.size(), 1);
        QVERIFY(m_reports.boxes.first().text.startsWith(QStringLiteral("Не найден файл справки ")));

        // Reload keeps the selected period and shows what changed elsewhere.
        select(man, 2);
        // Written past the window's own connection, so the new amount can reach the grid only by
        // reloading.
        execSql(run.path, {QStringLiteral("UPDATE RPERIOD SET SUM_OST = 12.5 WHERE ID = 2")});
        press(man, Qt::Key_F5);
        // Reloading must find the period again by its id and not fall back to the first row.
        QCOMPARE(man.cdsRPeriod->fieldByName(QStringLiteral("ID")).asInt(), 2);
        QCOMPARE(cell(man.DBG, 1, "Ост.н. скл."), QStringLiteral("12,50"));
    }

    /**
     * Closing the current period from the journal's menu: the question, the end date passed
     * on (31 January → 29 February in a leap year), the session and the status bar, and its
     * documents read-only at once; reopening undoes it.
     */
    void closeAndReopenCurrent()
    {
        // One open period with a single receipt of 10 × 25.00 = 250.00, the amount that closing
        // has to work out.
        QStringList sql = periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '*', "0"}});
        sql << goodsSql();
        sql << stockDocSql(501, 101, 1, QDate(2024, 1, 10), 901, "10", "25.00", "250.00");
        PeriodRun &run = start(sql);
        // The starting state: without it the later check for read-only would prove nothing.
        QVERIFY(stockDocumentEditable(501));

        // First round, answered No: the question is asked and the row in the database stays open.
        m_reports.answer = MB::ResultNo;
        whenModal(QStringLiteral("frmPeriodMan"),
                  [](QWidget *w) { press(*static_cast<TfrmPeriodMan *>(w), Qt::Key_F2); });
        fire(run.main->acRPeriodMan);
        QCOMPARE(m_reports.boxes.size(), 1);
        QCOMPARE(m_reports.boxes.first().text, CloseQuestion);
        QCOMPARE(m_reports.boxes.first().flags, MB::YesNo | MB::IconQuestion);
        QCOMPARE(period(1), QStringLiteral("2024-01-01..2024-01-31 * 0.00 null"));

        m_reports.answer = MB::ResultYes;
        // Filled while the manager is open, since that is when its list can be read, and compared
        // after it has closed.
        QStringList shown;
        whenModal(QStringLiteral("frmPeriodMan"), [&shown](QWidget *w) {
            auto &man = *static_cast<TfrmPeriodMan *>(w);
            press(man, Qt::Key_F2);
            for (int r = 0; r < man.cdsRPeriod->recordCount(); ++r)
                shown << cell(man.DBG, r, "Начало") + " " + cell(man.DBG, r, "Статус") + " " +
                             cell(man.DBG, r, "Ост.н. скл.") + " " +
                             cell(man.DBG, r, "Ост.к. скл.");
            // The same period stays selected.
            QCOMPARE(man.cdsRPeriod->fieldByName(QStringLiteral("ID")).asInt(), 1);
        });
        fire(run.main->acRPeriodMan);
        // January starts at 0 and receives 250.00, so it ends at 250,00, and February, created by
        // the closing, starts with that amount. February's own end is not known while it is open.
        QCOMPARE(shown, QStringList({"01.01.2024 << ЗАКРЫТ >> 0,00 250,00",
                                     "01.02.2024 --- ОТКРЫТ --- 250,00 <не опр.>"}));
        QCOMPARE(period(1), QStringLiteral("2024-01-01..2024-01-31 # 0.00 250.00"));
        // The new period's id comes from the database, so it is looked up as the highest one.
        const int next = count(QStringLiteral("SELECT MAX(ID) FROM RPERIOD"));
        QCOMPARE(period(next), QStringLiteral("2024-02-01..2024-02-29 * 250.00 null"));
        // Closing never changes which period is current.
        QCOMPARE(GL.PeriodId, 1);
        QVERIFY(!GL.PeriodOpen);
        QCOMPARE(run.statusPeriod(), QStringLiteral("РП: 01.01.2024 - 31.01.2024 (Закрыт)"));
        // The same document as before, now read-only, without the period being chosen again.
        QVERIFY(!stockDocumentEditable(501));

        // Reopening asks nothing.
        m_reports.clear();
        whenModal(QStringLiteral("frmPeriodMan"), [](QWidget *w) {
            auto &man = *static_cast<TfrmPeriodMan *>(w);
            // Closing has added a second row, so the period to reopen is selected explicitly.
            select(man, 1);
            press(man, Qt::Key_F3);
            QCOMPARE(cell(man.DBG, 0, "Статус"), QStringLiteral("--- ОТКРЫТ ---"));
        });
        fire(run.main->acRPeriodMan);
        QVERIFY(m_reports.boxes.isEmpty());
        // Reopening takes the closing amount back to null but keeps the opening one.
        QCOMPARE(period(1), QStringLiteral("2024-01-01..2024-01-31 * 0.00 null"));
        QVERIFY(GL.PeriodOpen);
        QCOMPARE(run.statusPeriod(), QStringLiteral("РП: 01.01.2024 - 31.01.2024 (Открыт)"));
        QVERIFY(stockDocumentEditable(501));
    }

    /** Reopening or closing another period leaves the current one's state alone. */
    void otherPeriodLeavesSession()
    {
        // January is closed and February is current. The manager works on January, and the session
        // has to stay on February, still open.
        start(periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '#', "0", "0"},
                          {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*', "0"}}));
        QCOMPARE(GL.PeriodId, 2);
        TfrmPeriodMan &man = showManager(1);
        press(man, Qt::Key_F3);
        // The second word of the text is the ACT mark: "2024-01-01..2024-01-31 * ..." gives "*".
        QCOMPARE(period(1).section(' ', 1, 1), QStringLiteral("*"));
        QVERIFY(GL.PeriodOpen);
        QCOMPARE(GL.PeriodId, 2);
    }

    /** Closing out of order is refused with a message and changes nothing. */
    void closeRefusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed") << 1 << "Этот период уже закрыт.";
        QTest::newRow("not the earliest open")
            << 3 << "Сначала закройте более ранний открытый период";
    }

    void closeRefusals()
    {
        QFETCH(int, id);
        QFETCH(QString, message);
        start(periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '#', "0", "0"},
                          {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*', "0"},
                          {3, QDate(2024, 3, 1), QDate(2024, 3, 31), '*'}}));
        // The three rows in one string, so a change to a neighbouring period is noticed too.
        const QString before = period(1) + "|" + period(2) + "|" + period(3);
        TfrmPeriodMan &man = showManager(id);
        // The question comes first and has to be answered Yes before the refusal can appear. Hence
        // two boxes, with the refusal in the second.
        m_reports.answer = MB::ResultYes;
        press(man, Qt::Key_F2);
        QCOMPARE(m_reports.boxes.size(), 2);
        QVERIFY2(m_reports.boxes.at(1).text.startsWith(message),
                 qPrintable(m_reports.boxes.at(1).text));
        QCOMPARE(m_reports.boxes.at(1).flags, MB::IconError);
        QCOMPARE(period(1) + "|" + period(2) + "|" + period(3), before);
        // The refused period stays selected.
        QCOMPARE(man.cdsRPeriod->fieldByName(QStringLiteral("ID")).asInt(), id);
    }

    /** The first period of a database: the dialog on the current month, its check, SUM_OST 0. */
    void firstPeriod()
    {
        // An empty list leaves only the statement that deletes the periods and the reset of the
        // generator.
        PeriodRun &run = start(periodsSql({}));
        QCOMPARE(GL.PeriodId, -1);
        // A fixed date takes the place of the current one, so the dialog always proposes February
        // 2024, a month of 29 days.
        run.periodNew->Today = [] { return QDate(2024, 2, 14); };
        TfrmPeriodMan &man = showManager();
        // With an empty list closing, reopening and deleting do nothing.
        m_reports.answer = MB::ResultYes;
        press(man, Qt::Key_F2);
        press(man, Qt::Key_F3);
        press(man, Qt::Key_Delete, Qt::ControlModifier);
        // No box at all: on an empty list the actions stop before their question, although Yes
        // would have been the answer.
        QVERIFY(m_reports.boxes.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 0);
        QStringList offered;
        // The checks run while the dialog is open. press() below returns after the dialog has
        // closed, so `offered` is filled by then.
        whenModal(QStringLiteral("frmPeriodNew"), [this, &offered](QWidget *w) {
            auto &dlg = *static_cast<TfrmPeriodNew *>(w);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Новый период"));
            savePicture(&dlg, QStringLiteral("frmPeriodNew.png"));
            // Noted before the dates are changed further down.
            offered << dlg.dtpDate1->date().toString(Qt::ISODate)
                    << dlg.dtpDate2->date().toString(Qt::ISODate);
            // Each label has to be tied to its own date field, so the loop pairs them by name.
            for (QDateEdit *edit : {dlg.dtpDate1, dlg.dtpDate2}) {
                const auto *label = dlg.findChild<QLabel *>(
                    edit == dlg.dtpDate1 ? QStringLiteral("lbDate1") : QStringLiteral("lbDate2"));
                QVERIFY(label && label->buddy() == edit);
            }
            // A start after the end is refused and the dialog stays.
            dlg.dtpDate1->setDate(QDate(2024, 3, 1));
            QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
            QVERIFY(dlg.isVisible());
            // The only box so far is the refusal of 1 March, which lies after the proposed end of
            // 29 February.
            QCOMPARE(m_reports.boxes.size(), 1);
            QVERIFY2(m_reports.boxes.first().text.contains(QStringLiteral("позже")),
                     qPrintable(m_reports.boxes.first().text));
            // A start in the middle of the month is allowed as long as it is not after the end.
            dlg.dtpDate1->setDate(QDate(2024, 2, 10));
            QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
            QVERIFY(!dlg.isVisible());
        });
        press(man, Qt::Key_Insert);
        QCOMPARE(offered, QStringList({"2024-02-01", "2024-02-29"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 1);
        const int id = count(QStringLiteral("SELECT MAX(ID) FROM RPERIOD"));
        // With no earlier period there is no stock to wait for, so the opening amount is 0.00 and
        // not null.
        QCOMPARE(period(id), QStringLiteral("2024-02-10..2024-02-29 * 0.00 null"));
        QCOMPARE(count(QStringLiteral("SELECT DOCU_CNT + DOCS_CNT FROM RPERIOD")), 0);
        QCOMPARE(cell(man.DBG, 0, "Ост.н. скл."), QStringLiteral("0,00"));
        QCOMPARE(cell(man.DBG, 0, "Статус"), QStringLiteral("--- ОТКРЫТ ---"));
        // Creating never makes a period current.
        QCOMPARE(GL.PeriodId, -1);

        // Cancelling the dialog creates nothing.
        execSql(run.path, {QStringLiteral("DELETE FROM RPERIOD")});
        // The row was deleted past the window, so the list has to be reloaded before the cancelled
        // attempt.
        press(man, Qt::Key_F5);
        QCOMPARE(man.cdsRPeriod->recordCount(), 0);
        whenModal(QStringLiteral("frmPeriodNew"), [](QWidget *w) {
            QTest::mouseClick(static_cast<TfrmPeriodNew *>(w)->btnCancel, Qt::LeftButton);
        });
        press(man, Qt::Key_Insert);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 0);
        QCOMPARE(man.cdsRPeriod->recordCount(), 0);
    }

    /**
     * Later periods: the dialog proposes the dates after the last one and says so; the
     * operator may change them, never into the last period, or cancel.
     */
    void nextPeriod_data()
    {
        QTest::addColumn<QDate>("lastDate1");
        QTest::addColumn<QDate>("lastDate2");
        QTest::addColumn<QDate>("typedStart"); // invalid: the proposal as it is
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("created"); // "": cancelled
        QTest::newRow("after January, leap year")
            << QDate(2024, 1, 1) << QDate(2024, 1, 31) << QDate() << "2024-02-01..2024-02-29"
            << "2024-02-01..2024-02-29 * null null";
        QTest::newRow("after December")
            << QDate(2023, 12, 1) << QDate(2023, 12, 31) << QDate() << "2024-01-01..2024-01-31"
            << "2024-01-01..2024-01-31 * null null";
        QTest::newRow("after the middle of a month")
            << QDate(2024, 3, 10) << QDate(2024, 3, 20) << QDate() << "2024-03-21..2024-03-31"
            << "2024-03-21..2024-03-31 * null null";
        QTest::newRow("a later start typed") << QDate(2024, 1, 1) << QDate(2024, 1, 31)
                                             << QDate(2024, 2, 5) << "2024-02-01..2024-02-29"
                                             << "2024-02-05..2024-02-29 * null null";
        QTest::newRow("not wanted: cancelled")
            << QDate(2024, 1, 1) << QDate(2024, 1, 31) << QDate() << "2024-02-01..2024-02-29"
            << "";
    }

    // Opens the dialog from the manager, first tries a start that overlaps the last period, then
    // creates the period or, in the last row of the data, cancels.
    void nextPeriod()
    {
        QFETCH(QDate, lastDate1);
        QFETCH(QDate, lastDate2);
        QFETCH(QDate, typedStart);
        QFETCH(QString, offered);
        QFETCH(QString, created);
        // Period 1 lies before the last one in every row of the data, so the proposal has two
        // periods to choose from.
        start(periodsSql({{1, QDate(2023, 11, 1), QDate(2023, 11, 30), '#', "0", "0"},
                          {2, lastDate1, lastDate2, '*', "0"}}));
        // The older period is selected on purpose: the proposal must follow the last period and
        // not the selected one.
        TfrmPeriodMan &man = showManager(1);
        QString shown;
        QString text;
        // Set inside the dialog and checked after it has closed, like `shown` and `text`.
        bool refusedOverlap = false;
        whenModal(QStringLiteral("frmPeriodNew"), [&](QWidget *w) {
            auto &dlg = *static_cast<TfrmPeriodNew *>(w);
            shown = dlg.dtpDate1->date().toString(Qt::ISODate) + ".." +
                    dlg.dtpDate2->date().toString(Qt::ISODate);
            text = dlg.lbProposal->text();
            if (created.isEmpty()) {
                QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
                return;
            }
            // A start inside the last period is refused: its days would count twice.
            dlg.dtpDate1->setDate(lastDate2);
            QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
            refusedOverlap = dlg.isVisible() && m_reports.boxes.size() == 1 &&
                             m_reports.boxes.first().text.startsWith(
                                 QStringLiteral("Новый период должен начинаться после"));
            // The refused attempt has overwritten the start, so the proposed one, the day after
            // the last period, is put back unless the row has its own.
            dlg.dtpDate1->setDate(typedStart.isValid() ? typedStart : lastDate2.addDays(1));
            QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
        });
        press(man, Qt::Key_Insert);
        QCOMPARE(shown, offered);
        // The text of the dialog has to name the end of the last period, written in the short
        // format of the locale.
        QVERIFY2(text.contains(QLocale().toString(lastDate2, QLocale::ShortFormat)),
                 qPrintable(text));
        const int id = count(QStringLiteral("SELECT MAX(ID) FROM RPERIOD"));
        QCOMPARE(man.cdsRPeriod->recordCount(), created.isEmpty() ? 2 : 3);
        // Creating a period does not make it current.
        QCOMPARE(GL.PeriodId, 2);
        if (created.isEmpty()) {
            QCOMPARE(id, 2);
            return;
        }
        QVERIFY(refusedOverlap);
        // A new row must have got a key of its own; the comparison by MAX(ID) would otherwise read
        // period 2.
        QVERIFY(id > 2);
        QCOMPARE(period(id), created);
        // The period before it is still open, so its closing stock, and with it this opening
        // stock, is not known yet.
        QCOMPARE(cell(man.DBG, 2, "Ост.н. скл."), QStringLiteral("<не опр.>"));
    }

    /** Deleting needs both delete rights; the current period's deletion leaves none. */
    void deleteCurrent()
    {
        // Period 2 has a stock document with a line and a repair order, so the deletion has to
        // clear both kinds. Period 1 has a document that must stay.
        QStringList sql =
            periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '#', "0", "250.00"},
                        {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*', "250.00"}});
        sql << goodsSql();
        sql << stockDocSql(501, 101, 1, QDate(2024, 1, 10), 901, "10", "25.00", "250.00");
        sql << stockDocSql(502, 102, 2, QDate(2024, 2, 10), 901, "1", "25.00", "25.00");
        sql << orderSql(601, 2, QDate(2024, 2, 11));
        PeriodRun &run = start(sql);
        QCOMPARE(GL.PeriodId, 2);
        // Opens the manager anew each time, so the action is judged by the rights set just before.
        const auto deleteFromMenu = [&run] {
            whenModal(QStringLiteral("frmPeriodMan"), [](QWidget *w) {
                auto &man = *static_cast<TfrmPeriodMan *>(w);
                select(man, 2);
                press(man, Qt::Key_Delete, Qt::ControlModifier);
            });
            fire(run.main->acRPeriodMan);
        };

        // Without both delete rights, or without the administrator's role, the action is
        // disabled: nothing is asked and nothing goes.
        m_reports.answer = MB::ResultYes;
        // One requirement is missing in each pass: the stock delete right in 0, the order delete
        // right in 1 and the administrator's role in 2. The other two are in place, so each one
        // alone has to disable the action.
        for (const int lack : {0, 1, 2}) {
            GL.SklDelete = lack != 0;
            GL.ZakDelete = lack != 1;
            GL.RoleId = lack == 2 ? 1 : AdministratorRoleId;
            deleteFromMenu();
            QVERIFY(m_reports.boxes.isEmpty());
            QVERIFY(!run.man->acPeriodDelete->isEnabled());
            // A disabled action still has a tooltip.
            QVERIFY(!run.man->acPeriodDelete->toolTip().isEmpty());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 2);
        }
        GL.SklDelete = GL.ZakDelete = true;
        GL.RoleId = AdministratorRoleId;

        // No keeps everything.
        m_reports.clear();
        m_reports.answer = MB::ResultNo;
        deleteFromMenu();
        QCOMPARE(m_reports.boxes.size(), 1);
        QCOMPARE(m_reports.boxes.first().text, DeleteQuestion);
        QCOMPARE(m_reports.boxes.first().flags, MB::YesNo | MB::IconQuestion);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 2);
        QCOMPARE(GL.PeriodId, 2);

        m_reports.answer = MB::ResultYes;
        deleteFromMenu();
        // The row, its documents of both kinds and the lines of document 502 are gone.
        QCOMPARE(period(2), QStringLiteral("none"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID = 2")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 2")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MOVES WHERE DOC_ID = 502")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID = 1")), 1);
        // The session does not move to period 1 by itself; it is left without a period.
        QCOMPARE(GL.PeriodId, -1);
        QCOMPARE(run.statusPeriod(), QStringLiteral("РП: < не выбран >"));
    }

    /** A refused insert or delete reaches the error windows, and the list shows the database. */
    void refusedChanges()
    {
        PeriodRun &run =
            start(periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '#', "0", "0"},
                              {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*', "0"}}));
        TfrmPeriodMan &man = showManager(2);

        // Another workstation adds a document to period 2 while the list shows it empty.
        execSql(run.path, goodsSql() + stockDocSql(502, 101, 2, QDate(2024, 2, 10), 901, "1",
                                                   "25.00", "25.00"));
        // The grid has not been reloaded and still shows no documents, which is the state in which
        // the user decides to delete.
        QCOMPARE(cell(man.DBG, 1, "Док-в (склад)"), QStringLiteral("0"));
        m_reports.answer = MB::ResultYes;
        press(man, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_reports.errors.size(), 1);
        QVERIFY2(m_reports.errors.first().startsWith(QStringLiteral("Период не удалён")),
                 qPrintable(m_reports.errors.first()));
        // The row is still in the database and still open.
        QCOMPARE(period(2), QStringLiteral("2024-02-01..2024-02-29 * 0.00 null"));
        QCOMPARE(man.cdsRPeriod->recordCount(), 2);
        QVERIFY(!man.cdsRPeriod->hasPendingChanges());
        // After the refusal the list has been read again, so the other workstation's document is
        // now counted.
        QCOMPARE(cell(man.DBG, 1, "Док-в (склад)"), QStringLiteral("1"));
        QCOMPARE(man.cdsRPeriod->fieldByName(QStringLiteral("ID")).asInt(), 2);
        QCOMPARE(GL.PeriodId, 2);

        // A key the database already has (the generator was set back) refuses the insert.
        m_reports.clear();
        execSql(run.path, {QStringLiteral("ALTER SEQUENCE GEN_RPERIOD_ID RESTART WITH 0")});
        whenModal(QStringLiteral("frmPeriodNew"), [](QWidget *w) {
            // The proposed dates are accepted as they are, so the key is the only reason for the
            // refusal.
            QTest::mouseClick(static_cast<TfrmPeriodNew *>(w)->btnOk, Qt::LeftButton);
        });
        press(man, Qt::Key_Insert);
        QCOMPARE(m_reports.errors.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 2);
        QCOMPARE(man.cdsRPeriod->recordCount(), 2);
        QVERIFY(!man.cdsRPeriod->hasPendingChanges());
        // The row that could not be inserted had become current, so the selection has to return to
        // period 2.
        QCOMPARE(man.cdsRPeriod->fieldByName(QStringLiteral("ID")).asInt(), 2);

        // A closed period stays: the database refuses its deletion, whoever asks.
        m_reports.clear();
        m_reports.answer = MB::ResultYes;
        // Period 1 has no documents, so its closed state is what stands against the deletion.
        select(man, 1);
        press(man, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_reports.errors.size(), 1);
        QVERIFY2(m_reports.errors.first().contains(
                     QStringLiteral("Рабочий период 01.01.2024 - 31.01.2024 закрыт: закрытый "
                                    "период не удаляется")),
                 qPrintable(m_reports.errors.first()));
        QCOMPARE(period(1), QStringLiteral("2024-01-01..2024-01-31 # 0.00 0.00"));
        QCOMPARE(man.cdsRPeriod->recordCount(), 2);
        QVERIFY(!man.cdsRPeriod->hasPendingChanges());
        // All the errors were expected, and cleanup() would fail the test for them.
        m_reports.errors.clear();
    }

    /** Both actions are always enabled; without a connection they say so and open nothing. */
    void withoutConnection()
    {
        // A bare AppHarness rather than start(), which would connect. m_run stays empty in this
        // test.
        AppHarness run(m_dir.filePath(QStringLiteral("none.ini")));
        TfrmMain *main = run.main;
        main->UpdateActionsWorkingWithDB();
        QVERIFY(main->acChoosePeriod->isEnabled());
        QVERIFY(main->acRPeriodMan->isEnabled());
        fire(main->acChoosePeriod);
        fire(main->acRPeriodMan);
        // One message for each of the two actions.
        QCOMPARE(m_reports.boxes.size(), 2);
        for (const MessageBoxRecorder::Box &box : m_reports.boxes)
            QVERIFY2(box.text.startsWith(QStringLiteral("Нет соединения с базой данных")),
                     qPrintable(box.text));
        QVERIFY(!run.choosePeriod->isVisible());
        QVERIFY(!run.periodMan->isVisible());
    }
};

CORV_TEST_MAIN(TestPeriods)
#include "tst_periods.moc"
