// Opening a cached list from the database: the rows read straight into the list's compact
// form, and the incremental open whose rows come from the event loop.
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "data/CachedListModel.h"
#include "data/DataError.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace corv;
using namespace corv::data;

namespace {

// Large enough that an incremental open needs several steps and that rows such as 4000 and 4500
// exist. It does not divide by 3: 5000 / 3 is 1666, the count of rows whose KIND is "ключи".
constexpr int ManyRows = 5000;

// Renders a value together with its type name, so that comparing two descriptions fails on a
// changed type as well as on a changed value: an int 1 gives "int(1)", not just "1".
QString describe(const QVariant &v)
{
    // A Decimal is a custom type, so its text comes from its own toString instead of relying on
    // QVariant to convert it.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return QStringLiteral("Decimal(%1)").arg(v.value<Decimal>().toString());
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

} // namespace

// All tests share one database, and Qt Test runs the slots in the order declared here. A test that
// changes MANY has to put its rows back, because the later ones count on exactly ManyRows rows
// with their first names and kinds.
class TestCachedListFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readValuesAreWhatTheConnectionGives_data();
    void readValuesAreWhatTheConnectionGives();
    void equalTextsChangeOneRowAtATime();

    void incrementalOpenComesInSteps();
    void incrementalOpenLetsTheWindowsPaintFirst();
    void incrementalOpenCompletesOnDemand_data();
    void incrementalOpenCompletesOnDemand();
    void incrementalOpenReadsOneStateOfTheDatabase();
    void closingStopsTheFetch();
    void lostConnectionLeavesTheListIncomplete();
    void failureInsideAStepKeepsTheModelsInStep();

private:
    // Gives back a list that is set up but not yet open, so a test can attach spies or change the
    // fetch mode first. The parent owns it; with a null parent the caller must delete it.
    CachedList *manyRows(QObject *parent, db::Connection &db);

    // Declared before the connection and therefore destroyed after it: the database file lives in
    // this directory.
    QTemporaryDir m_dir;
    db::Connection m_db;
    // Kept after the first open so that a test can make a second connection to the same database.
    db::ConnectParams m_params;
};

void TestCachedListFetch::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(m_dir.isValid());
    m_params.database = m_dir.filePath(QStringLiteral("fetch.fdb"));
    m_params.password = QStringLiteral("masterkey");
    db::Connection::createDatabase(m_params);
    m_db.open(m_params);

    m_db.execute(QStringLiteral(
        "CREATE TABLE TYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, "
        "M DECIMAL(18,2), Q DECIMAL(18,3), N NUMERIC(9,2), F DOUBLE PRECISION, D DATE, "
        "T TIME, TS TIMESTAMP, C CHAR(4), V VARCHAR(20), O VARCHAR(8) CHARACTER SET OCTETS, "
        "TX BLOB SUB_TYPE TEXT, BO BOOLEAN)"));
    // The result of parse is not looked at, so pass only well-formed literals with a point as the
    // separator.
    const auto money = [](const char *t) {
        Decimal d;
        Decimal::parse(QString::fromLatin1(t), &d);
        return QVariant::fromValue(d);
    };
    // The first row holds a real value in every column. B lies beyond 32 bits, C is shorter than
    // its CHAR(4), and O gets an explicit length of 2 because its bytes are not text.
    const db::Params rows[] = {
        {{"ID", 1},
         {"S", -7},
         {"B", Q_INT64_C(9000000000)},
         {"M", money("-12.50")},
         {"Q", money("1.125")},
         {"N", money("3.10")},
         {"F", 0.1},
         {"D", QDate(2025, 12, 31)},
         {"T", QTime(10, 15, 30)},
         {"TS", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
         {"C", QStringLiteral("АБ")},
         {"V", QStringLiteral("Ёжик \u0098 №5")},
         {"O", QByteArray("\x01\xff", 2)},
         {"TX", QStringLiteral("длинный текст")},
         {"BO", true}},
        // Nulls, and texts the database keeps empty.
        {{"ID", 2},
         {"S", QVariant()},
         {"B", QVariant()},
         {"M", QVariant()},
         {"Q", QVariant()},
         {"N", QVariant()},
         {"F", QVariant()},
         {"D", QVariant()},
         {"T", QVariant()},
         {"TS", QVariant()},
         {"C", QString("")},
         {"V", QString("")},
         {"O", QVariant()},
         {"TX", QVariant()},
         {"BO", QVariant()}},
    };
    for (const auto &p : rows)
        m_db.execute(QStringLiteral("INSERT INTO TYPES VALUES (:ID, :S, :B, :M, :Q, :N, :F, "
                                    ":D, :T, :TS, :C, :V, :O, :TX, :BO)"),
                     p);

    m_db.execute(QStringLiteral("CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY, "
                                "NAME VARCHAR(30), KIND VARCHAR(10))"));
    // The loop runs in the server as a single statement, which spares 5000 separate inserts. Kinds
    // depend on the key alone: IDs 3, 6, 9 and so on get "ключи", the others "обувь".
    m_db.execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO MANY VALUES (:I, 'Заказчик ' || :I, "
                       "IIF(MOD(:I, 3) = 0, 'ключи', 'обувь')); I = I + 1; END END")
            .arg(ManyRows));
}

