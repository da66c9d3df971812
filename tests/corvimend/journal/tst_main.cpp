/*
 * Drives the journal's main window through whole program runs and checks the outcome in the
 * widgets, the cached lists and the database. A test writes a settings file, usually for a copy of
 * a template database, and start() shows the window and waits for start-up and list loading. It
 * then acts through actions, keys and tabs and reads back with label(), cell() and selectRow().
 * Modal dialogs block, so their handler is registered with whenModal before the step that opens
 * them. Runs share the globals GL, DM and frmMain; errors collect in one recorder, which cleanup()
 * requires to be empty.
 */
#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "core/IniFile.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "data/CachedListModel.h"
#include "journal/About.h"
#include "journal/DocCreate.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/OrderDay.h"
#include "platform/Process.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"
#include "ui/Scale.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QtTest>
#include <memory>

using corv::data::CachedList;

namespace {

/** The windows of one run of the program, built as the program builds them. */
struct Run : AppHarness
{
    using AppHarness::AppHarness;
};

// The panel is found by its object name, "SB" plus the index, so panel 2 is the label named SB2.
// findChild returns null for an unknown name, so the index must be that of an existing panel.
QString label(TfrmMain &w, int panel)
{
    return w.findChild<QLabel *>(QStringLiteral("SB%1").arg(panel))->text();
}

// The titles come in model order, so a position in this list is also a model column; cell()
// depends on that.
QStringList headers(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Finds the column by its visible title, which keeps the tests independent of the column order. An
// unknown title gives a marker text instead of an empty string, so the failed comparison says
// which column was wanted.
QString cell(const QTableView *grid, int row, const QString &title)
{
    const int column = headers(grid).indexOf(title);
    if (column < 0)
        return QStringLiteral("<no column %1>").arg(title);
    return grid->model()->index(row, column).data().toString();
}

// Null when the grid has a model of another class, so that a comparison with the expected list
// fails instead of crashing.
corv::data::CachedList *boundList(TfrmMain &w)
{
    auto *model = qobject_cast<corv::data::CachedListModel *>(w.DBG->model());
    return model ? model->list() : nullptr;
}

// A default-constructed QLocale follows the application's default locale, so the expected texts
// are not tied to one date format.
QString shortDate(const QVariant &v)
{
    return QLocale().toString(v.toDate(), QLocale::ShortFormat);
}

/** Runs an action from the event loop, as a click does: its errors reach the error handler. */
void fire(QAction *action)
{
    // The zero timer queues the trigger and processEvents() delivers it. If the action opens a
    // modal dialog, the dialog's own loop runs inside processEvents(), so this function returns
    // only after the dialog is closed. A disabled action does nothing when triggered.
    QTimer::singleShot(0, action, &QAction::trigger);
    QCoreApplication::processEvents();
}

/** Sets exactly the named rights of GL ("ZakView,SklInsert"); "all" grants every one. */
void setRights(const QString &names)
{
    // Pointers to members let one loop set every flag by its name. A right that is not in this
    // table keeps its value whatever the caller passes, "all" included.
    const std::pair<const char *, bool TGL::*> rights[] = {
        {"ZakView", &TGL::ZakView},       {"ZakInsert", &TGL::ZakInsert},
        {"ZakEdit", &TGL::ZakEdit},       {"ZakDelete", &TGL::ZakDelete},
        {"SklView", &TGL::SklView},       {"SklInsert", &TGL::SklInsert},
        {"SklEdit", &TGL::SklEdit},       {"SklDelete", &TGL::SklDelete},
        {"DostupBook", &TGL::DostupBook}, {"DostupBookUser", &TGL::DostupBookUser}};
    // Empty parts are skipped, so an empty string grants nothing and switches every listed right
    // off.
    const QStringList granted = names.split(',', Qt::SkipEmptyParts);
    // Each listed flag is assigned, not only the granted ones, so nothing lingers from an earlier
    // call: "ZakView" sets that flag and clears the other nine.
    for (const auto &[name, flag] : rights)
        GL.*flag = names == QLatin1String("all") || granted.contains(QLatin1String(name));
}

/** A database value as text: "null", ISO dates, money with its two decimals. */
QString dbText(const QVariant &v)
{
    // An invalid variant stands for a null column. Giving it a word of its own keeps null apart
    // from an empty text or a zero in the comparisons.
    if (!v.isValid())
        return QStringLiteral("null");
    // Tested before the general conversion, so that a number keeps the decimals it was read with:
    // an amount gives "0.00", a stock quantity "5.000".
    if (v.metaType() == QMetaType::fromType<corv::Decimal>())
        return v.value<corv::Decimal>().toString();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

/** Rows of a statement on the program's own connection; `id` binds :ID when given. */
corv::db::ResultSet selectRow(const QString &sql, const QVariant &id = {})
{
    // The default, an invalid variant, means that the statement has no :ID to bind. DM belongs to
    // the running program, so a run must be alive and connected here.
    if (!id.isValid())
        return DM->xConnection.select(sql);
    return DM->xConnection.select(sql, {{QStringLiteral("ID"), id}});
}

} // namespace

class TestMain : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    // Template with an empty journal. The tests work on copies, so what one of them changes does
    // not reach the next.
    TemplateDatabase m_fresh;
    // Template with demo orders, stock documents and operators, likewise used through copies only.
    TemplateDatabase m_demo;
    // Holds the settings files and goes, with its content, when the test object is destroyed.
    QTemporaryDir m_dir;
    /** A run kept across the rows of one data-driven test that only reads. */
    std::unique_ptr<Run> m_shared;
    // Says what m_shared was started for, as the test function, a slash and a variant, for example
    // "actionRights/demo". The part before the slash lets init() tell whether the run still
    // belongs to the current test.
    QString m_sharedKey;

    // Writes the file anew, so anything an earlier run stored under the same name is gone. `extra`
    // is appended as it stands after the database keys and must bring its own section header and
    // line ends.
    QString writeIni(const QString &name, const QString &dbPath, const QString &extra = {})
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".ini"));
        QFile f(path);
        // QVERIFY cannot be used in a function that returns a value, and without its settings file
        // no run makes sense, so the program stops here.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // Both values go into one arg() call, which replaces in a single pass: a "%2" inside the
        // path would not be taken for the placeholder.
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n%2")
                    .arg(dbPath, extra)
                    .toLocal8Bit());
        return path;
    }

    /** Where the window goes on a screen without a stored place: centred. */
    static QPoint defaultCorner(const QSize &outer)
    {
        // The available area leaves out taskbars and may not begin at 0, hence the added origin.
        // An 800 by 600 window on an area of 1920 by 1040 at (0, 0) gets the corner (560, 220).
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return {area.x() + (area.width() - outer.width()) / 2,
                area.y() + (area.height() - outer.height()) / 2};
    }

    /**
     * The default placement: at least the classic size scaled to our font, wide enough for
     * every column of the journal as far as the screen allows, centred on the screen.
     */
    static bool isDefaultPlacement(const QRect &outer)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize least = corv::ui::scaled(600, 400);
        // One pixel of tolerance, because an odd remainder has no exact half: 1921 - 800 leaves
        // 1121, which gives 560 here and 561 if rounded up. The size has only a lower bound, since
        // the columns may ask for more.
        return outer.width() >= least.width() && outer.height() >= least.height() &&
               area.contains(outer) &&
               qAbs(outer.topLeft().x() - defaultCorner(outer.size()).x()) <= 1 &&
               qAbs(outer.topLeft().y() - defaultCorner(outer.size()).y()) <= 1;
    }

    /** Starts the program on the settings file and waits until the start-up has run. */
    std::unique_ptr<Run> start(const QString &iniPath, TfrmMain::StartupStep afterConnect = {})
    {
        auto run = std::make_unique<Run>(iniPath);
        // The step has to be in place before show(), because showing the window sets off the
        // sequence that calls it. An empty step is not passed on, so the run keeps what its
        // constructor set up.
        if (afterConnect)
            run->main->setAfterConnect(std::move(afterConnect));
        run->main->show();
        // The start-up runs from the event loop once the window is shown.
        TfrmMain *w = run->main;
        // A text in panel 0 is the sign that start-up got through. The second condition ends the
        // wait when start-up closed the window instead, as a cancelled sign-in does. A timeout
        // only warns; the checks of the calling test then fail with a more exact message.
        if (!QTest::qWaitFor([w] { return !label(*w, 0).isEmpty() || !w->isVisible(); }))
            qWarning("the start-up sequence did not run");
        // The journal's rows come from the event loop once the windows are painted.
        if (!QTest::qWaitFor([] { return !corv::data::CachedList::fetchesPending(); }))
            qWarning("the lists did not load");
        // Delivers what is still queued after the last fetch, so that the test sees settled texts.
        QCoreApplication::processEvents();
        // The caller owns the run, and the window stays valid only as long as this pointer is
        // kept; tests hold `w` as a reference into it.
        return run;
    }

    /** The two memos of the About box, opened through its action. */
    QStringList aboutMemos(TfrmMain &w)
    {
        QStringList memos;
        // Registered before fire(), which does not return while the box is open. For the same
        // reason the handler may fill the local list by reference. The texts come back in the
        // order database, organization.
        whenModal([&memos](QWidget *modal) {
            for (const char *name : {"mmDataBase", "mmOrg"})
                memos << modal->findChild<QPlainTextEdit *>(QLatin1String(name))->toPlainText();
            QCOMPARE(modal->findChild<QLabel *>("lbVersion")->text(), "Версия: 1.1.6");
            // Closes the box; without it fire() would not return.
            QTest::keyClick(modal, Qt::Key_Return);
        });
        fire(w.acHelpAbout);
        return memos;
    }

    /**
     * Creates a document through Ctrl+N, choosing the kind by its name in the chooser;
     * `offered` gets the kinds the chooser listed.
     */
    void createThroughChooser(TfrmMain &w, const QString &kind, QStringList *offered)
    {
        // `kind` is copied, while `offered` is a plain pointer, so the caller's list must outlive
        // the dialog. Kinds are appended to it; a caller that uses the same list twice has to
        // clear it in between.
        whenModal([kind, offered](QWidget *modal) {
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("ListBox"));
            // The loop runs on after a match, because `offered` needs the complete list. If no
            // item has the wanted name, the row the dialog selected itself stays current.
            for (int i = 0; i < list->count(); ++i) {
                *offered << list->item(i)->text();
                if (list->item(i)->text() == kind)
                    list->setCurrentRow(i);
            }
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("Ok")),
                              Qt::LeftButton);
        });
        // A shortcut is matched only in the active window, so the key press has to wait for the
        // activation.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    }

