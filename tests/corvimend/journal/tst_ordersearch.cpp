/*
 * Checks the order search at three depths: ParseOrderQuery() and ScanDetector alone, FindOrders()
 * on real database copies, and the whole program driven by keys in its toolbar field and grid.
 * Nearly all expected ids and texts are read off the orders in fixtureSql(), which freshDatabase()
 * applies to a copy of the template; findIn() and start() both build on that. The window tests
 * register a whenModal() handler before the key press that opens the window and hand results out
 * through captured locals. GL and the message recorder are shared by the tests, so start() sets
 * the rights again and init() clears the recorder.
 */
#include "corvimend/periods/PeriodTestDb.h"
#include "corvimend/stock/StockTestDb.h"
#include "data/CachedList.h"
#include "journal/FindOrder.h"
#include "journal/OrderSearch.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

namespace {

/**
 * Two working periods, January 2020 closed and February open (the current one), and orders
 * in both that share numbers. Customers' names and phones are written in several ways.
 */
QStringList fixtureSql()
{
    // The mark tells the period's state: '#' is closed and '*' is open. otherOpenPeriod() reopens
    // January by writing '*' into the same column. 2020 is a leap year, hence 29 February.
    QStringList sql = periodsSql({{1, QDate(2020, 1, 1), QDate(2020, 1, 31), '#'},
                                  {2, QDate(2020, 2, 1), QDate(2020, 2, 29), '*'}});
    // Customers 10 and 12 have the same phone, once with a leading 8 and blanks and once as ten
    // bare digits, so a phone search has to compare digits and find both. Customers 10 and 11
    // share the letters "иванов" in different case. The doubled quote in the last row is SQL for a
    // single one.
    sql << "INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES (10, 'ИВАНОВ Пётр Сергеевич', "
           "'8 912 000 11 22')"
        << "INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES (11, 'иванова анна', '8(343)222-33-44')"
        << "INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES (12, 'Ёжикова Мария', '9120001122')"
        << "INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES (13, 'O''Brien', NULL)";
    // Only the fields that differ between the orders are listed; the INSERT below holds the rest
    // as constants.
    struct Order
    {
        int id, period;
        const char *series;
        int number;
        const char *date;
        int customer;
    };
    // Number 41 is carried by three orders: series АА in both periods and ББ in February. Numbers
    // 42 and 43 belong to one order each, so a scan of them has a single answer. Order 103 refers
    // to customer 1, which is not among those inserted above.
    const Order orders[] = {
        {101, 1, "АА", 41, "2020-01-10", 10}, {102, 2, "АА", 41, "2020-02-05", 11},
        {103, 2, "ББ", 41, "2020-02-06", 1},  {104, 1, "АА", 42, "2020-01-15", 12},
        {105, 2, "АА", 43, "2020-02-07", 13},
    };
    for (const Order &o : orders) {
        // Every order has the same money: 500 less 50 is 450, and 450 less the 100 received is
        // 350. foundRowTexts() and fieldAndResults() expect 450 and 350. Each arg() call fills the
        // lowest marker still left, so the calls must stay in the order of %1 to %6.
        sql << QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, "
                              "DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, "
                              "OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) VALUES (%1, 1, %2, '%3', "
                              "%4, '%5', %6, 1, 500, 1, 10, 50, 450, 100, 350)")
                   .arg(o.id)
                   .arg(o.period)
                   .arg(QString::fromUtf8(o.series))
                   .arg(o.number)
                   .arg(QLatin1String(o.date))
                   .arg(o.customer);
    }
    return sql;
}

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the matches.
QList<int> ids(const QList<OrderFound> &found)
{
    QList<int> out;
    for (const OrderFound &o : found)
        out << o.id;
    return out;
}

/** A clock the test moves by hand. */
struct FakeClock
{
    qint64 now = 1000;
    // The returned function points to this object, so the clock has to outlive the detector that
    // holds it. A change of `now` is seen at the next call.
    std::function<qint64()> fn()
    {
        return [this] { return now; };
    }
};

} // namespace