void TestCachedListFetch::cleanupTestCase()
{
    // Closed here, while the temporary directory still exists; the directory goes only with the
    // test object.
    m_db.close();
}

CachedList *TestCachedListFetch::manyRows(QObject *parent, db::Connection &db)
{
    auto *list = new CachedList(parent);
    list->setConnection(&db);
    list->setSql(QStringLiteral("SELECT * FROM MANY ORDER BY ID"));
    list->setUpdateTable(QStringLiteral("MANY"));
    // Incremental is the default for these tests. One that wants all rows from open() itself has
    // to switch this off before opening.
    list->setIncrementalFetch(true);
    return list;
}

// ---- values -------------------------------------------------------------------------------

void TestCachedListFetch::readValuesAreWhatTheConnectionGives_data()
{
    QTest::addColumn<bool>("declared");
    QTest::newRow("fields from the columns") << false;
    // Types that differ from the columns' go through the general conversion.
    QTest::newRow("declared fields of other types") << true;
}

// Fills two lists with the same query in two ways, one by open() on the connection and one by
// openFrom() on a finished result set, then compares them field by field. The second list is the
// yardstick, so most expected values need not be spelled out here.
void TestCachedListFetch::readValuesAreWhatTheConnectionGives()
{
    QFETCH(bool, declared);
    const QString sql = QStringLiteral("SELECT * FROM TYPES ORDER BY ID");
    // Has to run on both lists before they are filled, and identically, or the comparison would
    // measure the declarations and not the reading.
    const auto declare = [declared](CachedList &l) {
        if (!declared)
            return;
        // The declared types widen an integer, turn numbers and a boolean into text, turn a date
        // into a date with time, and change scales. With scale 2, for example, the stored 1.125
        // has to become 1.13.
        l.addDataField("ID", FieldType::BigInt);
        l.addDataField("S", FieldType::Decimal).setScale(1);
        l.addDataField("B", FieldType::String);
        l.addDataField("M", FieldType::Decimal).setScale(3);
        l.addDataField("Q", FieldType::Decimal).setScale(2); // rounded half away from zero
        l.addDataField("D", FieldType::DateTime);
        l.addDataField("C", FieldType::String);
        l.addDataField("V", FieldType::FixedChar);
        l.addDataField("BO", FieldType::String);
    };
    CachedList read, reference;
    declare(read);
    declare(reference);
    read.setConnection(&m_db);
    read.setSql(sql);
    read.open();
    reference.openFrom(m_db.select(sql));

    QCOMPARE(read.fieldCount(), reference.fieldCount());
    QCOMPARE(read.recordCount(), 2);
    for (int f = 0; f < read.fieldCount(); ++f) {
        const Field &a = read.field(f);
        const Field &b = reference.field(f);
        QCOMPARE(a.name(), b.name());
        QCOMPARE(a.size(), b.size());
        for (int r = 0; r < 2; ++r) {
            const QVariant va = a.valueAt(r), vb = b.valueAt(r);
            // Validity is compared apart from the description, so that a null on one side and a
            // value on the other cannot pass for equal.
            QVERIFY2(describe(va) == describe(vb) && va.isValid() == vb.isValid(),
                     qPrintable(QStringLiteral("%1, row %2: %3 against %4")
                                    .arg(a.name())
                                    .arg(r)
                                    .arg(describe(va), describe(vb))));
            // The shown text is checked too, since a value may match while its field formats it
            // differently.
            QCOMPARE(a.displayTextAt(r), b.displayTextAt(r));
        }
    }
    if (!declared) {
        QCOMPARE(read.valueAt(0, "V").toString(), QStringLiteral("Ёжик \u0098 №5"));
        // CHAR(4) pads with spaces: two letters come back followed by two blanks, and the list
        // does not trim them.
        QCOMPARE(read.valueAt(0, "C").toString(), QStringLiteral("АБ  ")); // as stored
        // An empty text is a value, not null: it is written back and found again as ''.
        QVERIFY(read.valueAt(1, "V").isValid());
        // QString() compares equal to an empty text, so this line alone would not tell '' from
        // null; the isValid() check before it does that.
        QCOMPARE(read.valueAt(1, "V").toString(), QString());
    }
}