private slots:
    void initTestCase()
    {
        // Built once and copied by each test. If one of them fails here, Qt Test runs none of the
        // test functions.
        QVERIFY(m_fresh.create(false));
        QVERIFY(m_demo.create(true));
        // From here on message boxes are recorded and answered with m_rec.answer, so no test waits
        // for a click on one.
        m_rec.install();
    }

    void init()
    {
        // Called before each data row as well, so the counts of boxes and errors start at zero for
        // every row.
        m_rec.clear();
        // The shared run survives from row to row, since "actionRights/demo" starts with the name
        // of the current function. Once another function begins, the run is ended, so that its
        // window and connection are out of the way.
        if (m_shared && !m_sharedKey.startsWith(QLatin1String(QTest::currentTestFunction())))
            m_shared.reset();
    }

    // init() is not called again after the last test, so a run still shared at that point is ended
    // here.
    void cleanupTestCase() { m_shared.reset(); }

    // An error that reached the program's handler fails the test even when its own checks passed.
    // A test that provokes an error on purpose has to clear the list itself.
    void cleanup() { QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n'))); }

    void freshDatabase()
    {
        const QString db = m_fresh.copy(QStringLiteral("fresh.fdb"));
        // Read from the copy before the program opens it. The period with the highest ID is the
        // one the status bar is expected to show.
        const QVariant d1 = selectValue(db, "SELECT FIRST 1 DATE_1 FROM RPERIOD ORDER BY ID DESC");
        const QVariant d2 = selectValue(db, "SELECT FIRST 1 DATE_2 FROM RPERIOD ORDER BY ID DESC");
        auto run = start(writeIni(QStringLiteral("fresh"), db));
        TfrmMain &w = *run->main;

        QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Корвименд"));
        QVERIFY(GL.Connected);
        QVERIFY(m_rec.boxes.isEmpty());
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: 0"));
        // No sign-in step was given, so there is no role name and the text ends after the colon.
        QCOMPARE(label(w, 1), QStringLiteral("Роль: "));
        QCOMPARE(label(w, 2),
                 QStringLiteral("РП: %1 - %2 (Открыт)").arg(shortDate(d1), shortDate(d2)));
        // The period's state is never cut off, whatever the font.
        QLabel *period = w.SBPanels[2];
        QVERIFY(period->contentsRect().width() >=
                period->fontMetrics().horizontalAdvance(period->text()));
        QVERIFY(w.cdsDocu->isOpen());
        QVERIFY(w.cdsDocs->isOpen());
        // The list is filtered by period through this parameter; a different value would show the
        // documents of another period.
        QCOMPARE(w.cdsDocu->param(QStringLiteral("RPERIOD_ID")).toInt(), GL.PeriodId);
        // The connect and reload actions exclude each other: with a connection only reloading is
        // on, and noDatabase() checks the reverse.
        QVERIFY(!w.acDBConnect->isEnabled());
        QVERIFY(w.acDocsReload->isEnabled());
        QVERIFY(!w.DBG->verticalHeader()->isVisible());

        // A directory action waits for its window, whatever the rights (the application
        // wires the colours' window: taken away here, as before it existed).
        setRights(QStringLiteral("all"));
        // An empty handler disables the action even though all rights are granted, so a failure
        // here cannot come from the rights.
        w.SetActionHandler(w.acBookColor, {});
        QVERIFY(!w.acBookColor->isEnabled());
        int opened = 0;
        w.SetActionHandler(w.acBookColor, [&opened] { ++opened; });
        QVERIFY(w.acBookColor->isEnabled());
        // Goes through the action rather than calling the handler, which shows that the two are
        // connected; a count of 1 rules out a double connection.
        fire(w.acBookColor);
        QCOMPARE(opened, 1);

        QCOMPARE(aboutMemos(w), QStringList({"База данных: " + db, "Организация: Мастерская"}));
        // Blanks instead of an empty string: a name made of spaces counts as missing too. The
        // second box shows the new text without a restart, so the name is read when the box opens.
        GL.NameOrg = QStringLiteral("  ");
        QCOMPARE(aboutMemos(w).value(1),
                 QStringLiteral("Организация: <название организации отсутствует>"));

        // Closing the main window ends the connection.
        w.close();
        // Checked while the run still exists, so it is the closing of the window, not the
        // destruction of the run, that ends the connection.
        QVERIFY(!DM->xConnection.isOpen());
    }

    void periodStates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The placeholders stay open in the data, because the dates are known only once the test
        // has its database copy. The UPDATE has no WHERE and so closes every period.
        QTest::newRow("closed") << "UPDATE RPERIOD SET ACT='#'"
                                << "РП: %1 - %2 (Закрыт)";
        // With no period there are no dates to show, so this text has no placeholders.
        QTest::newRow("none") << "DELETE FROM RPERIOD"
                              << "РП: < не выбран >";
    }

    void periodStates()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString db = m_fresh.copy(QStringLiteral("period.fdb"));
        // Must precede the statement of the row: "none" deletes the very records that hold these
        // dates.
        const QVariant d1 = selectValue(db, "SELECT FIRST 1 DATE_1 FROM RPERIOD ORDER BY ID DESC");
        const QVariant d2 = selectValue(db, "SELECT FIRST 1 DATE_2 FROM RPERIOD ORDER BY ID DESC");
        // Run before the start, since the program reads the period while starting up.
        execSql(db, {sql});
        auto run = start(writeIni(QStringLiteral("period"), db));
        // Calling arg() on a text without placeholders would draw a warning from Qt, so the "none"
        // text is left alone.
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(shortDate(d1), shortDate(d2));
        QCOMPARE(label(*run->main, 2), expected);
        // A closed or absent period still counts as a successful start: the list opens and reports
        // zero documents instead of a missing connection.
        QCOMPARE(label(*run->main, 0), QStringLiteral("Документов в списке: 0"));
    }

    void noDatabase()
    {
        // The directory does not exist either, so the path cannot be opened or created by
        // accident.
        const QString missing = m_dir.filePath(QStringLiteral("nowhere/absent.fdb"));
        auto run = start(writeIni(QStringLiteral("missing"), missing));
        TfrmMain &w = *run->main;

        QVERIFY(!GL.Connected);
        QCOMPARE(label(w, 0), QStringLiteral("<Соединения нет>"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Корвименд"));
        // Exactly one box: the failure is reported once, not again by each list that finds no
        // connection.
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("TL-MARVO"));
        // A Russian headline for a missing file; the connection message stays in the details.
        QVERIFY2(m_rec.boxes[0].text.startsWith(QStringLiteral("Файл базы данных не найден: ") +
                                                missing + u'.'),
                 qPrintable(m_rec.boxes[0].text));
        QVERIFY2(corv::ui::lastMessageBoxDetails().startsWith(
                     QStringLiteral("При подключении к базе данных ") + missing +
                     QStringLiteral(" произошла ошибка.")),
                 qPrintable(corv::ui::lastMessageBoxDetails()));
        // The mask leaves only the icon part of the flags, so the check does not depend on which
        // buttons the box has.
        QCOMPARE(m_rec.boxes[0].flags & 0x70, corv::ui::MB::IconError);
        QVERIFY(w.acDBConnect->isEnabled());
        QVERIFY(!w.acDocsReload->isEnabled());
        QVERIFY(!w.cdsDocu->isOpen());
        // No right opens anything without a connection.
        setRights(QStringLiteral("all"));
        // With all rights granted and an editor set, the absent connection is the only reason left
        // for the actions to be off. GL is a plain global, so the actions have to be told to look
        // at it again.
        w.SetDocuEditor([](bool) {});
        w.UpdateActionsWorkingWithDB();
        for (QAction *a : {w.acDocsNew, w.acDocsEdit, w.acDocsDelete, w.acDocsReload})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        const QString none = QStringLiteral("<Подключение к базе данных отсутствует>");
        // Both memos give the same text, the organization's as well, because its name cannot be
        // known without a connection.
        QCOMPARE(aboutMemos(w), QStringList({none, none}));

        // Tabs still switch without a connection, and nothing tries to read.
        w.tcDocs->setCurrentIndex(1);
        // The grid has switched to the other list, which was never opened: no rows, and the status
        // panel keeps its text instead of reporting zero documents.
        QCOMPARE(w.DBG->model()->rowCount(), 0);
        QCOMPARE(label(w, 0), QStringLiteral("<Соединения нет>"));
        w.close();
    }

    /** The About box names support only as the settings file does; no made-up address. */
    void aboutSupport_data()
    {
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("shown"); // web|mail, "-" for a hidden row
        // With neither key given, both rows and their heading are expected to be hidden.
        QTest::newRow("nobody named") << ""
                                      << "-|-";
        QTest::newRow("both") << "[Support]\r\nWeb=https://remont-servis.ru\r\n"
                                 "Mail=help@remont-servis.ru\r\n"
                              << "https://remont-servis.ru|help@remont-servis.ru";
        // One key alone: the two rows are hidden independently of each other, and the heading
        // stays because one row is left.
        QTest::newRow("mail only") << "[Support]\r\nMail=help@remont-servis.ru\r\n"
                                   << "-|help@remont-servis.ru";
    }

    void aboutSupport()
    {
        QFETCH(QString, support);
        QFETCH(QString, shown);
        // The missing database does not matter here, as the support data come from the settings
        // file. The message about it goes to m_rec.boxes, which cleanup() does not check.
        auto run = start(writeIni(QStringLiteral("about"), m_dir.filePath("none.fdb"), support));
        QStringList seen;
        bool supportLabel = false;
        // Capturing by reference works because fire() below returns only after the handler has
        // closed the box with Return.
        whenModal([&](QWidget *modal) {
            for (const char *name : {"lbWeb", "lbMail"}) {
                auto *l = modal->findChild<QLabel *>(QLatin1String(name));
                // Visibility is asked, not only the text, because a hidden label can still hold
                // one. A child is visible only while its window is shown, so this has to be read
                // while the box is open.
                seen << (l->isVisible() ? l->text() : QStringLiteral("-"));
            }
            supportLabel = modal->findChild<QLabel *>("lbSupport")->isVisible();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        fire(run->main->acHelpAbout);
        QCOMPARE(seen.join('|'), shown);
        // The heading is expected as soon as one row has something to show: for
        // "-|help@remont-servis.ru" it is visible, for "-|-" it is not.
        QCOMPARE(supportLabel, shown != QLatin1String("-|-"));
        run->main->close();
    }

    void afterConnectStep()
    {
        const QString db = m_fresh.copy(QStringLiteral("signin.fdb"));
        int calls = 0;
        // Starts as true, the failing value, so that the check below cannot pass if the step never
        // ran.
        bool journalSeen = true;
        auto run = start(writeIni(QStringLiteral("signin"), db), [&calls, &journalSeen] {
            ++calls;
            // Nobody has signed in yet: the journal's names stay hidden.
            journalSeen = frmMain->DBG->isVisible();
            return false; // a cancelled sign-in ends the program
        });
        // Once per start-up; a second call would ask the operator to sign in twice.
        QCOMPARE(calls, 1);
        QVERIFY(!journalSeen);
        // The window is closed from the event loop, hence the repeated check. Closing it also has
        // to end the connection that was opened before the sign-in.
        QTRY_VERIFY(!run->main->isVisible());
        QVERIFY(!DM->xConnection.isOpen());

        // Without a connection there is nobody to sign in.
        calls = 0;
        // The comma expression counts the call and then returns true. Were the step called by
        // mistake, it would let the program go on, and the count would give it away.
        auto noDb = start(writeIni(QStringLiteral("nosignin"), m_dir.filePath("none.fdb")),
                          [&calls] { return ++calls, true; });
        QCOMPARE(calls, 0);
        // Nobody can sign in, yet the program does not end: the window and the still empty grid
        // stay, so that the user can correct the connection.
        QVERIFY(noDb->main->isVisible());
        QVERIFY(noDb->main->DBG->isVisible());

        // Signed in: the journal shows, and with it the counts of the waiting orders, which
        // the sign-in does not wait for.
        run.reset();
        // Both earlier runs are dropped before the third one starts, so that frmMain and DM, used
        // below, refer to the new run alone.
        noDb.reset();
        // The expected text is empty, so an empty start value would prove nothing. This marker
        // disappears only if the step really ran, which journalSeen, still false from the first
        // run, cannot show.
        QString waitingAtSignIn = QStringLiteral("not asked");
        auto signedIn = start(writeIni(QStringLiteral("signedin"), m_fresh.copy("signed.fdb")),
                              [&journalSeen, &waitingAtSignIn] {
                                  waitingAtSignIn = frmMain->lblWaiting->text();
                                  return journalSeen = frmMain->DBG->isVisible(), true;
                              });
        QVERIFY(!journalSeen);
        QVERIFY(signedIn->main->DBG->isVisible());
        QCOMPARE(waitingAtSignIn, QString());
        // The expectation uses the same functions and the window's own date. The test therefore
        // checks when the counts appear, not how they are calculated.
        QCOMPARE(signedIn->main->lblWaiting->text(),
                 orderday::WaitCountsText(
                     orderday::CountWaiting(DM->xConnection, signedIn->main->Today())));
    }

    void countWaitsForTheWholeList()
    {
        const QString db = m_demo.copy(QStringLiteral("count.fdb"));
        // Only the orders of the latest period are counted, because the journal lists no others.
        const int orders = selectValue(db, "SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = "
                                           "(SELECT MAX(ID) FROM RPERIOD)")
                               .toInt();
        // With no orders there would be no moment at which the list is open but not yet full.
        QVERIFY(orders > 0);
        QString atSignIn;
        // Starts as true so that the check after the start fails if the step was not called.
        bool complete = true;
        // The sign-in comes before the orders' rows: the count must not look final then.
        auto run = start(writeIni(QStringLiteral("count"), db), [&] {
            atSignIn = label(*frmMain, 0);
            complete = frmMain->cdsDocu->isComplete();
            return true;
        });
        QVERIFY(!complete);
        // The rows so far, marked as not all.
        QVERIFY2(QRegularExpression(QStringLiteral("^Документов в списке: \\d+…$"))
                     .match(atSignIn)
                     .hasMatch(),
                 qPrintable(atSignIn));
        // The ellipsis is gone and the number equals the one read with SELECT, so a final-looking
        // text appears only with the full count.
        QTRY_COMPARE(label(*run->main, 0), QStringLiteral("Документов в списке: %1").arg(orders));
        QVERIFY(run->main->cdsDocu->isComplete());
    }

    void signInAtStartup_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Escape ends the program") << true;
        QTest::newRow("Ok signs in") << false;
    }
    void signInAtStartup()
    {
        QFETCH(bool, cancel);
        const QString db = m_demo.copy(QStringLiteral("operator.fdb"));
        const QString ini = writeIni(QStringLiteral("operator"), db);
        TfrmChooseOperator dialog;
        QString title;
        QStringList operators;
        // The dialog opens inside start(), so the handler has to be waiting before that. The
        // captured variables are declared above and outlive the call.
        whenModal([&](QWidget *modal) {
            title = modal->windowTitle();
            // A missing list leaves `operators` empty, and the size check below reports that
            // instead of a crash in the handler.
            if (auto *list = modal->findChild<QListWidget *>(QStringLiteral("ListBox")))
                for (int i = 0; i < list->count(); ++i)
                    operators << list->item(i)->text();
            // The demo administrator has no password.
            QTest::keyClick(modal, cancel ? Qt::Key_Escape : Qt::Key_Return);
        });
        auto run = start(ini, ShowChooseOperator);
        QCOMPARE(title, QStringLiteral("Оператор"));
        // The demo database has two operators. The administrator comes first, and pressing Return
        // without choosing anything signs him in, which gives the id 1 checked below.
        QCOMPARE(operators.size(), 2);
        QCOMPARE(operators.first(), QStringLiteral("Администратор"));
        const corv::IniFile settings(ini);
        if (!cancel) {
            QVERIFY(run->main->isVisible());
            QCOMPARE(GL.OperatorId, 1);
            QCOMPARE(label(*run->main, 1), QStringLiteral("Роль: Администратор"));
            // The placement is written only when the window closes. A section that exists already
            // would mean that it was stored during start-up.
            QVERIFY(!settings.hasSection(QStringLiteral("MainForm")));
            QCOMPARE(run->main->DBG->model()->rowCount(), run->main->cdsDocu->recordCount());
            QVERIFY(run->main->cdsDocu->recordCount() > 0);
            // Ctrl+N asks for the kind of the new document; Escape creates nothing.
            QString chooser;
            // Only the title is noted before Escape; an empty `chooser` afterwards means that the
            // shortcut opened nothing.
            whenModal([&chooser](QWidget *modal) {
                chooser = modal->windowTitle();
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            run->main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(run->main));
            // Taken before the key press, so that a row added too early, before the kind was
            // chosen, would show as a difference.
            const int before = run->main->cdsDocu->recordCount();
            QTest::keyClick(run->main, Qt::Key_N, Qt::ControlModifier);
            QTRY_COMPARE(chooser, QStringLiteral("Создать документ"));
            QCOMPARE(run->main->cdsDocu->recordCount(), before);
            run->main->close();
            // The signed-in case ends here; the rest applies to the cancelled sign-in.
            return;
        }
        QTRY_VERIFY(!run->main->isVisible());
        QVERIFY(!DM->xConnection.isOpen());
        // Zero means that nobody is signed in; a cancelled dialog must not leave an operator
        // behind.
        QCOMPARE(GL.OperatorId, 0);
        // The placement was stored on the way out, beside the connection settings.
        const QString section = QStringLiteral("MainForm");
        // The default size, centred on the screen.
        const QRect placed(settings.readString(section, QStringLiteral("Left")).toInt(),
                           settings.readString(section, QStringLiteral("Top")).toInt(),
                           settings.readString(section, QStringLiteral("Width")).toInt(),
                           settings.readString(section, QStringLiteral("Height")).toInt());
        // toInt() gives 0 for a text that is not a number, and a rectangle of no size fails the
        // least size, so keys that were not written are noticed too.
        QVERIFY2(isDefaultPlacement(placed), qPrintable(QDebug::toString(placed)));
        QCOMPARE(settings.readString(section, QStringLiteral("WindowState")),
                 QStringLiteral("wsNormal"));
        // Storing the placement must leave the rest of the file alone, or the next start would not
        // find its database.
        QCOMPARE(settings.readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
                 db);
    }

    void closingStoresThePlacement()
    {
        // The window starts maximized with smaller bounds stored beside that state, and closing
        // has to write all five values back unchanged. Storing the maximized geometry would
        // replace 500 by 350 with the size of the screen and leave the window no smaller place to
        // return to.
        const QString ini = writeIni(QStringLiteral("closing"), m_dir.filePath("none.fdb"),
                                     QStringLiteral("[MainForm]\r\nWindowState=wsMaximized\r\n"
                                                    "Left=30\r\nTop=40\r\nWidth=500\r\n"
                                                    "Height=350\r\n"));
        auto run = start(ini);
        QVERIFY(run->main->isMaximized());
        run->main->close();
        const corv::IniFile settings(ini);
        const QString section = QStringLiteral("MainForm");
        // The restored bounds of the maximized window, not the screen's.
        QCOMPARE(settings.readString(section, QStringLiteral("Left")), QStringLiteral("30"));
        QCOMPARE(settings.readString(section, QStringLiteral("Top")), QStringLiteral("40"));
        QCOMPARE(settings.readString(section, QStringLiteral("Width")), QStringLiteral("500"));
        QCOMPARE(settings.readString(section, QStringLiteral("Height")), QStringLiteral("350"));
        QCOMPARE(settings.readString(section, QStringLiteral("WindowState")),
                 QStringLiteral("wsMaximized"));
    }

    void demoRepairOrders()
    {
        const QString db = m_demo.copy(QStringLiteral("demo.fdb"));
        // One order gets a known series and number, which allows a literal comparison: 42 padded
        // to six digits is "000042", after the series and a blank.
        const int marked = selectValue(db, "SELECT MAX(ID) FROM DOCU").toInt();
        execSql(db,
                {QStringLiteral("UPDATE DOCU SET SERIES='АБ', NUMBER=42 WHERE ID=%1").arg(marked)});
        auto run = start(writeIni(QStringLiteral("demo"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);
        // findRow() returns -1 for an unknown id. A row of the list is also the row of the grid,
        // so the result can go straight into cell().
        const int markedRow = w.cdsDocu->findRow("ID", marked);
        QVERIFY(markedRow >= 0);
        QCOMPARE(cell(w.DBG, markedRow, "№"), QStringLiteral("АБ 000042"));

        // Counted by the program's own period, so that orders of earlier periods in the demo do
        // not disturb the comparison.
        const int count = selectValue(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE "
                                                         "RPERIOD_ID=%1")
                                              .arg(GL.PeriodId))
                              .toInt();
        QVERIFY2(count > 0, "the demo holds repair orders in its last period");
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(count));
        // Compares pointers: the grid has to show this very list, so that selecting a row in the
        // list and in the grid means the same record.
        QVERIFY(boundList(w) == w.cdsDocu);
        QCOMPARE(w.DBG->model()->rowCount(), count);
        QCOMPARE(headers(w.DBG),
                 QStringList({"Документ", "№", "Д/приема", "Д/выполн", "Заказчик", "Приемщик",
                              "Особые отметки", "Итого", "Итого с откл.", "Долг", "Статус"}));

        // The first row in the list's order, read straight from the database.
        const auto first = DM->xConnection.select(
            QStringLiteral("SELECT FIRST 1 D.SERIES, D.NUMBER, D.TOTAL, K.NAME, P.FIO "
                           "FROM DOCU D JOIN KINDDOC K ON K.ID=D.KINDDOC_ID "
                           "JOIN PRIEMSCHIK P ON P.ID=D.PRIEMSCHIK_ID "
                           "WHERE D.RPERIOD_ID=:P ORDER BY D.DATEP, D.NUMBER"),
            {{QStringLiteral("P"), GL.PeriodId}});
        const QString series = first.value(0, "SERIES").toString();
        const int number = first.value(0, "NUMBER").toInt();
        QCOMPARE(cell(w.DBG, 0, "№"), series + ' ' + IntToStrZ(number, 6));
        // Checks the shape apart from IntToStrZ, which the line before uses for its expectation: a
        // mistake in that function would not show in a comparison with itself.
        QVERIFY(QRegularExpression("^\\S+ \\d{6}$").match(cell(w.DBG, 0, "№")).hasMatch());
        QCOMPARE(cell(w.DBG, 0, "Документ"), first.value(0, "NAME").toString());
        QCOMPARE(cell(w.DBG, 0, "Приемщик"), first.value(0, "FIO").toString());
        // Compared as formatted text, since the grid shows money through the same formatting and
        // not as the bare number.
        QCOMPARE(cell(w.DBG, 0, "Итого"),
                 FormatMoney(first.value(0, "TOTAL").value<corv::Decimal>()));
        w.close();
    }

    void tabsAndReload()
    {
        const QString db = m_demo.copy(QStringLiteral("tabs.fdb"));
        // One stock document based on the first repair order, to show its title.
        execSql(db, {QStringLiteral("UPDATE DOCS SET DOCU_ID=(SELECT MIN(ID) FROM DOCU) "
                                    "WHERE ID=(SELECT MIN(ID) FROM DOCS)")});
        auto run = start(writeIni(QStringLiteral("tabs"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);
        // Row 1 is kept current and the last row is deleted later. With only two rows these would
        // be the same one; from three on they differ.
        QVERIFY(w.cdsDocu->recordCount() >= 3);

        // Stay on the second repair order across the tab switches.
        w.cdsDocu->setCurrentRow(1);
        // The id is kept, not the row number, since rows can move when the list is read again.
        const int docuId = w.cdsDocu->fieldByName("ID").asInt();

        w.tcDocs->setCurrentIndex(1);
        QCOMPARE(w.ActiveList(), w.cdsDocs);
        // The active list and the grid's model have to change together. Otherwise an action would
        // work on a record other than the one on the screen.
        QVERIFY(boundList(w) == w.cdsDocs);
        const int stock =
            DM->xConnection
                .select("SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID=:P", {{"P", GL.PeriodId}})
                .rows.first()
                .value(0)
                .toInt();
        QCOMPARE(w.DBG->model()->rowCount(), stock);
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(stock));
        QCOMPARE(headers(w.DBG), QStringList({"Документ", "Дата", "№", "Сумма", "Сумма реализ.",
                                              "Комментарий", "Основание (документ-услуга)"}));
        QVERIFY(DM->cdsDocuLU->isOpen());
        const auto based = DM->xConnection.select(
            QStringLiteral("SELECT S.ID, S.SUMMA, K.NAME, D.DATEP, D.SERIES, D.NUMBER FROM DOCS S "
                           "JOIN DOCU D ON D.ID=S.DOCU_ID JOIN KINDDOC K ON K.ID=D.KINDDOC_ID"));
        // The inner join leaves out stock documents without an order, so the one linked above is
        // the only match.
        QCOMPARE(based.rows.size(), 1);
        const int row = w.cdsDocs->findRow("ID", based.value(0, "ID"));
        QVERIFY(row >= 0);
        // The expected title is put together from the joined columns, while the grid has only the
        // order's id in the stock document to go by.
        QCOMPARE(cell(w.DBG, row, "Основание (документ-услуга)"),
                 DocuTitle(based.value(0, "NAME").toString(), based.value(0, "DATEP").toDate(),
                           based.value(0, "SERIES").toString(), based.value(0, "NUMBER").toInt()));
        QCOMPARE(cell(w.DBG, row, "Сумма"),
                 FormatMoney(based.value(0, "SUMMA").value<corv::Decimal>()));

        w.tcDocs->setCurrentIndex(0);
        QCOMPARE(w.ActiveList(), w.cdsDocu);
        // Each list keeps its own current row while the other one is shown.
        QCOMPARE(w.cdsDocu->fieldByName("ID").asInt(), docuId);

        // F5 reads the list again: a document deleted elsewhere disappears, the row stays.
        const int other = w.cdsDocu->valueAt(w.cdsDocu->recordCount() - 1, "ID").toInt();
        // Guards the test itself: deleting the current order would make the check that the row
        // stays pointless.
        QVERIFY(other != docuId);
        DM->xConnection.execute("DELETE FROM DOCU WHERE ID=:ID", {{"ID", other}});
        // Taken after the DELETE on purpose. The statement bypassed the list, which still holds
        // the row, so the reload has to bring exactly one row less.
        const int before = w.cdsDocu->recordCount();
        // Triggered directly instead of through fire(), so the list has been read again when the
        // call returns.
        w.acDocsReload->trigger();
        QCOMPARE(w.cdsDocu->recordCount(), before - 1);
        QCOMPARE(w.cdsDocu->fieldByName("ID").asInt(), docuId);
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(before - 1));
        w.close();
    }

    void placement_data()
    {
        QTest::addColumn<QString>("mainForm");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("maximized");
        // A negative width tells placement() to check for the default placement rather than for an
        // exact size.
        const QSize defaults(-1, 0); // the default placement
        QTest::newRow("defaults") << QString() << defaults << false;
        QTest::newRow("stored") << "Left=30\r\nTop=40\r\nWidth=700\r\nHeight=500\r\n"
                                   "WindowState=wsNormal\r\n"
                                << QSize(700, 500) << false;
        QTest::newRow("maximized") << "WindowState=wsMaximized\r\n" << QSize() << true;
        // The state is compared exactly: in this spelling it is not recognized, and the window
        // opens in its normal state.
        QTest::newRow("case matters") << "WindowState=wsmaximized\r\n" << defaults << false;
        // A width that cannot be read counts as not stored. It must not turn into 0 and make a
        // window nobody can use.
        QTest::newRow("not a number") << "Width=wide\r\n" << defaults << false;
    }

    void placement()
    {
        QFETCH(QString, mainForm);
        QFETCH(QSize, size);
        QFETCH(bool, maximized);
        // The section header is written only along with keys, so the "defaults" row tests a file
        // that has no such section.
        const QString extra = mainForm.isEmpty() ? QString() : "[MainForm]\r\n" + mainForm;
        auto run = start(writeIni(QStringLiteral("placement"), m_dir.filePath("none.fdb"), extra));
        QCOMPARE(run->main->isMaximized(), maximized);
        // Width and Height are the outer size, frame included.
        if (size.width() < 0)
            QTRY_VERIFY2(isDefaultPlacement(run->main->frameGeometry()),
                         qPrintable(QDebug::toString(run->main->frameGeometry())));
        else if (size.isValid())
            QTRY_COMPARE(run->main->frameGeometry().size(), size);
        run->main->close();
    }

    /** Whether every panel of the status bar shows its whole text, and the panels stand in
        their order inside the bar. */
    static QString statusBarCut(TfrmMain &w)
    {
        // Returns an empty string when all is well, otherwise a message about the first panel at
        // fault. Callers can so use it both as the condition and as the failure text.
        for (int i = 0; i < 6; ++i) {
            QLabel *p = w.SBPanels[i];
            const int text = p->fontMetrics().horizontalAdvance(p->text());
            // The width is measured in the label's own font. The indent takes its share of the
            // contents, so it is subtracted before comparing.
            if (p->contentsRect().width() - p->indent() < text)
                return QStringLiteral("panel %1 cuts \"%2\"").arg(i).arg(p->text());
            // right() is the last pixel inside the panel: a panel from 0 to 99 may be followed by
            // one at 100, but not at 99. The test of i + 1 keeps the last panel from looking for a
            // neighbour.
            if (i + 1 < 6 && p->geometry().right() >= w.SBPanels[i + 1]->geometry().left())
                return QStringLiteral("panel %1 overlaps the next").arg(i);
        }
        // The same counting applies here: in a bar 900 pixels wide the last usable pixel is 899.
        if (w.SBPanels[5]->geometry().right() >= w.statusBar()->width())
            return QStringLiteral("the last panel leaves the bar");
        return QString();
    }

    void statusBarWidths()
    {
        auto run = start(writeIni(QStringLiteral("widths"), m_dir.filePath("none.fdb")));
        TfrmMain &w = *run->main;
        // Wide: the panels have their widths for the classic font, scaled to ours.
        const int wide = corv::ui::scaled(900);
        w.resize(wide, 400);
        QTRY_COMPARE(w.statusBar()->width(), wide);
        // Entry 0 only keeps the indexes in line with the panels; the loop starts at 1 because the
        // first panel has no fixed width.
        const int nominal[6] = {0, 170, 210, 34, 34, 50};
        for (int i = 1; i < 6; ++i)
            QCOMPARE(w.SBPanels[i]->width(), corv::ui::scaled(nominal[i]));
        // The first panel takes what the others leave, at most the bar's width less 490
        // (the bar's spacing and size grip take a few pixels of that).
        QTRY_VERIFY(w.SBPanels[0]->width() > wide - corv::ui::scaled(490) - 80);
        // With a scale of 1 the bar is 900 wide, so the first panel must be wider than 900 - 490 -
        // 80 = 330 and at most 410.
        QVERIFY(w.SBPanels[0]->width() <= wide - corv::ui::scaled(490));
        QVERIFY2(statusBarCut(w).isEmpty(), qPrintable(statusBarCut(w)));
        // As narrow as it goes: the first panel does not keep the window wide.
        w.resize(w.minimumSize());
        // The window system may apply the new size later, hence the repeated comparison. The texts
        // have to fit even at this width, so the minimum must allow for them.
        QTRY_COMPARE(w.width(), w.minimumWidth());
        QTRY_VERIFY2(statusBarCut(w).isEmpty(), qPrintable(statusBarCut(w)));
        w.close();
    }

    /** At the default size a signed-in administrator reads every panel whole, the lock
        indicators on. */
    void statusBarTextsAtDefaultSize()
    {
        const QString db = m_demo.copy(QStringLiteral("texts.fdb"));
        auto run = start(writeIni(QStringLiteral("texts"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);
        // Set directly, without a sign-in, so UpdateStatusBar() below is needed to bring the role
        // into its panel.
        GL.RoleName = QStringLiteral("Администратор");
        // Filled in by hand, so that the widths are tested with both texts present whatever state
        // the keyboard is in.
        w.SBPanels[3]->setText(QStringLiteral("CAPS"));
        w.SBPanels[4]->setText(QStringLiteral("NUM"));
        w.UpdateStatusBar();
        QVERIFY(label(w, 0).startsWith(QStringLiteral("Документов в списке: ")));
        QVERIFY(label(w, 2).endsWith(QStringLiteral("(Открыт)")));
        QTRY_VERIFY2(statusBarCut(w).isEmpty(), qPrintable(statusBarCut(w)));
        // Checked after the texts were set: the longer role must not have pushed the window off
        // its centred place.
        QVERIFY2(isDefaultPlacement(w.frameGeometry()),
                 qPrintable(QDebug::toString(w.frameGeometry())));
        w.close();
    }

    void actionRights_data()
    {
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("editors");
        QTest::addColumn<bool>("canNew");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("canDelete");
        // The pattern behind the rows: creating needs the Insert right, opening needs View or Edit
        // together with an editor, and deleting needs the Delete right. Only the rights of the
        // list on the current tab count. The receiver, with View and Insert for both lists, can
        // therefore create and open on either tab but delete on neither.
        const QString allZak = "ZakView,ZakInsert,ZakEdit,ZakDelete";
        const QString allSkl = "SklView,SklInsert,SklEdit,SklDelete";
        const QString receiver = "ZakView,ZakInsert,SklView,SklInsert,DostupBook";
        // Rows on the demo lists first, then the empty ones: one start for each.
        // clang-format off
        QTest::newRow("orders, no right") << false << 0 << "" << true << false << false << false;
        // The View right alone enables the edit action, since a document is also opened through it
        // for reading.
        QTest::newRow("orders, ZakView") << false << 0 << "ZakView" << true << false << true << false;
        QTest::newRow("orders, ZakInsert") << false << 0 << "ZakInsert" << true << true << false << false;
        QTest::newRow("orders, ZakEdit") << false << 0 << "ZakEdit" << true << false << true << false;
        QTest::newRow("orders, ZakDelete") << false << 0 << "ZakDelete" << true << false << false << true;
        // Full rights on the stock side enable nothing on the orders tab; "stock, order rights" is
        // the same check the other way round.
        QTest::newRow("orders, stock rights") << false << 0 << allSkl << true << false << false << false;
        QTest::newRow("orders, receiver") << false << 0 << receiver << true << true << true << false;
        // Without an editor only opening is off. Creating and deleting do not depend on one.
        QTest::newRow("orders, no editor") << false << 0 << allZak << false << true << false << true;
        QTest::newRow("stock, no right") << false << 1 << "" << true << false << false << false;
        QTest::newRow("stock, SklView") << false << 1 << "SklView" << true << false << true << false;
        QTest::newRow("stock, SklInsert") << false << 1 << "SklInsert" << true << true << false << false;
        QTest::newRow("stock, SklEdit") << false << 1 << "SklEdit" << true << false << true << false;
        QTest::newRow("stock, SklDelete") << false << 1 << "SklDelete" << true << false << false << true;
        QTest::newRow("stock, order rights") << false << 1 << allZak << true << false << false << false;
        QTest::newRow("stock, receiver") << false << 1 << receiver << true << true << true << false;
        QTest::newRow("stock, no editor") << false << 1 << allSkl << false << true << false << true;
        // Creating needs no current row, so it stays on; opening and deleting have nothing to act
        // on, whatever the rights.
        QTest::newRow("orders, empty list") << true << 0 << "all" << true << true << false << false;
        QTest::newRow("stock, empty list") << true << 1 << "all" << true << true << false << false;
        // clang-format on
    }

    void actionRights()
    {
        QFETCH(bool, emptyList);
        QFETCH(int, tab);
        QFETCH(QString, rights);
        QFETCH(bool, editors);
        QFETCH(bool, canNew);
        QFETCH(bool, canEdit);
        QFETCH(bool, canDelete);
        // Only reads: the rows share a run on the demo lists, then one on empty lists.
        const QString key = QStringLiteral("actionRights/") + (emptyList ? "empty" : "demo");
        // The old run is ended before the new one starts. A plain assignment would destroy it only
        // after start() had returned, and for that time two runs would share GL and DM.
        if (!m_shared || m_sharedKey != key) {
            m_shared.reset();
            TemplateDatabase &base = emptyList ? m_fresh : m_demo;
            const QString db = base.copy(QStringLiteral("rights.fdb"));
            m_shared = start(writeIni(QStringLiteral("rights"), db));
            m_sharedKey = key;
        }
        TfrmMain &w = *m_shared->main;
        QVERIFY(GL.Connected);
        w.tcDocs->setCurrentIndex(tab);
        // Confirms that the chosen template suits the row; otherwise a disabled action could have
        // the wrong cause.
        QCOMPARE(w.ActiveList()->isEmpty(), emptyList);
        setRights(rights);
        // A lambda and nullptr have no common type for the conditional, so the lambda is converted
        // explicitly. The null case takes away the editor that the previous row left in the shared
        // run.
        w.SetDocuEditor(editors ? TfrmMain::EditorOpener([](bool) {}) : nullptr);
        w.SetDocsEditor(editors ? TfrmMain::EditorOpener([](bool) {}) : nullptr);
        // setRights() only writes the global flags, so the actions have to be evaluated again
        // before they are read.
        w.UpdateActionsWorkingWithDB();
        QCOMPARE(w.acDocsNew->isEnabled(), canNew);
        QCOMPARE(w.acDocsEdit->isEnabled(), canEdit);
        QCOMPARE(w.acDocsDelete->isEnabled(), canDelete);
    }

    void deleteDocument()
    {
        const QString db = m_demo.copy(QStringLiteral("delete.fdb"));
        // A stock document based on the first repair order keeps that order from going.
        execSql(db, {QStringLiteral("UPDATE DOCS SET DOCU_ID=(SELECT MIN(ID) FROM DOCU) "
                                    "WHERE ID=(SELECT MIN(ID) FROM DOCS)")});
        auto run = start(writeIni(QStringLiteral("delete"), db));
        TfrmMain &w = *run->main;
        setRights(QStringLiteral("ZakDelete,SklDelete"));
        w.UpdateActionsWorkingWithDB();
        CachedList &docu = *w.cdsDocu;
        // The number of rows in the list, which covers one period, while `stored` below counts the
        // whole table. The two are compared separately and need not be equal.
        const int count = docu.recordCount();
        const QString countSql = QStringLiteral("SELECT COUNT(*) FROM DOCU");
        const int stored = selectRow(countSql).rows.first().value(0).toInt();
        // The same MIN(ID) as in the UPDATE above, so this is the order that the stock document
        // refers to.
        const int based = selectRow("SELECT MIN(ID) FROM DOCU").rows.first().value(0).toInt();

        // A repair order nobody refers to.
        docu.setCurrentRow(docu.findRow("ID", based) == 0 ? 1 : 0);
        // The id and the question are taken now, because after a deletion the current row is
        // another one.
        const QVariant id = docu.fieldByName("ID").value();
        const QString question = "Удалить документ от " +
                                 shortDate(docu.fieldByName("DATEP").value()) + " № " +
                                 docu.fieldByName("NUMBER").value().toString() + " ?";

        // After No everything has to be as before: the row count, the current row and the table.
        m_rec.answer = corv::ui::MB::ResultNo;
        fire(w.acDocsDelete);
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].text, question);
        QCOMPARE(m_rec.boxes[0].flags, 36);
        QCOMPARE(docu.recordCount(), count);
        QCOMPARE(docu.fieldByName("ID").value(), id);
        QCOMPARE(selectRow(countSql).rows.first().value(0).toInt(), stored);

        // This answer stays set for the deletions further down, which do not set it again.
        m_rec.answer = corv::ui::MB::ResultYes;
        fire(w.acDocsDelete);
        QCOMPARE(m_rec.boxes.size(), 2);
        QCOMPARE(docu.recordCount(), count - 1);
        QCOMPARE(docu.findRow("ID", id), -1);
        QVERIFY(selectRow("SELECT ID FROM DOCU WHERE ID=:ID", id).isEmpty());
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(count - 1));

        // Refused: the row stays, read again, and the error reaches the error handling.
        docu.setCurrentRow(docu.findRow("ID", based));
        fire(w.acDocsDelete);
        QCOMPARE(m_rec.errors.size(), 1);
        // This error was expected. Left in the list, it would make cleanup() fail the test.
        m_rec.errors.clear();
        QCOMPARE(docu.recordCount(), count - 1);
        QCOMPARE(docu.fieldByName("ID").asInt(), based);
        // The refused deletion must not stay behind as a pending change, or the next save would
        // send it again and fail again.
        QVERIFY(!docu.hasPendingChanges());
        QVERIFY(!selectRow("SELECT ID FROM DOCU WHERE ID=:ID", based).isEmpty());
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(count - 1));

        // A stock document: its date and its number as typed.
        w.tcDocs->setCurrentIndex(1);
        CachedList &docs = *w.cdsDocs;
        const int stock = docs.recordCount();
        const QVariant docsId = docs.fieldByName("ID").value();
        // NUMBER is a text here, so it enters the question exactly as stored.
        const QString docsQuestion = "Удалить документ от " +
                                     shortDate(docs.fieldByName("DATEDOC").value()) + " № " +
                                     docs.fieldByName("NUMBER").asString() + " ?";
        fire(w.acDocsDelete);
        QCOMPARE(m_rec.boxes.last().text, docsQuestion);
        QCOMPARE(docs.recordCount(), stock - 1);
        QVERIFY(selectRow("SELECT ID FROM DOCS WHERE ID=:ID", docsId).isEmpty());
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(stock - 1));
        w.close();
    }

    void documentDate_data()
    {
        // DocumentDate keeps today's date inside the period. The 15th of December with a period
        // ending on 30 November gives 30 November, the 5th of October gives 1 November, and a date
        // on either border stays as it is.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("periodEnd");
        QTest::addColumn<QDate>("expected");
        const QDate dec31(2017, 12, 31);
        QTest::newRow("inside the period") << QDate(2017, 12, 28) << dec31 << QDate(2017, 12, 28);
        QTest::newRow("on its last day") << dec31 << dec31 << dec31;
        QTest::newRow("after its end")
            << QDate(2017, 12, 15) << QDate(2017, 11, 30) << QDate(2017, 11, 30);
        QTest::newRow("before its start: its first day")
            << QDate(2017, 10, 5) << QDate(2017, 11, 30) << QDate(2017, 11, 1);
        QTest::newRow("on its first day")
            << QDate(2017, 11, 1) << QDate(2017, 11, 30) << QDate(2017, 11, 1);
        // An invalid end stands for a missing period; there is nothing to limit the date, so today
        // is returned.
        QTest::newRow("no period") << QDate(2017, 12, 15) << QDate() << QDate(2017, 12, 15);
    }

    void documentDate()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, periodEnd);
        QFETCH(QDate, expected);
        // The start is not a column of its own but the first day of the end's month: 30 November
        // 2017 gives 1 November 2017. An invalid end gives an invalid start.
        const QDate periodStart =
            periodEnd.isValid() ? QDate(periodEnd.year(), periodEnd.month(), 1) : QDate();
        QCOMPARE(DocumentDate(today, periodStart, periodEnd), expected);
    }

    /**
     * February prepared ahead: January closed, February current before it starts. A receipt
     * made on 3 January is dated 1 February, not into the closed January, and the stock on
     * 15 February counts it.
     */
    void documentInAPeriodAhead()
    {
        const QString db = m_fresh.copy(QStringLiteral("ahead.fdb"));
        // The order matters: the only period is first moved to January, and closing it with the
        // end date 28 February then makes the next one. The goods get the fixed id 901, which the
        // statements below use.
        execSql(db, {QStringLiteral("UPDATE RPERIOD SET DATE_1='2027-01-01', DATE_2='2027-01-31'"),
                     QStringLiteral("INSERT INTO TOVAR (ID, GR_ID, NAME, EDIZM, CENA) "
                                    "VALUES (901, 0, 'Набойка', 'пара', 25)"),
                     QStringLiteral("EXECUTE PROCEDURE P_PERIOD_CLOSE((SELECT MAX(ID) FROM "
                                    "RPERIOD), '2027-02-28')")});
        auto run = start(writeIni(QStringLiteral("ahead"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);
        // Confirms the starting point: the period the program works in begins on the day after
        // January's end.
        QCOMPARE(GL.PeriodDate1, QDate(2027, 2, 1));
        // Stands in for a sign-in, which this run does not have.
        GL.OperatorId = 1;
        setRights(QStringLiteral("SklInsert"));
        w.UpdateActionsWorkingWithDB();
        // The window asks this function for the date, so the test does not depend on the real
        // calendar. The 3rd of January lies before the current period.
        w.Today = [] { return QDate(2027, 1, 3); };
        QList<int> edited;
        // Takes the place of the editor window and notes which record was current when it was
        // asked to open.
        w.SetDocsEditor([&](bool) { edited << w.cdsDocs->fieldByName("ID").asInt(); });
        w.tcDocs->setCurrentIndex(1);
        QStringList offered;
        createThroughChooser(w, QStringLiteral("Приход на склад"), &offered);
        // Also makes sure that edited[0] below exists.
        QCOMPARE(edited.size(), 1);
        QCOMPARE(selectRow("SELECT DATEDOC FROM DOCS WHERE ID=:ID", edited[0])
                     .value(0, "DATEDOC")
                     .toDate(),
                 QDate(2027, 2, 1));
        // The line is inserted by statement because no real editor is open; 5 pairs at 25 make
        // 125.
        DM->xConnection.execute(QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, "
                                               "SUMMA) VALUES (:ID, 901, 5, 25, 125)"),
                                {{QStringLiteral("ID"), edited[0]}});
        const corv::db::ResultSet stock =
            selectRow("SELECT KOLVO FROM P_NALICHD('2027-02-15') WHERE TOVAR_ID = 901");
        QCOMPARE(stock.rows.size(), 1);
        // The receipt dated 1 February falls before the 15th, so its 5 pairs are in stock.
        QCOMPARE(dbText(stock.value(0, "KOLVO")), QStringLiteral("5.000"));
        w.close();
    }

    void createDocuments()
    {
        const QString db = m_fresh.copy(QStringLiteral("create.fdb"));
        // The working period is November 2017; the documents are made in December.
        execSql(db,
                {QStringLiteral("UPDATE RPERIOD SET DATE_1='2017-11-01', DATE_2='2017-11-30'")});
        auto run = start(writeIni(QStringLiteral("create"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);
        // Goes into the new order as PRIEMSCHIK_ID, compared below with 1. The id has to exist in
        // the database, as the last step with 999 shows.
        GL.OperatorId = 1;
        setRights(QStringLiteral("ZakInsert,SklInsert"));
        w.UpdateActionsWorkingWithDB();
        // Two weeks after the period's end, so the documents must be dated on its last day
        // instead.
        w.Today = [] { return QDate(2017, 12, 15); };
        QList<int> docuEdited, docsEdited; // the rows' IDs the editors opened on as new
        QString countWhenEdited;
        // The editor is called while the new row is current, which is how it knows what to edit.
        // The panel's text is noted at that moment for a later check.
        w.SetDocuEditor([&](bool isNew) {
            QVERIFY(isNew);
            docuEdited << w.cdsDocu->fieldByName("ID").asInt();
            countWhenEdited = label(w, 0);
        });
        w.SetDocsEditor([&](bool isNew) {
            QVERIFY(isNew);
            docsEdited << w.cdsDocs->fieldByName("ID").asInt();
        });

        // A repair order in the empty database: number 1, dated on the period's last day.
        QStringList offered;
        createThroughChooser(w, QStringLiteral("Квитанция (ключи)"), &offered);
        QCOMPARE(offered,
                 QStringList({"Квитанция (обувь)", "Квитанция (ключи)", "Квитанция (гравировка)"}));
        // Checked first, since docuEdited[0] is used right after it.
        QCOMPARE(docuEdited.size(), 1);
        // While the editor is open the panel still shows the old count; it is updated only after
        // the editor returns.
        QCOMPARE(countWhenEdited, QStringLiteral("Документов в списке: 0"));
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: 1"));
        auto order = selectRow("SELECT * FROM DOCU WHERE ID=:ID", docuEdited[0]);
        QCOMPARE(order.rows.size(), 1);
        // Every default, as the database holds it; "null" for a null column.
        const std::pair<const char *, const char *> orderValues[] = {
            {"KINDDOC_ID", "2"},     {"SERIES", "АА"},        {"NUMBER", "1"},
            {"DATEP", "2017-11-30"}, {"DATEV", "2017-12-05"}, {"DATEVYD", "null"},
            {"VREMVYD", "null"},     {"GARANT", "3"},         {"ZAKAZCH_ID", "1"},
            {"STATUS", "0"},         {"PRIEMSCHIK_ID", "1"},  {"COMMENT", "null"},
            {"TOTAL", "0.00"},       {"OTKLTYPE", "0"},       {"OTKLPROC", "0"},
            {"OTKLSUM", "0.00"},     {"TOTAL_WOTKL", "0.00"}, {"RECEIVED", "0.00"},
            {"DEBT", "0.00"}};
        // DATEV, 5 December, lies five days after the document's own date of 30 November; counted
        // from today, the 15th, it would be the 20th.
        for (const auto &[column, expected] : orderValues)
            QCOMPARE(dbText(order.value(0, column)), QString::fromUtf8(expected));
        QCOMPARE(order.value(0, "RPERIOD_ID").toInt(), GL.PeriodId);

        // Cancelling the chooser creates nothing.
        whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        fire(w.acDocsNew);
        // The order made before is still the only one, so a cancelled choice leaves no half-made
        // row behind.
        QCOMPARE(w.cdsDocu->recordCount(), 1);

        // A stock document in the empty stock list: number 1.
        w.tcDocs->setCurrentIndex(1);
        // Needed because the helper appends: the kinds of the orders would otherwise stand before
        // those of the stock.
        offered.clear();
        createThroughChooser(w, QStringLiteral("Списание"), &offered);
        QCOMPARE(offered,
                 QStringList({"Приход на склад", "Расход со склада", "Реализация со склада",
                              "Оприходование излишков", "Списание"}));
        QCOMPARE(docsEdited.size(), 1);
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: 1"));
        auto stock = selectRow("SELECT * FROM DOCS WHERE ID=:ID", docsEdited[0]);
        QCOMPARE(stock.rows.size(), 1);
        // The chooser shows names, the record stores the id of the kind chosen there.
        QCOMPARE(stock.value(0, "KINDDOC_ID").toInt(), 108);
        QCOMPARE(stock.value(0, "RPERIOD_ID").toInt(), GL.PeriodId);
        QCOMPARE(stock.value(0, "NUMBER").toString(), QStringLiteral("1"));
        QCOMPARE(stock.value(0, "DATEDOC").toDate(), QDate(2017, 11, 30));
        QCOMPARE(stock.value(0, "SUMMA").value<corv::Decimal>().toString(), "0.00");
        QCOMPARE(stock.value(0, "COMMENT").toString(), QString());
        // Validity is tested, not the value: these columns must be null, while SUMMA above is a
        // stored zero.
        QVERIFY(!stock.value(0, "SUMMA_REALIZ").isValid());
        QVERIFY(!stock.value(0, "DOCU_ID").isValid());

        // After numbers up to 41 and 17, in a period ending on 31.12.2017 with today inside it.
        DM->xConnection.execute(QStringLiteral("UPDATE DOCU SET NUMBER=41"));
        // The stock number is a text column, hence the quotes; the next number still has to be
        // found by counting on from it.
        DM->xConnection.execute(QStringLiteral("UPDATE DOCS SET NUMBER='17'"));
        // Changed only in the program's memory, without touching the database. The start stays at
        // 1 November, so 28 December now lies inside the period.
        GL.PeriodDate2 = QDate(2017, 12, 31);
        w.Today = [] { return QDate(2017, 12, 28); };
        // Called directly with a kind's id, past the chooser; the numbering and the dates do not
        // depend on how the kind was picked.
        w.AppendNewDocu(1);
        w.AppendNewDocs(101);
        QCOMPARE(docuEdited.size(), 2);
        QCOMPARE(docsEdited.size(), 2);
        QVERIFY(docuEdited[1] != docuEdited[0]);
        order =
            selectRow("SELECT NUMBER, DATEP, DATEV, DATEVYD FROM DOCU WHERE ID=:ID", docuEdited[1]);
        // The highest number plus one: 41 gives 42.
        QCOMPARE(order.value(0, "NUMBER").toInt(), 42);
        QCOMPARE(order.value(0, "DATEP").toDate(), QDate(2017, 12, 28));
        // Five days on from 28 December, across the turn of the year.
        QCOMPARE(order.value(0, "DATEV").toDate(), QDate(2018, 1, 2));
        QVERIFY(!order.value(0, "DATEVYD").isValid());
        stock = selectRow("SELECT NUMBER, DATEDOC FROM DOCS WHERE ID=:ID", docsEdited[1]);
        // 17 plus one, stored as text again.
        QCOMPARE(stock.value(0, "NUMBER").toString(), QStringLiteral("18"));
        QCOMPARE(stock.value(0, "DATEDOC").toDate(), QDate(2017, 12, 28));
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: 2"));

        // Refused by the database (no such operator): nothing stored, no editor, no row left.
        GL.OperatorId = 999;
        const int orders = w.cdsDocu->recordCount();
        // Called directly and not from the event loop, so the exception arrives here and does not
        // get into the recorder that cleanup() checks.
        QVERIFY_THROWS_EXCEPTION(corv::db::DatabaseError, w.AppendNewDocu(1));
        QCOMPARE(w.cdsDocu->recordCount(), orders);
        // The failed row has to be taken back completely. A pending insert or a list still in
        // insert state would spoil the next action.
        QVERIFY(!w.cdsDocu->hasPendingChanges());
        QCOMPARE(w.cdsDocu->state(), CachedList::State::Browse);
        QCOMPARE(docuEdited.size(), 2);
        // All orders of this database lie in the one period, so here the table and the list hold
        // the same number.
        QCOMPARE(selectRow("SELECT COUNT(*) FROM DOCU").rows.first().value(0).toInt(), orders);
        w.close();
    }

    void terminationSignalClosesConnection()
    {
        const QString db = m_fresh.copy(QStringLiteral("signal.fdb"));
        auto run = start(writeIni(QStringLiteral("signal"), db));
        QVERIFY(GL.Connected);
        // To the process, as `kill` sends it: any thread may be the one to get it.
        corv::platform::requestOwnTermination();
        // The signal is dealt with later, from the event loop, so the window is watched until it
        // disappears. The connection has to be closed by then, as after an ordinary close.
        QTRY_VERIFY(!run->main->isVisible());
        QVERIFY(!DM->xConnection.isOpen());
        // The engine is still there for the next start, as the next process of the program.
        run.reset();
        // Opens the same file again, which also shows that the ended run left the database usable.
        auto again = start(writeIni(QStringLiteral("again"), db));
        QVERIFY(GL.Connected);
    }
};

int main(int argc, char **argv)
{
    // Called before the application object is created, so the handling is in place before any run
    // opens a window or a connection.
    corv::ui::Application::handleTerminationSignals();
    corv::ui::Application app(argc, argv);
    testsupport::setUpWindowTests();
    // Declared after `app` and therefore destroyed before it, so that what the test object still
    // holds goes while the application exists.
    TestMain test;
    // Returns a value other than zero when a test failed, which makes it the exit code of the
    // program.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main.moc"