/** The journal's search for orders of every period, and the barcode scanner. */
class TestOrderSearch : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // Holds the settings files written by start(); the directory is deleted together with the test
    // object.
    QTemporaryDir m_dir;
    MessageBoxRecorder m_reports;

    // Each test passes a name of its own and so works on its own copy, where edits such as the
    // reopened period in otherOpenPeriod() cannot reach another test.
    QString freshDatabase(const QString &name)
    {
        const QString path = m_db.copy(name + QStringLiteral(".fdb"));
        execSql(path, pastSql(fixtureSql()));
        return path;
    }

    /** The program as it starts: connected through its settings file, shown, every right. */
    std::unique_ptr<AppHarness> start(const QString &name)
    {
        const QString db = freshDatabase(name);
        const QString ini = m_dir.filePath(name + QStringLiteral(".ini"));
        QFile f(ini);
        // QVERIFY cannot be used here, since it leaves by a plain return and this method has to
        // return a value. Without the settings file no later step makes sense, so the run stops.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(ini));
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                    .arg(db)
                    .toLocal8Bit());
        // Closed before the harness is built, so that the text is on disk when the program reads
        // its settings.
        f.close();
        auto run = std::make_unique<AppHarness>(ini);
        run->main->show();
        TfrmMain *w = run->main;
        // Waits for the connection, but gives up early if the main window has gone, as it would
        // after a failed start. Either way only a warning is printed, and the checks of the
        // calling test fail later.
        if (!QTest::qWaitFor([w] { return GL.Connected || !w->isVisible(); }))
            qWarning("the start-up sequence did not run");
        // The operator and rights are set once the start-up wait is over and before
        // UpdateActionsWorkingWithDB(), so that whatever it takes from GL comes from these values.
        GL.OperatorId = 1;
        GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = true;
        w->UpdateActionsWorkingWithDB();
        // Keyboard focus belongs to the active window only: without this step hasFocus() in
        // fieldAndResults() would be false even after Ctrl+F.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the journal did not become active");
        return run;
    }

    /** Digits as a scanner sends them, each key at once after the other, then Enter. */
    static void scan(QWidget *target, const QString &digits)
    {
        // Back in the journal after a window it opened has closed.
        target->window()->activateWindow();
        // A failure here returns from scan() alone. The calling test goes on, and its own check of
        // the opened order then fails too.
        QVERIFY(QTest::qWaitForWindowActive(target->window()));
        target->setFocus();
        // No delay is asked for between the keys, unlike typingIsNoScan(), which waits longer than
        // ScanDetector::MaxGapMs after each of them.
        for (const QChar c : digits)
            QTest::keyClick(target, char(c.unicode()));
        QTest::keyClick(target, Qt::Key_Return);
    }

    /** Runs a case of find_data on a database of its own, changed by `changes` first. */
    void findIn(const QString &name, const QStringList &changes)
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        // One database per name serves all data rows of a test, since the search only reads. The
        // map is static because the test function runs anew for every row.
        static QMap<QString, QString> paths;
        if (!paths.contains(name)) {
            paths.insert(name, freshDatabase(name));
            // Runs with the first row only. A second run of the DROP INDEX statements would fail,
            // as the indexes would be gone already.
            execSql(paths.value(name), changes);
        }
        const QString path = paths.value(name);
        corv::db::Connection db;
        db.open(localParams(path));
        // The text takes the same way as in the program, parser first and then database, and the
        // ids have to match in order too.
        QCOMPARE(ids(FindOrders(db, ParseOrderQuery(text))), expected);
        // Nothing the search was given changed anything.
        QCOMPARE(db.select("SELECT COUNT(*) FROM DOCU").rows.first().first().toInt(), 5);
        // Four customers come from fixtureSql() and one was there without it.
        QCOMPARE(db.select("SELECT COUNT(*) FROM ZAKAZCH").rows.first().first().toInt(), 5);
        db.close();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create());
        // The recorder stays installed for the whole run; init() only empties it, so that a check
        // for no errors speaks of the current test alone.
        m_reports.install();
    }
    void init() { m_reports.clear(); }

    void parse_data()
    {
        // The column names must match those used in QFETCH and QTEST in parse(), where they are
        // looked up as text at run time.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("series");
        QTest::addColumn<int>("number"); // -1: none
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("name");
        struct Case
        {
            const char *tag, *text, *series;
            int number;
            const char *phone, *name;
        };
        // An empty string or -1 means the parser must leave that part unset. Digits alone are read
        // by length: six give a number, seven a number and a phone piece, eleven with a leading 8
        // a phone without it, so 89120001122 becomes 9120001122. The short "8-912" keeps its 8, as
        // it is no whole phone. "Петров2" can be read both as series with number and as a name, so
        // both readings are filled.
        const Case cases[] = {
            {"series, blank, zeros", "АА 000041", "АА", 41, "", ""},
            {"series joined, lower case", " аа41 ", "АА", 41, "", ""},
            {"series with №", "АБ №7", "АБ", 7, "", ""},
            {"name with digits", "Петров2", "ПЕТРОВ", 2, "", "Петров2"},
            {"number", "41", "", 41, "", ""},
            {"barcode", "000041", "", 41, "", ""},
            {"seven digits: number or phone", "0001122", "", 1122, "0001122", ""},
            {"eleven digits with 8", "89120001122", "", -1, "9120001122", ""},
            {"phone +7", "+7 (912) 000-11-22", "", -1, "9120001122", ""},
            {"phone 8 with blanks", "8 912 000 11 22", "", -1, "9120001122", ""},
            {"phone piece keeps its 8", "8-912", "", -1, "8912", ""},
            {"name", "Иванов", "", -1, "", "Иванов"},
            {"name with quote", "O'Brien", "", -1, "", "O'Brien"},
            {"SQL text is a name", "x'; DELETE FROM DOCU; --", "", -1, "",
             "x'; DELETE FROM DOCU; --"},
            {"blank", "   ", "", -1, "", ""},
        };
        for (const Case &c : cases)
            QTest::newRow(c.tag) << QString::fromUtf8(c.text) << QString::fromUtf8(c.series)
                                 << c.number << QString::fromUtf8(c.phone)
                                 << QString::fromUtf8(c.name);
    }
    void parse()
    {
        QFETCH(QString, text);
        const OrderQuery q = ParseOrderQuery(text);
        QTEST(q.series, "series");
        // The number is optional, and QTEST needs a value of the column's own type, so a missing
        // one is turned into the -1 of the table.
        QTEST(q.number ? *q.number : -1, "number");
        QTEST(q.phoneDigits, "phone");
        QTEST(q.namePart, "name");
    }

    void scanDetector()
    {
        FakeClock clock;
        // With the test's clock in place of the real one, the gaps are exact and the test never
        // has to wait.
        ScanDetector d(clock.fn());
        // Moves the clock before each key and once more after the last, so that enter() also comes
        // one gap later. With six keys and a gap of 3 ms, Enter falls 21 ms after the start.
        auto type = [&](const QString &keys, int gapMs) {
            for (const QChar c : keys) {
                clock.now += gapMs;
                d.key(QString(c));
            }
            clock.now += gapMs;
        };
        type(QStringLiteral("000041"), 3);
        QCOMPARE(d.enter(), QStringLiteral("000041"));
        // A person types the same: too slow for a scanner.
        type(QStringLiteral("000041"), 150);
        // An empty answer means the digits were no scan, and Enter keeps its usual meaning.
        QCOMPARE(d.enter(), QString());
        // Digits typed by hand, then a scan: only the scan counts.
        type(QStringLiteral("12"), 200);
        // Together with the gap left by type() and the first gap of the scan, 200 + 500 + 5 = 705
        // ms lie between the typed 2 and the first scanned digit. That pause must drop "12", or
        // the answer would be 12000042.
        clock.now += 500;
        type(QStringLiteral("000042"), 5);
        QCOMPARE(d.enter(), QStringLiteral("000042"));
        // Too short for a receipt's barcode, or with a letter in it.
        type(QStringLiteral("4142"), 3);
        // Four quick digits are refused for their number alone, and the next case for the letter,
        // although its keys come just as fast.
        QCOMPARE(d.enter(), QString());
        type(QStringLiteral("000a041"), 3);
        QCOMPARE(d.enter(), QString());
        // Enter long after the digits is the operator's own.
        type(QStringLiteral("000041"), 3);
        clock.now += 400;
        // Asked before enter() and with no key in between: the digits have to expire by the clock
        // alone, here 403 ms after the last one.
        QVERIFY(!d.pending());
        QCOMPARE(d.enter(), QString());
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected"); // newest first
        // Order 102 is of 5 February and 101 of 10 January, so 102 comes first although both have
        // the same series and number.
        QTest::newRow("series and number, both periods") << "АА 000041" << QList<int>{102, 101};
        QTest::newRow("series joined, lower case") << "аа41" << QList<int>{102, 101};
        QTest::newRow("other series") << "ББ 41" << QList<int>{103};
        QTest::newRow("number of any series") << "41" << QList<int>{103, 102, 101};
        QTest::newRow("barcode digits") << "000042" << QList<int>{104};
        // The name is matched by a part of it and without regard to case: "иванов" is found in
        // "ИВАНОВ Пётр Сергеевич" and in "иванова анна".
        QTest::newRow("name in another case") << "иванов" << QList<int>{102, 101};
        QTest::newRow("upper case finds lower") << "ИВАНОВА АННА" << QList<int>{102};
        QTest::newRow("Ё in another case") << "ПЁТР" << QList<int>{101};
        QTest::newRow("ё at the start") << "ёжикова" << QList<int>{104};
        // The typed text comes down to 9120001122. That is the whole phone of customer 12 and the
        // end of customer 10's 89120001122, so orders 104 and 101 both match.
        QTest::newRow("phone +7 finds 8 and bare") << "+7 (912) 000-11-22" << QList<int>{104, 101};
        QTest::newRow("phone 8 with blanks") << "8 912 000 11 22" << QList<int>{104, 101};
        QTest::newRow("phone as eleven digits") << "89120001122" << QList<int>{104, 101};
        // The piece becomes 343222, which lies inside 83432223344, the digits of customer 11's
        // phone.
        QTest::newRow("phone piece") << "(343) 222" << QList<int>{102};
        QTest::newRow("name with a quote") << "o'brien" << QList<int>{105};
        // Here and in the next rows the text has to reach the database as a value to compare with,
        // never as part of the statement. findIn() also counts the orders and customers
        // afterwards.
        QTest::newRow("quotes and SQL") << "x'; DELETE FROM DOCU; --" << QList<int>{};
        QTest::newRow("always true") << "Иванов' OR '1'='1" << QList<int>{};
        // As a LIKE pattern "%" would match every name; taken as a plain character it occurs in
        // none.
        QTest::newRow("wildcard is a character") << "%" << QList<int>{};
        QTest::newRow("comment and union") << "' UNION SELECT * FROM PRIEMSCHIK /*" << QList<int>{};
        QTest::newRow("unknown number") << "АА 99" << QList<int>{};
        QTest::newRow("longer than a name") << QString(70, QLatin1Char('a')) << QList<int>{};
        // The first word alone would find two orders, so the empty list also shows that the
        // character the database cannot hold is not just dropped from the text.
        QTest::newRow("not in the code page") << "Иванов 😀" << QList<int>{};
    }
    void find() { findIn(QStringLiteral("find"), {}); }

    /** A workshop's database before the converter's completion has no indexes of its own. */
    void findWithoutIndexes_data() { find_data(); }
    void findWithoutIndexes()
    {
        // The rows of find_data() must come back the same and in the same order, so FindOrders()
        // may depend on these indexes neither for running nor for sorting.
        findIn(QStringLiteral("noindexes"),
               {"DROP INDEX IDX_DOCU_DATEP_ID_DESC", "DROP INDEX IDX_DOCU_NUMBER",
                "DROP INDEX IDX_DOCU_DATEP"});
    }

    void foundRowTexts()
    {
        // Sets the default for the whole process, later tests included. Under it a number is
        // written with a comma, yet toString() of the amounts below must keep the point.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QString path = freshDatabase(QStringLiteral("rows"));
        corv::db::Connection db;
        db.open(localParams(path));
        const QList<OrderFound> found = FindOrders(db, ParseOrderQuery("АА 42"));
        // Closed before the row is looked at, so serNum() and periodText() have to work from what
        // FindOrders() has already read.
        db.close();
        QCOMPARE(found.size(), 1);
        const OrderFound &o = found.first();
        QCOMPARE(o.serNum(), QStringLiteral("АА 000042"));
        QCOMPARE(o.customer, QStringLiteral("Ёжикова Мария"));
        QCOMPARE(o.total.toString(), QStringLiteral("450.00"));
        QCOMPARE(o.debt.toString(), QStringLiteral("350.00"));
        QCOMPARE(o.periodText(), QStringLiteral("01.01.2020 - 31.01.2020 (Закрыт)"));
    }

    /** The search field on the toolbar after the reload button, reached by Ctrl+F. */
    void fieldAndResults()
    {
        auto run = start(QStringLiteral("field"));
        TfrmMain *main = run->main;
        auto *field = main->findChild<QLineEdit *>(QStringLiteral("edFindOrder"));
        QVERIFY(field);
        const QList<QAction *> tools = main->ToolBar1->actions();
        const int reload = tools.indexOf(main->acDocsReload);
        // indexOf() gives -1 for an action that is not there, and reload + 1 would then quietly
        // mean the first button of the bar.
        QVERIFY(reload >= 0);
        QCOMPARE(main->ToolBar1->widgetForAction(tools.at(reload + 1))->findChild<QLineEdit *>(),
                 field);
        QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(field->hasFocus());

        typeText(field, QStringLiteral("иванов"));
        // These locals are filled from inside the modal windows and compared after the windows
        // have closed, when the widgets themselves may no longer be asked.
        int docId = 0;
        QString caption;
        int periodInEditor = 0;
        QStringList rows;
        whenModal(QStringLiteral("frmFindOrder"), [&](QWidget *w) {
            auto *find = static_cast<TfrmFindOrder *>(w);
            const QAbstractItemModel *m = find->DBGFound->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << m->index(r, c).data().toString();
                rows << cells.join(QLatin1Char('|'));
            }
            // The second row: the order of the closed period.
            find->DBGFound->selectRow(1);
            // Registered from within the first handler, because the editor opens on top of the
            // list while that is still running. It must be in place before the Return below.
            whenModal(QStringLiteral("frmDocu"), [&](QWidget *d) {
                docId = run->docu->DocId;
                caption = d->windowTitle();
                // Read while the editor is open: the program moves to the order's period for that
                // time, and the check further down wants it back on 2.
                periodInEditor = GL.PeriodId;
            });
            QTest::keyClick(find->DBGFound, Qt::Key_Return);
        });
        // The results are compared straight after this line without waiting, so the list and the
        // editor must both have opened and closed before keyClick() returns.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(m_reports.errors, QStringList());
        QCOMPARE(rows, (QStringList{QStringLiteral("05.02.2020|АА 000041|иванова анна|450,00|"
                                                   "350,00|01.02.2020 - 29.02.2020 (Открыт)"),
                                    QStringLiteral("10.01.2020|АА 000041|ИВАНОВ Пётр Сергеевич|"
                                                   "450,00|350,00|01.01.2020 - 31.01.2020 "
                                                   "(Закрыт)")}));
        QCOMPARE(docId, 101);
        // An order of a closed period opens for viewing only; compare the title for order 105 in
        // scanOpensOrder().
        QCOMPARE(caption, QStringLiteral("Просмотр"));
        QCOMPARE(periodInEditor, 1);
        // The journal is back on its own period.
        QCOMPARE(GL.PeriodId, 2);
        QVERIFY(GL.PeriodOpen);
        // February holds orders 102, 103 and 105, so the journal shows its own period's list again
        // and not January's two.
        QCOMPARE(main->cdsDocu->recordCount(), 3);
    }

    /** A receipt scanned with the journal's grid focused opens at once. */
    void scanOpensOrder()
    {
        auto run = start(QStringLiteral("scan"));
        TfrmMain *main = run->main;
        main->DBG->setFocus();
        // The journal stands on another order than the one scanned. Opening 104 therefore cannot
        // come from the current row, and the return to 105 can be checked.
        QVERIFY(main->cdsDocu->locate(QStringLiteral("ID"), 105));
        int docId = 0;
        QString caption;
        whenModal(QStringLiteral("frmDocu"), [&](QWidget *d) {
            docId = run->docu->DocId;
            caption = d->windowTitle();
        });
        scan(main->DBG, QStringLiteral("000042"));
        // Retried for a while, because the order may open only after the key press has been
        // handled.
        QTRY_COMPARE(docId, 104);
        QCOMPARE(caption, QStringLiteral("Просмотр"));
        QCOMPARE(GL.PeriodId, 2);
        QCOMPARE(m_reports.errors, QStringList());
        // Back on the journal's own row.
        QCOMPARE(main->cdsDocu->fieldByName(QStringLiteral("ID")).asInt(), 105);

        // An order of the current, open period opens for editing.
        docId = 0;
        whenModal(QStringLiteral("frmDocu"), [&](QWidget *d) {
            docId = run->docu->DocId;
            caption = d->windowTitle();
        });
        // Moves off order 105, so that its opening below is the work of the scan and not of Enter
        // on the current row.
        QVERIFY(main->cdsDocu->locate(QStringLiteral("ID"), 103));
        scan(main->DBG, QStringLiteral("000043"));
        QTRY_COMPARE(docId, 105);
        QCOMPARE(caption, QStringLiteral("Редактирование документа"));

        // A number that several orders carry lists them instead.
        int listed = -1;
        // Orders 101, 102 and 103 all have number 41, and a barcode has no series to choose by.
        // The start value -1 tells "no list opened" from an empty list.
        whenModal(QStringLiteral("frmFindOrder"),
                  [&](QWidget *w) { listed = static_cast<TfrmFindOrder *>(w)->Found().size(); });
        scan(main->DBG, QStringLiteral("000041"));
        QTRY_COMPARE(listed, 3);
    }

    /** An order of an earlier period that is still open is edited within its own period. */
    void otherOpenPeriod()
    {
        auto run = start(QStringLiteral("otheropen"));
        // Done after the start, with the journal already on February, so January is open but not
        // the current period.
        run->dm->xConnection.execute(QStringLiteral("UPDATE RPERIOD SET ACT = '*' WHERE ID = 1"));
        int docId = 0;
        int periodInEditor = 0;
        QString caption;
        whenModal(QStringLiteral("frmDocu"), [&](QWidget *d) {
            docId = run->docu->DocId;
            caption = d->windowTitle();
            periodInEditor = GL.PeriodId;
        });
        scan(run->main->DBG, QStringLiteral("000042"));
        QTRY_COMPARE(docId, 104);
        QCOMPARE(caption, QStringLiteral("Редактирование документа"));
        QCOMPARE(periodInEditor, 1);
        QCOMPARE(GL.PeriodId, 2);
        // The panel must show February again as well: putting GL.PeriodId back would not be enough
        // if the window still named January.
        QCOMPARE(run->main->SBPanels[2]->text(),
                 QStringLiteral("РП: 01.02.2020 - 29.02.2020 (Открыт)"));
    }

    /** Digits typed by hand and Enter in the grid open the journal's current order. */
    void typingIsNoScan()
    {
        auto run = start(QStringLiteral("typing"));
        TfrmMain *main = run->main;
        main->DBG->setFocus();
        QVERIFY(main->cdsDocu->locate(QStringLiteral("ID"), 103));
        int docId = 0;
        whenModal(QStringLiteral("frmDocu"), [&](QWidget *) { docId = run->docu->DocId; });
        // Number 42 is order 104, so taking these keys for a scan would open 104 and not the
        // current 103.
        for (const char c : {'0', '0', '0', '0', '4', '2'}) {
            QTest::keyClick(main->DBG, c);
            QTest::qWait(ScanDetector::MaxGapMs + 30);
        }
        // Typed digits can move the current row, as item views search by the keys they get. The
        // row is put back, so that Enter has a known order to open.
        main->cdsDocu->locate(QStringLiteral("ID"), 103);
        QTest::keyClick(main->DBG, Qt::Key_Return);
        QTRY_COMPARE(docId, 103);
    }
};

CORV_TEST_MAIN(TestOrderSearch)
#include "tst_ordersearch.moc"