// Guards the storage of repeated texts: setting a new KIND in one row must not reach other rows
// that hold the same text. Row indexes start at 0, so ID 3 is row 2 and ID 6 is row 5.
void TestCachedListFetch::equalTextsChangeOneRowAtATime()
{
    // Rows 3, 6, 9... share one "ключи", the others one "обувь".
    QScopedPointer<CachedList> list(manyRows(nullptr, m_db));
    // With this off, open() returns with all rows present and no event loop is needed.
    list->setIncrementalFetch(false);
    list->open();
    QCOMPARE(list->recordCount(), ManyRows);
    QCOMPARE(list->valueAt(ManyRows - 1, "NAME").toString(),
             QStringLiteral("Заказчик %1").arg(ManyRows));
    QVERIFY(list->locate("ID", 3));
    list->edit();
    list->fieldByName("KIND").setValue(QStringLiteral("гравировка"));
    // Checked while the edit is still open, to see that even an unposted value stays in its own
    // row.
    QCOMPARE(list->valueAt(5, "KIND").toString(), QStringLiteral("ключи"));
    list->cancel();
    // After the cancel the edited row itself must have its old text back.
    QCOMPARE(list->valueAt(2, "KIND").toString(), QStringLiteral("ключи"));

    list->edit();
    list->fieldByName("KIND").setValue(QStringLiteral("гравировка"));
    list->post();
    QCOMPARE(list->valueAt(5, "KIND").toString(), QStringLiteral("ключи"));
    QCOMPARE(list->pendingChangeCount(), 1);
    // A false result here means that nothing went wrong. The database count then confirms it: 1666
    // rows of "ключи" less the changed one leaves 1665.
    QVERIFY(!list->applyUpdates());
    QCOMPARE(m_db.select("SELECT COUNT(*) FROM MANY WHERE KIND = 'ключи'").rows[0][0].toInt(),
             ManyRows / 3 - 1);
    // Puts the row back in the database for the tests that follow; the open list still holds the
    // changed text.
    m_db.execute("UPDATE MANY SET KIND = 'ключи' WHERE ID = 3");

    // Names all differ: most are kept as read, without a string each.
    QCOMPARE(list->findRow("NAME", QStringLiteral("Заказчик 4500")), 4499);
    QVERIFY(list->locate("ID", 4000));
    list->edit();
    list->fieldByName("NAME").setValue(QStringLiteral("Новое имя"));
    list->post();
    // Row 4000 is ID 4001, the neighbour just after the edited record, which sits at row 3999.
    QCOMPARE(list->valueAt(4000, "NAME").toString(), QStringLiteral("Заказчик 4001"));
    QVERIFY(!list->applyUpdates());
    QCOMPARE(m_db.select("SELECT NAME FROM MANY WHERE ID = 4000").rows[0][0].toString(),
             QStringLiteral("Новое имя"));
    m_db.execute("UPDATE MANY SET NAME = 'Заказчик 4000' WHERE ID = 4000");
}

// ---- incremental open ---------------------------------------------------------------------

void TestCachedListFetch::incrementalOpenComesInSteps()
{
    // Owns the list. Being declared first it is destroyed last, so the model and the spies go
    // before the list they watch.
    QObject owner;
    CachedList *list = manyRows(&owner, m_db);
    CachedListModel model(list);
    QSignalSpy fetched(list, &CachedList::rowsFetched);
    QSignalSpy finished(list, &CachedList::fetchFinished);
    list->open();
    QVERIFY(list->isOpen());
    QVERIFY(list->isFetching());
    QVERIFY(!list->isComplete());
    // fetchedCount() only reports what has arrived. recordCount() would fetch the rest and defeat
    // the check, so it must not be used while a test looks at a half-read list.
    QCOMPARE(list->fetchedCount(), 0);
    QCOMPARE(model.rowCount(), 0);

    // This macro runs the event loop while it waits, and that is what brings the rows in.
    QTRY_VERIFY(list->isComplete());
    QCOMPARE(finished.count(), 1);
    QVERIFY(fetched.count() > 1);
    int next = 0;
    // Each signal carries the first and last row of its step, both inclusive. A step that ended at
    // row 99 must be followed by one that starts at 100, so a gap or an overlap fails here, and
    // after the last step next equals ManyRows.
    for (const QList<QVariant> &step : std::as_const(fetched)) {
        QCOMPARE(step.at(0).toInt(), next);
        next = step.at(1).toInt() + 1;
    }
    QCOMPARE(next, ManyRows);
    QCOMPARE(model.rowCount(), ManyRows);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(model.data(model.index(ManyRows - 1, 1)).toString(),
             QStringLiteral("Заказчик %1").arg(ManyRows));
    // The question is put to the class, not to one list: it covers fetches still under way in any
    // list.
    QVERIFY(!CachedList::fetchesPending());
}

/** A dialog shown right after the open (the sign-in) is painted before the rows come. */
void TestCachedListFetch::incrementalOpenLetsTheWindowsPaintFirst()
{
    QObject owner;
    CachedList *list = manyRows(&owner, m_db);
    list->open();
    // No window painted yet: the event loop turns, the rows wait.
    QElapsedTimer t;
    t.start();
    // Turns the loop for 15 ms without a paint event; the wait for a first paint has to last
    // longer than that.
    while (t.elapsed() < 15)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCOMPARE(list->fetchedCount(), 0);
    // A window's paint lets them come.
    QObject window;
    QEvent paint(QEvent::Paint);
    // A plain QObject can take the event, as this program runs without widgets. sendEvent delivers
    // at once and passes through the event filters set on the application object.
    QCoreApplication::sendEvent(&window, &paint);
    QTRY_VERIFY(list->isComplete());
    QCOMPARE(list->recordCount(), ManyRows);

    // With no window at all they come all the same, a moment later.
    list->close();
    // No paint is sent after this second open, so the fetch has to start by itself within the two
    // seconds allowed.
    list->open();
    QTRY_VERIFY_WITH_TIMEOUT(list->isComplete(), 2000);
    QCOMPARE(list->recordCount(), ManyRows);
}

void TestCachedListFetch::incrementalOpenCompletesOnDemand_data()
{
    using Act = std::function<void(CachedList &)>;
    // Each data row is a call that cannot be answered from part of the list. A failed check inside
    // a lambda leaves only the lambda; the test function still goes on to its own checks.
    QTest::addColumn<Act>("act");
    QTest::newRow("count") << Act([](CachedList &l) { QCOMPARE(l.recordCount(), ManyRows); });
    QTest::newRow("locate") << Act([](CachedList &l) { QVERIFY(l.locate("ID", ManyRows)); });
    QTest::newRow("last") << Act([](CachedList &l) {
        l.last();
        QCOMPARE(l.fieldByName("ID").asInt(), ManyRows);
    });
    QTest::newRow("edit") << Act([](CachedList &l) {
        l.edit();
        l.cancel();
    });
    QTest::newRow("filter") << Act([](CachedList &l) {
        l.setFilter([](const CachedList &q, int r) { return q.valueAt(r, "KIND") == "ключи"; });
        QCOMPARE(l.recordCount(), ManyRows / 3);
    });
    // The list under test serves here as the lookup source. The single order refers to customer
    // 5000, the last row, so the name is found only if the source has been read to its end.
    QTest::newRow("lookup into it") << Act([](CachedList &l) {
        CachedList orders;
        orders.addDataField("CUSTOMER", FieldType::Integer);
        orders.addLookupField("NAME", FieldType::String, &l, "CUSTOMER", "ID", "NAME");
        db::ResultSet rs;
        db::ColumnInfo c;
        c.name = "CUSTOMER";
        c.type = db::SqlType::Integer;
        rs.columns = {c};
        rs.rows = {{ManyRows}};
        orders.openFrom(rs);
        QCOMPARE(orders.valueAt(0, "NAME").toString(), QStringLiteral("Заказчик %1").arg(ManyRows));
    });
}

void TestCachedListFetch::incrementalOpenCompletesOnDemand()
{
    using Act = std::function<void(CachedList &)>;
    QFETCH(Act, act);
    QObject owner;
    CachedList *list = manyRows(&owner, m_db);
    list->open();
    // No event loop runs here: the list fetches what the call needs itself.
    act(*list);
    QVERIFY(list->isComplete());
    // For the filter row both counts are expected to be 1666, so fetchedCount() follows the filter
    // and is not the number of rows read from the database.
    QCOMPARE(list->fetchedCount(), list->recordCount());
}

void TestCachedListFetch::incrementalOpenReadsOneStateOfTheDatabase()
{
    QObject owner;
    CachedList *list = manyRows(&owner, m_db);
    list->open();
    // Takes the first 10 rows, so the reading has begun and 4990 rows are still to come when the
    // table changes.
    QVERIFY(list->fetchMore(10));
    // Gone from the table meanwhile, and committed: the open still shows the rows it began with.
    db::Transaction tx(m_db);
    const int deleted = m_db.execute(tx, "DELETE FROM MANY WHERE ID > 100");
    QCOMPARE(deleted, ManyRows - 100);
    // The new key lies past the end of the old rows, so a fetch that saw later commits would show
    // it as an extra last row.
    m_db.execute(tx, "INSERT INTO MANY VALUES (:I, 'новый', 'обувь')", {{"I", ManyRows + 1}});
    tx.commit();
    QTRY_VERIFY(list->isComplete());
    QCOMPARE(list->recordCount(), ManyRows);

    list->reopen();
    // A new open sees the committed state: the 100 rows left and the one inserted.
    QCOMPARE(list->recordCount(), 101);
    // Rebuilds MANY as initTestCase filled it, since later tests expect all of its rows.
    m_db.execute("DELETE FROM MANY");
    m_db.execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO MANY VALUES (:I, 'Заказчик ' || :I, "
                       "IIF(MOD(:I, 3) = 0, 'ключи', 'обувь')); I = I + 1; END END")
            .arg(ManyRows));
}

void TestCachedListFetch::closingStopsTheFetch()
{
    QObject owner;
    CachedList *list = manyRows(&owner, m_db);
    QSignalSpy finished(list, &CachedList::fetchFinished);
    list->open();
    QVERIFY(list->fetchMore(100));
    list->close();
    QVERIFY(!list->isFetching());
    QCOMPARE(list->fetchedCount(), 0);
    QVERIFY(!CachedList::fetchesPending());
    // Time for a step that was already queued to run, if closing had failed to cancel it. Closing
    // is not a finish, so no fetchFinished may come.
    QTest::qWait(20);
    QCOMPARE(finished.count(), 0);

    list->open();
    // The same list can be opened again after an interrupted fetch and starts from the first row.
    QCOMPARE(list->recordCount(), ManyRows);
}

void TestCachedListFetch::lostConnectionLeavesTheListIncomplete()
{
    // A connection of its own, so that closing it leaves the shared one working. It is declared
    // before the owner and so outlives the list that uses it.
    db::Connection other;
    other.open(m_params);
    QObject owner;
    CachedList *list = manyRows(&owner, other);
    QSignalSpy finished(list, &CachedList::fetchFinished);
    list->open();
    QVERIFY(list->fetchMore(100));
    other.close();

    // What came stays, and nothing takes it for the whole list.
    QVERIFY(!list->fetchMore(100));
    // fetchFinished tells that fetching is over, not that it succeeded; a receiver has to ask
    // isComplete() to know which.
    QCOMPARE(finished.count(), 1);
    QVERIFY(list->isOpen());
    QVERIFY(!list->isFetching());
    QVERIFY(!list->isComplete());
    QCOMPARE(list->fetchedCount(), 100);
    // fetchMore() reports the loss by returning false, while fetchAll() throws. The second round
    // checks that the error is remembered: a repeated call must not accept the 100 rows as the
    // whole list.
    for (int i = 0; i < 2; ++i) {
        bool thrown = false;
        try {
            list->fetchAll();
        } catch (const db::DatabaseError &e) {
            thrown = true;
            QVERIFY2(e.message().contains(QStringLiteral("соединение")), qPrintable(e.message()));
        }
        QVERIFY(thrown);
    }
    list->close();
    QVERIFY(!list->isFetching());
}

void TestCachedListFetch::failureInsideAStepKeepsTheModelsInStep()
{
    // Row 150 cannot be read: the rows before it came in the same step.
    QObject owner;
    auto *list = new CachedList(&owner);
    list->setConnection(&m_db);
    // N is text in the query but declared Integer below, so 'x' in row 150 fails in the conversion
    // while the query itself runs on.
    list->setSql(QStringLiteral("SELECT ID, IIF(ID = 150, 'x', '1') AS N FROM MANY ORDER BY ID"));
    list->addDataField("ID", FieldType::Integer);
    list->addDataField("N", FieldType::Integer);
    list->setIncrementalFetch(true);
    CachedListModel model(list);
    QSignalSpy current(list, &CachedList::currentRowChanged);
    list->open();
    // Drops the signals of the open, so that the count below covers the failing step alone.
    current.clear();
    QVERIFY(!list->fetchMore(1000));
    QVERIFY(!list->isComplete());
    QCOMPARE(list->fetchedCount(), 149);
    QCOMPARE(model.rowCount(), 149);
    QCOMPARE(list->currentRow(), 0);
    // The 149 good rows must still be announced: the model grows by them, and the current row is
    // reported once as it settles on row 0.
    QCOMPARE(current.count(), 1);
    QCOMPARE(model.data(model.index(148, 0)).toString(), QStringLiteral("149"));
}

// Runs with a QCoreApplication only, so no paint event arises unless a test sends one.
QTEST_GUILESS_MAIN(TestCachedListFetch)
#include "tst_cachedlistfetch.moc"
