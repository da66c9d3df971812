/*
 * Runs the database scripts on real files and checks the resulting tables, triggers and procedures
 * through plain SQL. initTestCase builds three template files, and each test then works on its own
 * copy, so a test may damage its data freely. Helpers before the class write rows and turn stock
 * into short text such as "1=5.000/50.00", goods, quantity and sum, which the tests compare as a
 * whole. The sums are small enough to follow by hand. The scripts are located through the
 * CORVIMEND_SOURCE_DIR environment variable, which must be set before the run.
 */
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/SchemaCompleteness.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <iterator>
#include <memory>

using namespace corv;
using namespace corv::db;

namespace {

// With the variable unset the path starts at "/database/". initTestCase looks for one script first
// and reports the missing setting.
QString scriptPath(const QString &name)
{
    return qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/database/") + name;
}

// The scripts are decoded as UTF-8, since they hold Russian names that the tests compare later. An
// unreadable script ends the run, because no test can work without its template.
QString readScript(const QString &name)
{
    QFile f(scriptPath(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

ConnectParams paramsFor(const QString &path)
{
    ConnectParams p;
    p.database = path;
    p.password = QStringLiteral("masterkey");
    return p;
}

// A literal that does not parse is a mistake in the test, so it aborts the run instead of
// continuing with a default value.
Decimal dec(const char *text)
{
    Decimal d;
    if (!Decimal::parse(QString::fromLatin1(text), &d))
        qFatal("bad decimal literal %s", text);
    return d;
}

// A null or foreign value reads as a default Decimal, that is zero. Where null and zero mean
// different things, as with the closing value of a period, the tests ask isValid first.
Decimal decOf(const QVariant &v)
{
    return v.value<Decimal>();
}

/** First column of the first row; an invalid QVariant when there is no row. */
QVariant scalar(Connection &db, const QString &sql, const Params &params = {})
{
    const ResultSet rs = db.select(sql, params);
    return rs.rows.isEmpty() ? QVariant() : rs.rows.first().first();
}

// Reads any single integer, not just a COUNT: some tests fetch a column or a MAX through it. No
// row and NULL both come back as 0.
int count(Connection &db, const QString &sql, const Params &params = {})
{
    return scalar(db, sql, params).toInt();
}

/** Rows of TOVAR_ID, KOLVO, SUMMA as "id=kolvo/summa" joined by blanks, in the given order. */
QString stockText(const ResultSet &rs)
{
    // Quantities print with three decimals and sums with two, so "1=5.000/50.00" is 5 of goods 1
    // for 50.00. The text follows the order of the rows, and callers that need a fixed order must
    // put it in their query.
    QStringList parts;
    for (int r = 0; r < rs.rows.size(); ++r)
        parts << QStringLiteral("%1=%2/%3")
                     .arg(rs.value(r, QStringLiteral("TOVAR_ID")).toInt())
                     .arg(decOf(rs.value(r, QStringLiteral("KOLVO"))).toString(),
                          decOf(rs.value(r, QStringLiteral("SUMMA"))).toString());
    return parts.join(u' ');
}

// Asks the procedure that computes the stock of a date. Items whose movements cancel out are still
// listed, as "2=0.000/0.00".
QString stockAt(Connection &db, const QDate &date)
{
    return stockText(db.select(QStringLiteral("SELECT TOVAR_ID, KOLVO, SUMMA FROM P_NALICHD(:D) "
                                              "ORDER BY TOVAR_ID"),
                               {{QStringLiteral("D"), date}}));
}

// Reads the balances stored for a period, in contrast to stockAt, which has them computed.
// Comparing the two texts shows whether a close wrote the right figures.
QString openingStock(Connection &db, int periodId)
{
    return stockText(db.select(QStringLiteral("SELECT TOVAR_ID, KOLVO, SUMMA FROM OSTATOK "
                                              "WHERE RPERIOD_ID = :P ORDER BY TOVAR_ID"),
                               {{QStringLiteral("P"), periodId}}));
}

/** Small writers of test rows; keys of documents are explicit, lines take the trigger's. */
void addPeriod(Connection &db, int id, QDate d1, QDate d2, const char *act)
{
    // ACT is '*' for an open period and '#' for a closed one. The closing value SUM_OST1 is left
    // out and so starts as null.
    db.execute(QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT, "
                              "SUM_OST) VALUES (:ID, :D1, :D2, :ACT, 0, 0, 0)"),
               {{QStringLiteral("ID"), id},
                {QStringLiteral("D1"), d1},
                {QStringLiteral("D2"), d2},
                {QStringLiteral("ACT"), QString::fromLatin1(act)}});
}

// Writes a balance directly, so a test can also plant figures that do not agree with the
// documents.
void addOstatok(Connection &db, int period, int tovar, const char *kolvo, const char *summa)
{
    db.execute(QStringLiteral("INSERT INTO OSTATOK (RPERIOD_ID, TOVAR_ID, KOLVO, SUMMA) "
                              "VALUES (:P, :T, :K, :S)"),
               {{QStringLiteral("P"), period},
                {QStringLiteral("T"), tovar},
                {QStringLiteral("K"), QVariant::fromValue(dec(kolvo))},
                {QStringLiteral("S"), QVariant::fromValue(dec(summa))}});
}

// The document's ID also serves as its NUMBER, which keeps numbers distinct within a period and
// lets a test choose the number through the key. A default docuId stores NULL, meaning no link to
// a repair order.
void addDocs(Connection &db, int id, int kind, int period, QDate date, QVariant docuId = {})
{
    db.execute(QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, "
                              "SUMMA, DOCU_ID) VALUES (:ID, :K, :P, :D, :ID, 0, :DOCU)"),
               {{QStringLiteral("ID"), id},
                {QStringLiteral("K"), kind},
                {QStringLiteral("P"), period},
                {QStringLiteral("D"), date},
                {QStringLiteral("DOCU"), docuId}});
}

/** A goods line as the write-off inserts it: without ID and NPP. */
void addMove(Connection &db, int doc, int tovar, const char *kolvo, const char *cena)
{
    // The sum is rounded to kopecks here, as the insert expects it ready: 0.5 × 30 gives 15.00. ID
    // and NPP are left to the trigger.
    const Decimal k = dec(kolvo), c = dec(cena);
    db.execute(QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) "
                              "VALUES (:DOC, :T, :K, :C, :S)"),
               {{QStringLiteral("DOC"), doc},
                {QStringLiteral("T"), tovar},
                {QStringLiteral("K"), QVariant::fromValue(k)},
                {QStringLiteral("C"), QVariant::fromValue(c)},
                {QStringLiteral("S"), QVariant::fromValue(money(k * c))}});
}

// The order starts with all its sums at zero and is dated today, whatever dates its period has.
// Tests that depend on the date write their own INSERT.
void addDocu(Connection &db, int id, int period, int number)
{
    db.execute(
        QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                       "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                       "TOTAL_WOTKL, RECEIVED, DEBT, GARANT) "
                       "VALUES (:ID, 1, :P, 'АА', :N, CURRENT_DATE, 1, 1, 0, 0, 0, 0, 0, 0, "
                       "0, 3)"),
        {{QStringLiteral("ID"), id}, {QStringLiteral("P"), period}, {QStringLiteral("N"), number}});
}

/** One item line and one service line for a repair order. */
void addDocuLines(Connection &db, int docu)
{
    // The directory rows are inserted only where they are missing, so the helper can be called for
    // several orders in one database.
    db.execute(QStringLiteral("INSERT INTO PRODUCTGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) "
                              "SELECT 1, 0, 'Обувь', 1, 1 FROM RDB$DATABASE "
                              "WHERE NOT EXISTS (SELECT 1 FROM PRODUCTGR WHERE ID = 1)"));
    db.execute(QStringLiteral("INSERT INTO PRODUCT (ID, GR_ID, NAME) SELECT 1, 1, 'Сапоги' "
                              "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PRODUCT)"));
    db.execute(QStringLiteral("INSERT INTO USLUGA (ID, GR_ID, NAME, SUMMA) SELECT 1, 0, "
                              "'Набойки', 300 FROM RDB$DATABASE "
                              "WHERE NOT EXISTS (SELECT 1 FROM USLUGA)"));
    // Line keys and ordering numbers are drawn from the procedures, so lines of a second order do
    // not collide with those of the first.
    const int pId = db.executeProcedure(QStringLiteral("GET_PMOVES_ID")).rows[0][0].toInt();
    const int pNpp = db.executeProcedure(QStringLiteral("GET_PMOVES_NPP")).rows[0][0].toInt();
    db.execute(QStringLiteral("INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, NPP) "
                              "VALUES (:ID, :DOC, 1, 1, :NPP)"),
               {{QStringLiteral("ID"), pId},
                {QStringLiteral("DOC"), docu},
                {QStringLiteral("NPP"), pNpp}});
    const int uId = db.executeProcedure(QStringLiteral("GET_UMOVES_ID")).rows[0][0].toInt();
    const int uNpp = db.executeProcedure(QStringLiteral("GET_UMOVES_NPP")).rows[0][0].toInt();
    db.execute(QStringLiteral("INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) "
                              "VALUES (:ID, :DOC, 1, 1, 300, :NPP)"),
               {{QStringLiteral("ID"), uId},
                {QStringLiteral("DOC"), docu},
                {QStringLiteral("NPP"), uNpp}});
}

/** Goods 1..3 in group 1 below the root. */
void addGoods(Connection &db)
{
    // The group goes in before the goods that refer to it, and itself hangs below root 0, which
    // the initial data supplies.
    db.execute(QStringLiteral("INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) "
                              "VALUES (1, 0, 'Материалы', 1)"));
    db.execute(QStringLiteral("INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME, EDIZM, CENA) "
                              "VALUES (1, 1, 'А-1', 'Набойка', 'пара', 10)"));
    db.execute(QStringLiteral("INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME, EDIZM, CENA) "
                              "VALUES (2, 1, 'А-2', 'Клей', 'шт', 5)"));
    db.execute(QStringLiteral("INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME, EDIZM, CENA) "
                              "VALUES (3, 1, 'А-3', 'Шнурки', 'пара', 7)"));
}

// Counts and sums stay QVariant so that a test can tell null from zero: a period that is open has
// no closing value, which is not the same as a closing value of 0.
struct PeriodRow
{
    QDate date1, date2;
    QString act;
    QVariant docuCnt, docsCnt, sumOst, sumOst1;
};

// Reads one period as plain values. Stored counts and pending ones are added by the SQL from
// periodCountSql, so the result is the same before and after the pending rows are folded in.
PeriodRow period(Connection &db, int id)
{
    // The counts as the program reads them: the columns plus what is pending.
    using corv::db::schema::periodCountSql;
    const ResultSet rs = db.select(
        QStringLiteral("SELECT P.DATE_1, P.DATE_2, P.ACT, %1 AS DOCU_CNT, %2 AS DOCS_CNT, "
                       "P.SUM_OST, P.SUM_OST1 FROM RPERIOD P WHERE P.ID = :ID")
            .arg(periodCountSql(QStringLiteral("DOCU_CNT"), QStringLiteral("P")),
                 periodCountSql(QStringLiteral("DOCS_CNT"), QStringLiteral("P"))),
        {{QStringLiteral("ID"), id}});
    // An unknown period yields an empty row with invalid dates and variants instead of an error.
    if (rs.rows.isEmpty())
        return {};
    return {rs.value(0, QStringLiteral("DATE_1")).toDate(),
            rs.value(0, QStringLiteral("DATE_2")).toDate(),
            rs.value(0, QStringLiteral("ACT")).toString(),
            rs.value(0, QStringLiteral("DOCU_CNT")),
            rs.value(0, QStringLiteral("DOCS_CNT")),
            rs.value(0, QStringLiteral("SUM_OST")),
            rs.value(0, QStringLiteral("SUM_OST1"))};
}

/** "TABLE.COLUMN" -> "type/scale/length/notnull", and the column order of each table. */
struct Columns
{
    QMap<QString, QString> types;
    QMap<QString, QStringList> order;
};

Columns columnsOf(Connection &db)
{
    // Reads user tables from the system catalogue. A column counts as NOT NULL if either the
    // column or its domain says so, and sorting by field position makes the order list follow the
    // table's real layout.
    const ResultSet rs = db.select(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) AS T, TRIM(RF.RDB$FIELD_NAME) AS C, "
        "F.RDB$FIELD_TYPE AS FT, F.RDB$FIELD_SCALE AS FS, F.RDB$CHARACTER_LENGTH AS FL, "
        "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS NN "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    Columns c;
    for (int r = 0; r < rs.rows.size(); ++r) {
        const QString table = rs.value(r, QStringLiteral("T")).toString();
        const QString column = rs.value(r, QStringLiteral("C")).toString();
        // The four facts are packed into one string so that two schemas can be compared by a
        // single lookup. Null parts read as 0, such as the character length of a number.
        c.types.insert(table + u'.' + column, QStringLiteral("%1/%2/%3/%4")
                                                  .arg(rs.value(r, QStringLiteral("FT")).toInt())
                                                  .arg(rs.value(r, QStringLiteral("FS")).toInt())
                                                  .arg(rs.value(r, QStringLiteral("FL")).toInt())
                                                  .arg(rs.value(r, QStringLiteral("NN")).toInt()));
        c.order[table] << column;
    }
    return c;
}

// Collects the names of the user's procedures as a set, since their order carries no meaning and
// the comparison needs differences.
QSet<QString> proceduresOf(Connection &db)
{
    QSet<QString> names;
    const ResultSet rs =
        db.select(QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (const QVariantList &row : rs.rows)
        names << row.first().toString();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first, and feeds the
// rows of a method ending in _data to the one of the same name. In several tests the row's tag is
// itself input, the name of a constraint, procedure or table, so renaming a row changes what is
// tested.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void version_data();
    void version();
    void baseSchemaIsTheCurrentOneWithoutTheSteps();
    void foreignKeys_data();
    void foreignKeys();

    void keyAndOrderingSources_data();
    void keyAndOrderingSources();
    void largestNumbersAndKeysOfEmptyTables_data();
    void largestNumbersAndKeysOfEmptyTables();
    void largestStockDocumentNumber_data();
    void largestStockDocumentNumber();
    void largestRepairOrderNumber();
    void insertTriggersAssignKeys_data();
    void insertTriggersAssignKeys();
    void movesTriggerFillsIdAndNpp();

    void stockOnDate_data();
    void stockOnDate();
    void stockComponentsKeepTheirOrder();
    void stockWithoutOpenPeriod();
    void stockWithinPeriod();
    void periodCloseAndReopen();
    void closingKeepsTheStockOnEveryDate();
    void closedPeriodsRefuseChanges_data();
    void closedPeriodsRefuseChanges();
    void reopenedPeriodInTheMiddle();

    void paymentsKeepTheOrderInStep();
    void olderClientWritingReceivedMakesPayments();
    void closedPeriodOrderIsPaidAndIssued();

    void documentCascadesAndCounts();
    void periodDeletionTakesItsDocuments();
    void storesOfOnePeriodDoNotWaitForEachOther();
    void numbersAreUniqueAndNeverHandedOutTwice();

    void groupPath_data();
    void groupPath();
    void groupBelow_data();
    void groupBelow();

    void initialData();
    void demoData();

private:
    /** A fresh copy of one of the databases built in initTestCase. */
    std::unique_ptr<Connection> copyOf(const QString &templateName);
    void buildTemplate(const QString &name, const QStringList &scripts);
    /** Initial data with goods 1..3 and no working period. */
    std::unique_ptr<Connection> stockFixture();

    QTemporaryDir m_dir;
    // Numbers the copied files, since a test may ask for more than one copy and all lie in the
    // same folder.
    int m_copies = 0;
};

// Builds "base" from the 1.0.0 script, "schema" from the 1.1.6 script without data, and "initial"
// from 1.1.6 plus the starting data. Scripts run only here and in demoData; the other tests copy
// the finished files.
void TestSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(scriptPath(QStringLiteral("cm_1.1.6.sql"))),
             "CORVIMEND_SOURCE_DIR must name the source tree");
    buildTemplate(QStringLiteral("base"), {QStringLiteral("cm_1.0.0.sql")});
    buildTemplate(QStringLiteral("schema"), {QStringLiteral("cm_1.1.6.sql")});
    buildTemplate(QStringLiteral("initial"),
                  {QStringLiteral("cm_1.1.6.sql"), QStringLiteral("initial_data.sql")});
}

void TestSchema::buildTemplate(const QString &name, const QStringList &scripts)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".fdb"));
    Connection::createDatabase(paramsFor(path));
    Connection db;
    db.open(paramsFor(path));
    for (const QString &script : scripts)
        executeScript(db, readScript(script));
    // The template must be closed before copyOf duplicates the file, or the copy could miss pages
    // that were not yet written.
    db.close();
}

// Duplicates a template on the file level, which spares running the scripts for each test. A
// failed copy aborts the run, since the caller could not go on without a connection.
std::unique_ptr<Connection> TestSchema::copyOf(const QString &templateName)
{
    const QString path = m_dir.filePath(QStringLiteral("copy%1.fdb").arg(++m_copies));
    if (!QFile::copy(m_dir.filePath(templateName + QStringLiteral(".fdb")), path))
        qFatal("cannot copy the template database %s", qPrintable(templateName));
    auto db = std::make_unique<Connection>();
    db->open(paramsFor(path));
    return db;
}

std::unique_ptr<Connection> TestSchema::stockFixture()
{
    auto db = copyOf(QStringLiteral("initial"));
    // The starting data brings a period for the current month. Removing it lets tests create
    // periods with fixed dates and keys from 1, so that results do not depend on today.
    db->execute(QStringLiteral("DELETE FROM RPERIOD"));
    addGoods(*db);
    return db;
}

// ---------------------------------------------------------------------------------------------

void TestSchema::version_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");
    QTest::newRow("current") << "schema"
                             << "CM_1.1.6";
    QTest::newRow("base") << "base"
                          << "CM_1.0.0";
}

void TestSchema::version()
{
    QFETCH(QString, database);
    QFETCH(QString, expected);
    auto db = copyOf(database);
    // The procedure is called in both ways, executed and selected from. In Firebird a select
    // returns a row only if the procedure suspends, so the second call checks something the first
    // cannot.
    const ResultSet executed = db->executeProcedure(QStringLiteral("P_VERSION"));
    QCOMPARE(executed.value(0, QStringLiteral("VER_NAME")).toString(), expected);
    const ResultSet selected = db->select(QStringLiteral("SELECT VER_NAME FROM P_VERSION"));
    QCOMPARE(selected.rows.size(), 1);
    QCOMPARE(selected.rows[0][0].toString(), expected);
}

// Compares the schemas by subtraction: the current one minus the listed additions has to equal the
// base, with the same types, null flags and column order. Whoever adds a column, table or
// procedure to the current script has to extend the lists here.
void TestSchema::baseSchemaIsTheCurrentOneWithoutTheSteps()
{
    auto base = copyOf(QStringLiteral("base"));
    auto current = copyOf(QStringLiteral("schema"));
    const Columns b = columnsOf(*base);
    const Columns c = columnsOf(*current);

    // What the conversion steps add; everything else must be alike in both scripts.
    QStringList addedTables = {QStringLiteral("RPERIOD"),    QStringLiteral("OSTATOK"),
                               QStringLiteral("SDOCS"),      QStringLiteral("SMOVES"),
                               QStringLiteral("ROLETAB"),    QStringLiteral("RPERIOD_CNT"),
                               QStringLiteral("SIGNIN_FAIL")};
    // The program's own additions to the version.
    addedTables << QStringLiteral("AUDIT_LOG") << QStringLiteral("DOCU_STATUS")
                << QStringLiteral("PAYMENT") << QStringLiteral("NOTIFY_TEMPLATE")
                << QStringLiteral("NOTIFY_OUTBOX");
    // These columns were added to tables that the base already has. Columns of wholly new tables
    // are not listed by hand but taken from the current schema in the loop further down.
    QSet<QString> added = {
        QStringLiteral("DOCS.RPERIOD_ID"),   QStringLiteral("DOCU.DATEVYD"),
        QStringLiteral("UCHINFO.DVDELTA"),   QStringLiteral("ZAKAZCH.DTR"),
        QStringLiteral("PRIEMSCHIK.PASSWD"), QStringLiteral("PRIEMSCHIK.ROLE_ID"),
        QStringLiteral("DOCU.STATUS"),       QStringLiteral("ZAKAZCH.EMAIL"),
        QStringLiteral("ZAKAZCH.NOTIFY_OK")};
    for (const char *right :
         {"ZAK_VIEW", "ZAK_INSERT", "ZAK_EDIT", "ZAK_DELETE", "SKL_VIEW", "SKL_INSERT", "SKL_EDIT",
          "SKL_DELETE", "DOSTUP_BOOK", "DOSTUP_BOOKUSER"})
        added << QStringLiteral("PRIEMSCHIK.") + QString::fromLatin1(right);
    // If a listed table is absent from the current schema, it contributes no columns here and its
    // absence goes unnoticed by this set alone.
    for (const QString &table : addedTables)
        for (const QString &column : c.order.value(table))
            added << table + u'.' + column;

    QSet<QString> onlyInCurrent;
    for (auto it = c.types.cbegin(); it != c.types.cend(); ++it)
        if (!b.types.contains(it.key()))
            onlyInCurrent << it.key();
    // Set equality works both ways: an addition nobody listed fails, and so does a listed column
    // that the script does not create.
    QCOMPARE(onlyInCurrent, added);

    for (auto it = b.types.cbegin(); it != b.types.cend(); ++it) {
        // The opposite direction: no base column may be lost, and each must keep its type, scale,
        // length and null flag.
        QVERIFY2(c.types.contains(it.key()), qPrintable(it.key() + " is missing in 1.1.6"));
        QVERIFY2(c.types.value(it.key()) == it.value(), qPrintable(it.key() + " differs"));
    }
    for (auto it = b.order.cbegin(); it != b.order.cend(); ++it) {
        QStringList currentOrder = c.order.value(it.key());
        // Added columns are dropped before comparing, so a new one may stand anywhere as long as
        // the old ones keep their order: base A, B matches current A, X, B but not B, A.
        currentOrder.removeIf([&](const QString &col) { return !it.value().contains(col); });
        QCOMPARE(currentOrder, it.value());
    }

    const QSet<QString> baseProcedures = proceduresOf(*base);
    const QSet<QString> currentProcedures = proceduresOf(*current);
    QVERIFY(currentProcedures.contains(baseProcedures));
    const QSet<QString> addedProcedures = {QStringLiteral("GET_RPERIOD_ID"),
                                           QStringLiteral("GET_MAX_USLUGA_ID"),
                                           QStringLiteral("GET_MAX_PRODUCT_ID"),
                                           QStringLiteral("GET_MAX_TOVAR_ID"),
                                           QStringLiteral("GET_MAX_COLOR_ID"),
                                           QStringLiteral("GET_MAX_MATERIAL_ID"),
                                           QStringLiteral("GET_MAX_COMMENT_ID"),
                                           QStringLiteral("GET_MAX_ZAKAZCH_ID"),
                                           QStringLiteral("GET_MAX_PRIEMSCHIK_ID"),
                                           QStringLiteral("P_NALICHD1"),
                                           QStringLiteral("P_NALICHD"),
                                           QStringLiteral("P_NALICHALL"),
                                           QStringLiteral("P_PERIOD_CLOSE"),
                                           QStringLiteral("P_PERIOD_OPEN"),
                                           QStringLiteral("P_PERIOD_LOCK"),
                                           QStringLiteral("P_RPERIOD_CNT_FOLD"),
                                           QStringLiteral("GET_DOCU_NUMBER"),
                                           QStringLiteral("GET_DOCS_NUMBER"),
                                           QStringLiteral("P_AUDIT")};
    // The earlier check only shows that no base procedure was lost. The difference must equal the
    // list exactly, so a new procedure has to be entered there too.
    QCOMPARE(QSet<QString>(currentProcedures).subtract(baseProcedures), addedProcedures);
}

// The tag of each row is the constraint's name, which the test looks up in the catalogue. The flag
// covers the delete rule and the update rule together.
void TestSchema::foreignKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("cascade");

    QTest::newRow("FK_DOCS_2") << "DOCS"
                               << "KINDDOC_ID"
                               << "KINDDOC" << false;
    QTest::newRow("FK_DOCS_4") << "DOCS"
                               << "RPERIOD_ID"
                               << "RPERIOD" << true;
    QTest::newRow("FK_DOCS_5") << "DOCS"
                               << "DOCU_ID"
                               << "DOCU" << false;
    QTest::newRow("FK_MOVES_2") << "MOVES"
                                << "TOVAR_ID"
                                << "TOVAR" << false;
    QTest::newRow("FK_MOVES_3") << "MOVES"
                                << "DOC_ID"
                                << "DOCS" << true;
    QTest::newRow("FK_DOCU_2") << "DOCU"
                               << "RPERIOD_ID"
                               << "RPERIOD" << true;
    QTest::newRow("FK_PMOVES_1") << "PMOVES"
                                 << "DOC_ID"
                                 << "DOCU" << true;
    QTest::newRow("FK_UMOVES_1") << "UMOVES"
                                 << "DOC_ID"
                                 << "DOCU" << true;
    QTest::newRow("FK_OSTATOK_2") << "OSTATOK"
                                  << "TOVAR_ID"
                                  << "TOVAR" << false;
    QTest::newRow("FK_OSTATOK_4") << "OSTATOK"
                                  << "RPERIOD_ID"
                                  << "RPERIOD" << true;
    QTest::newRow("FK_PRIEMSCHIK_1") << "PRIEMSCHIK"
                                     << "ROLE_ID"
                                     << "ROLETAB" << false;
    QTest::newRow("FK_SDOCS_1") << "SDOCS"
                                << "KINDDOC_ID"
                                << "KINDDOC" << false;
    QTest::newRow("FK_SDOCS_6") << "SDOCS"
                                << "RPERIOD_ID"
                                << "RPERIOD" << true;
    QTest::newRow("FK_SMOVES_1") << "SMOVES"
                                 << "SDOC_ID"
                                 << "SDOCS" << true;
    QTest::newRow("FK_SMOVES_2") << "SMOVES"
                                 << "TOVAR_ID"
                                 << "TOVAR" << false;
}

void TestSchema::foreignKeys()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, target);
    QFETCH(bool, cascade);
    auto db = copyOf(QStringLiteral("schema"));
    // Follows the chain from the foreign key to the unique key it refers to, whose table is the
    // target. The column comes from the segments of the index behind the foreign key.
    const ResultSet rs = db->select(
        QStringLiteral(
            "SELECT TRIM(RC.RDB$RELATION_NAME) AS T, TRIM(SEG.RDB$FIELD_NAME) AS C, "
            "TRIM(PK.RDB$RELATION_NAME) AS TARGET, TRIM(REF.RDB$DELETE_RULE) AS ON_DELETE, "
            "TRIM(REF.RDB$UPDATE_RULE) AS ON_UPDATE "
            "FROM RDB$RELATION_CONSTRAINTS RC "
            "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
            "JOIN RDB$RELATION_CONSTRAINTS PK ON PK.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
            "JOIN RDB$INDEX_SEGMENTS SEG ON SEG.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
            "WHERE RC.RDB$CONSTRAINT_NAME = :NAME"),
        {{QStringLiteral("NAME"), QString::fromLatin1(QTest::currentDataTag())}});
    // Exactly one row means that the constraint exists and covers a single column; a key of two
    // columns would give two segments and two rows.
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("T")).toString(), table);
    QCOMPARE(rs.value(0, QStringLiteral("C")).toString(), column);
    QCOMPARE(rs.value(0, QStringLiteral("TARGET")).toString(), target);
    const QString rule = cascade ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT");
    QCOMPARE(rs.value(0, QStringLiteral("ON_DELETE")).toString(), rule);
    QCOMPARE(rs.value(0, QStringLiteral("ON_UPDATE")).toString(), rule);
}

// ---------------------------------------------------------------------------------------------

void TestSchema::keyAndOrderingSources_data()
{
    // The value names the output column, and the tag is the procedure to call. Keys come back as
    // ID and ordering numbers as NPP.
    QTest::addColumn<QString>("output");
    for (const char *name :
         {"GET_RPERIOD_ID", "GET_DOCU_ID", "GET_DOCS_ID", "GET_PMOVES_ID", "GET_UMOVES_ID",
          "GET_MOVES_ID", "GET_TOVAR_ID", "GET_TOVARGR_ID", "GET_USLUGAGR_ID", "GET_PRODUCTGR_ID"})
        QTest::newRow(name) << "ID";
    for (const char *name : {"GET_PMOVES_NPP", "GET_UMOVES_NPP", "GET_MOVES_NPP"})
        QTest::newRow(name) << "NPP";
}

void TestSchema::keyAndOrderingSources()
{
    QFETCH(QString, output);
    auto db = copyOf(QStringLiteral("initial"));
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // Two calls in a row must give growing values without anything being stored in between. Gaps
    // are allowed, so the step is not checked.
    const QVariant first = db->executeProcedure(name).value(0, output);
    const QVariant second = db->executeProcedure(name).value(0, output);
    QVERIFY(first.isValid());
    QVERIFY(second.toInt() > first.toInt());
}

void TestSchema::largestNumbersAndKeysOfEmptyTables_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("GET_MAX_DOCU_NUMBER") << "MAXNUM";
    QTest::newRow("GET_MAX_DOCS_NUMBER") << "MAXNUM";
    for (const char *name : {"GET_MAX_USLUGA_ID", "GET_MAX_PRODUCT_ID", "GET_MAX_TOVAR_ID",
                             "GET_MAX_COLOR_ID", "GET_MAX_MATERIAL_ID", "GET_MAX_COMMENT_ID",
                             "GET_MAX_ZAKAZCH_ID", "GET_MAX_PRIEMSCHIK_ID"})
        QTest::newRow(name) << "ID";
}

// Runs on the template without data, where a MAX finds nothing. The answer must still be one row
// holding NULL, both executed and selected, because 0 or no row at all would look different to a
// caller.
void TestSchema::largestNumbersAndKeysOfEmptyTables()
{
    QFETCH(QString, output);
    auto db = copyOf(QStringLiteral("schema"));
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const ResultSet executed = db->executeProcedure(name);
    QCOMPARE(executed.rows.size(), 1);
    QVERIFY(!executed.value(0, output).isValid());
    const ResultSet selected = db->select(QStringLiteral("SELECT %1 FROM %2").arg(output, name));
    QCOMPARE(selected.rows.size(), 1);
    QVERIFY(!selected.rows[0][0].isValid());
}

void TestSchema::largestStockDocumentNumber_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QVariant>("expected");
    // As text "9" would be the largest; as numbers it is 17.
    QTest::newRow("compared as numbers") << QStringList{"9", "17", "10"} << QVariant(17);
    // Leading zeros and surrounding blanks do not matter: " 12 " counts as 12 and beats 5 and 3.
    QTest::newRow("zeros and blanks") << QStringList{"0005", " 12 ", "3"} << QVariant(12);
    // A letter, a decimal point or a sign disqualifies the text, and so does an empty one. Only
    // "4" is left.
    QTest::newRow("other texts ignored")
        << QStringList{"12а", "1.5", "-30", "abc", "", "4"} << QVariant(4);
    // With no usable number the result is null, not 0.
    QTest::newRow("only other texts") << QStringList{"б/н", "", "7-1"} << QVariant();
    // 2147483648 is one more than the INTEGER type holds. Such texts must be passed over without
    // an overflow error, which leaves 6.
    QTest::newRow("beyond INTEGER ignored")
        << QStringList{"2147483648", "99999999999999999999", "6"} << QVariant(6);
    QTest::newRow("largest INTEGER") << QStringList{"2147483647", "5"} << QVariant(2147483647);
}

void TestSchema::largestStockDocumentNumber()
{
    QFETCH(QStringList, numbers);
    QFETCH(QVariant, expected);
    auto db = copyOf(QStringLiteral("initial"));
    int id = 0;
    // All documents share period 1 of the starting data and differ in their number, which is
    // stored as text.
    for (const QString &number : numbers)
        db->execute(QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, "
                                   "SUMMA) VALUES (:ID, 101, 1, CURRENT_DATE, :N, 0)"),
                    {{QStringLiteral("ID"), ++id}, {QStringLiteral("N"), number}});
    const QVariant maxnum = db->executeProcedure(QStringLiteral("GET_MAX_DOCS_NUMBER"))
                                .value(0, QStringLiteral("MAXNUM"));
    // Null is compared first, since toInt would turn a missing result into 0 and hide the
    // difference.
    QCOMPARE(maxnum.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(maxnum.toInt(), expected.toInt());
}

// The largest number, 41, sits on the middle order, so neither the first nor the last row inserted
// would give the right answer.
void TestSchema::largestRepairOrderNumber()
{
    auto db = copyOf(QStringLiteral("initial"));
    addDocu(*db, 1, 1, 7);
    addDocu(*db, 2, 1, 41);
    addDocu(*db, 3, 1, 12);
    QCOMPARE(db->executeProcedure(QStringLiteral("GET_MAX_DOCU_NUMBER"))
                 .value(0, QStringLiteral("MAXNUM"))
                 .toInt(),
             41);
}

void TestSchema::insertTriggersAssignKeys_data()
{
    // Each statement has two holes, one in the column list and one in the values. The test fills
    // them with "ID," and "500," or leaves both empty, so one text serves for an explicit and for
    // a missing key.
    QTest::addColumn<QString>("insert");
    QTest::newRow("RPERIOD")
        << "INSERT INTO RPERIOD (%1 DATE_1, ACT) VALUES (%2 '2030-01-01', '*')";
    QTest::newRow("OSTATOK") << "INSERT INTO OSTATOK (%1 RPERIOD_ID, TOVAR_ID, KOLVO, SUMMA) "
                                "VALUES (%2 1, 1, 1, 1)";
    QTest::newRow("SDOCS")
        << "INSERT INTO SDOCS (%1 KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
           "VALUES (%2 101, 1, '2030-01-01', '1', 0)";
    QTest::newRow("SMOVES") << "INSERT INTO SMOVES (%1 SDOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) "
                               "VALUES (%2 1000, 1, 1, 1, 1, 1)";
}

void TestSchema::insertTriggersAssignKeys()
{
    QFETCH(QString, insert);
    // The tag is the table's name and also part of its generator's name, GEN_<table>_ID.
    const QString table = QString::fromLatin1(QTest::currentDataTag());
    auto db = copyOf(QStringLiteral("initial"));
    addGoods(*db);
    // Gives the SMOVES row a parent document to point to. The other rows do not use it.
    db->execute(QStringLiteral("INSERT INTO SDOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, "
                               "SUMMA) VALUES (1000, 101, 1, '2030-01-01', '1', 0)"));

    // An explicit key is kept, a missing one comes from the table's generator.
    db->execute(insert.arg(QStringLiteral("ID,"), QStringLiteral("500,")));
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 500").arg(table)), 1);
    db->execute(insert.arg(QString(), QString()));
    // A step of 0 reads the generator without advancing it, so this is the key the trigger has
    // just drawn. A row with that ID must exist.
    const int generated =
        scalar(*db, QStringLiteral("SELECT GEN_ID(GEN_%1_ID, 0) FROM RDB$DATABASE").arg(table))
            .toInt();
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(table),
                   {{QStringLiteral("ID"), generated}}),
             1);
}

// Checks that lines inserted without ID and NPP get both, and that the trigger shares its
// sequences with the procedures the program calls. If each had its own, a line from the trigger
// and one from the program could receive the same value.
void TestSchema::movesTriggerFillsIdAndNpp()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    addDocs(*db, 1, 102, 1, QDate(2024, 1, 5));

    // Drawing a number before the inserts gives a lower bound: the trigger has to continue from
    // here.
    const int nppBefore = db->executeProcedure(QStringLiteral("GET_MOVES_NPP"))
                              .value(0, QStringLiteral("NPP"))
                              .toInt();
    addMove(*db, 1, 1, "0.5", "30");
    addMove(*db, 1, 2, "1", "5");
    const ResultSet rs =
        db->select(QStringLiteral("SELECT ID, NPP, SUMMA FROM MOVES ORDER BY NPP"));
    QCOMPARE(rs.rows.size(), 2);
    QVERIFY(rs.value(0, QStringLiteral("ID")).isValid());
    QVERIFY(rs.value(0, QStringLiteral("ID")) != rs.value(1, QStringLiteral("ID")));
    QVERIFY(rs.value(0, QStringLiteral("NPP")).toInt() > nppBefore);
    QCOMPARE(decOf(rs.value(0, QStringLiteral("SUMMA"))), dec("15.00"));
    // Trigger and procedure draw from one sequence, so ordering numbers never repeat.
    const int nppAfter = db->executeProcedure(QStringLiteral("GET_MOVES_NPP"))
                             .value(0, QStringLiteral("NPP"))
                             .toInt();
    QVERIFY(nppAfter > rs.value(1, QStringLiteral("NPP")).toInt());
    const int idAfter =
        db->executeProcedure(QStringLiteral("GET_MOVES_ID")).value(0, QStringLiteral("ID")).toInt();
    QVERIFY(idAfter > rs.value(1, QStringLiteral("ID")).toInt());

    // Explicit values win: the line keeps NPP 7 although the sequence has moved on.
    db->execute(QStringLiteral("INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) "
                               "VALUES (900, 1, 1, 1, 1, 1, 7)"));
    QCOMPARE(count(*db, QStringLiteral("SELECT NPP FROM MOVES WHERE ID = 900")), 7);
}

// ---------------------------------------------------------------------------------------------

/*
 * Stock fixture: January closed, February and March open. January opened with 5 of goods 1
 * and received 5 more, so February's opening balance is 10 for 100.00; goods 2 comes in and
 * goes out again in February. March's balance is stale: February is still open.
 */
/** Periods 1 (January, closed), 2 (February) and 3 (March), the earliest with an opening
    balance, documents inside their periods; the documents go in before January is closed. */
static void fillStockPeriods(Connection &db)
{
    // All three periods start open, because a closed period would refuse the documents that
    // follow.
    addPeriod(db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    addPeriod(db, 2, QDate(2024, 2, 1), QDate(2024, 2, 29), "*");
    addPeriod(db, 3, QDate(2024, 3, 1), QDate(2024, 3, 31), "*");
    addOstatok(db, 1, 1, "5", "50.00");
    addOstatok(db, 2, 1, "99", "990.00"); // only the earliest period's balance counts
    addOstatok(db, 3, 1, "99", "990.00");

    // Kinds 101 and 107 add, 102, 103 and 108 take away. Goods 1 runs 5, 10 after 15 January, 14
    // after 5 February, 12 after 10 February and 11 after 3 March. Goods 2 rises to 3 on 12
    // February and falls to 0 on 20 February.
    addDocs(db, 1, 101, 1, QDate(2024, 1, 15));
    addMove(db, 1, 1, "5", "10");
    addDocs(db, 2, 101, 2, QDate(2024, 2, 5));
    addMove(db, 2, 1, "4", "10");
    addDocs(db, 3, 103, 2, QDate(2024, 2, 10));
    addMove(db, 3, 1, "2", "10");
    addDocs(db, 4, 107, 2, QDate(2024, 2, 12));
    addMove(db, 4, 2, "3", "5");
    addDocs(db, 5, 108, 2, QDate(2024, 2, 20));
    addMove(db, 5, 2, "3", "5");
    addDocs(db, 6, 102, 3, QDate(2024, 3, 3));
    addMove(db, 6, 1, "1", "10");
    // The status is set by hand and not through P_PERIOD_CLOSE, which would replace February's
    // planted balance of 99 with the right one.
    db.execute(QStringLiteral("UPDATE RPERIOD SET ACT = '#' WHERE ID = 1"));
}

void TestSchema::stockOnDate_data()
{
    // The dates walk through the fixture's running totals. If a later period's planted balance of
    // 99 were used anywhere, the figures would be far off.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("before every period: the first one's balance")
        << QDate(2023, 12, 31) << "1=5.000/50.00";
    QTest::newRow("closed period before its receipt") << QDate(2024, 1, 10) << "1=5.000/50.00";
    QTest::newRow("closed period after its receipt") << QDate(2024, 1, 31) << "1=10.000/100.00";
    QTest::newRow("receipt on the day counts") << QDate(2024, 2, 5) << "1=14.000/140.00";
    QTest::newRow("after a sale") << QDate(2024, 2, 11) << "1=12.000/120.00";
    QTest::newRow("surplus of another item")
        << QDate(2024, 2, 12) << "1=12.000/120.00 2=3.000/15.00";
    // Received 3 and written off 3: the item stays in the result with zeros, and callers that do
    // not want it have to filter.
    QTest::newRow("cancelled out still listed")
        << QDate(2024, 2, 29) << "1=12.000/120.00 2=0.000/0.00";
    QTest::newRow("later open period by date")
        << QDate(2024, 3, 31) << "1=11.000/110.00 2=0.000/0.00";
}

// Besides the figures it checks the descriptive columns for goods 1, which is in stock on each of
// the dates, so that exactly one row is expected.
void TestSchema::stockOnDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    auto db = stockFixture();
    fillStockPeriods(*db);
    QCOMPARE(stockAt(*db, date), expected);

    const ResultSet rs =
        db->select(QStringLiteral("SELECT * FROM P_NALICHD(:D) WHERE TOVAR_ID = 1"),
                   {{QStringLiteral("D"), date}});
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("TOVARGR_ID")).toInt(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("TOVAR_ARTIKUL")).toString(), QStringLiteral("А-1"));
    QCOMPARE(rs.value(0, QStringLiteral("TOVAR_NAME")).toString(), QStringLiteral("Набойка"));
    QCOMPARE(rs.value(0, QStringLiteral("TOVAR_EDIZM")).toString(), QStringLiteral("пара"));
}

// The procedure returns unsummed parts, and the query has no ORDER BY, so the order of the rows is
// itself under test. For goods 1 the opening 5 comes first, then the movements 5 + 4 − 2 − 1 = 6,
// together the 11 of stockOnDate.
void TestSchema::stockComponentsKeepTheirOrder()
{
    auto db = stockFixture();
    fillStockPeriods(*db);
    const ResultSet rs = db->select(QStringLiteral("SELECT * FROM P_NALICHD1(:D)"),
                                    {{QStringLiteral("D"), QDate(2024, 3, 31)}});
    // The earliest period's balances, then the movements; one row per goods item in each.
    QCOMPARE(stockText(rs), QStringLiteral("1=5.000/50.00 1=6.000/60.00 2=0.000/0.00"));
}

// Shows that the stock of a date depends on balances and documents and not on which periods are
// open, and that an empty database gives an empty result instead of an error.
void TestSchema::stockWithoutOpenPeriod()
{
    auto db = stockFixture();
    fillStockPeriods(*db);
    const QString open = stockAt(*db, QDate(2024, 3, 31));
    db->execute(QStringLiteral("UPDATE RPERIOD SET ACT = '#'"));
    QCOMPARE(stockAt(*db, QDate(2024, 3, 31)), open);
    db->execute(QStringLiteral("DELETE FROM OSTATOK"));
    // The periods are opened again before the deletions, since closed ones refuse to lose
    // documents or to be deleted.
    db->execute(QStringLiteral("UPDATE RPERIOD SET ACT = '*'"));
    db->execute(QStringLiteral("DELETE FROM DOCS"));
    db->execute(QStringLiteral("DELETE FROM RPERIOD"));
    QCOMPARE(stockAt(*db, QDate(2024, 3, 31)), QString());
}

void TestSchema::stockWithinPeriod()
{
    auto db = stockFixture();
    fillStockPeriods(*db);
    // The goods line dialog sums the components per goods item: the stock on the period's
    // last day.
    const auto within = [&](int period) {
        return stockText(db->select(QStringLiteral("SELECT TOVAR_ID, SUM(KOLVO) AS KOLVO, "
                                                   "SUM(SUMMA) AS SUMMA FROM P_NALICHALL(:RP_ID) "
                                                   "GROUP BY TOVAR_ID ORDER BY TOVAR_ID"),
                                    {{QStringLiteral("RP_ID"), period}}));
    };
    // The figures match stockOnDate on the last days of January, February and March. An unknown
    // period gives no rows.
    QCOMPARE(within(1), QStringLiteral("1=10.000/100.00"));
    QCOMPARE(within(2), QStringLiteral("1=12.000/120.00 2=0.000/0.00"));
    QCOMPARE(within(3), QStringLiteral("1=11.000/110.00 2=0.000/0.00"));
    QCOMPARE(within(99), QString());
}

// Follows one chain of periods through closing, reopening, closing again and closing out of order.
// The steps build on each other, so a changed document early on shifts the expected figures of the
// steps after it.
void TestSchema::periodCloseAndReopen()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    addOstatok(*db, 1, 1, "10", "100.00");
    addDocs(*db, 1, 101, 1, QDate(2024, 1, 5));
    // January ends with 10 + 4 − 2 = 12 of goods 1 for 120.00, 5 of goods 2 for 17.50 and 2 − 2 =
    // 0 of goods 3, in total 137.50.
    addMove(*db, 1, 1, "4", "10");
    addMove(*db, 1, 2, "5", "3.50");
    addMove(*db, 1, 3, "2", "7");
    addDocs(*db, 2, 103, 1, QDate(2024, 1, 20));
    addMove(*db, 2, 1, "2", "10");
    addMove(*db, 2, 3, "2", "7");
    // The second argument is the last day for the period that follows the closed one, not a date
    // of the closed period.
    const auto close = [&](int id, QDate date2) {
        db->executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {id, date2});
    };
    const auto periods = [&] { return count(*db, QStringLiteral("SELECT COUNT(*) FROM RPERIOD")); };

    // Closing the last period creates the next one with the opening balances; goods 3 came
    // to nothing and gets no row.
    close(1, QDate(2024, 2, 29));
    PeriodRow closed = period(*db, 1);
    QCOMPARE(closed.act, QStringLiteral("#"));
    QCOMPARE(decOf(closed.sumOst1), dec("137.50"));
    QCOMPARE(periods(), 2);
    // The new period takes its key from the database, so the test finds it as the largest ID
    // instead of assuming a number.
    const int nextId = scalar(*db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).toInt();
    QVERIFY(nextId > 1);
    PeriodRow next = period(*db, nextId);
    QCOMPARE(next.date1, QDate(2024, 2, 1));
    QCOMPARE(next.date2, QDate(2024, 2, 29));
    QCOMPARE(next.act, QStringLiteral("*"));
    QCOMPARE(next.docuCnt.toInt(), 0);
    QCOMPARE(next.docsCnt.toInt(), 0);
    QCOMPARE(decOf(next.sumOst), dec("137.50"));
    QVERIFY(!next.sumOst1.isValid());
    QCOMPARE(openingStock(*db, nextId), QStringLiteral("1=12.000/120.00 2=5.000/17.50"));
    // The computed stock still lists goods 3 with zeros, while the stored balances leave it out.
    QCOMPARE(stockAt(*db, QDate(2024, 2, 1)),
             QStringLiteral("1=12.000/120.00 2=5.000/17.50 3=0.000/0.00"));

    // Reopened, a period is open and its closing value unknown again.
    db->executeProcedure(QStringLiteral("P_PERIOD_OPEN"), {1});
    closed = period(*db, 1);
    QCOMPARE(closed.act, QStringLiteral("*"));
    QVERIFY(!closed.sumOst1.isValid());
    QCOMPARE(stockAt(*db, QDate(2024, 1, 31)),
             QStringLiteral("1=12.000/120.00 2=5.000/17.50 3=0.000/0.00"));

    // A change and a second closing replace the next period's balances, doubling nothing.
    addDocs(*db, 3, 108, 1, QDate(2024, 1, 25));
    // Writing off one of goods 2 lowers it to 4 for 14.00 and the total from 137.50 to 134.00.
    addMove(*db, 3, 2, "1", "3.50");
    close(1, QDate(2024, 2, 29));
    QCOMPARE(periods(), 2);
    QCOMPARE(openingStock(*db, nextId), QStringLiteral("1=12.000/120.00 2=4.000/14.00"));
    QCOMPARE(decOf(period(*db, nextId).sumOst), dec("134.00"));
    QCOMPARE(decOf(period(*db, 1).sumOst1), dec("134.00"));
    QCOMPARE(period(*db, nextId).date1, QDate(2024, 2, 1));
    QCOMPARE(period(*db, 1).docsCnt.toInt(), 3);

    // A closed period without documents hands its balances on unchanged.
    close(nextId, QDate(2024, 3, 31));
    QCOMPARE(periods(), 3);
    const int marchId = scalar(*db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).toInt();
    QCOMPARE(period(*db, marchId).date1, QDate(2024, 3, 1));
    QCOMPARE(period(*db, marchId).date2, QDate(2024, 3, 31));
    QCOMPARE(openingStock(*db, marchId), QStringLiteral("1=12.000/120.00 2=4.000/14.00"));

    // Out of order (January open again, March closed first), the balances follow the rule
    // as it stands and the close of January brings every later one up to date.
    db->executeProcedure(QStringLiteral("P_PERIOD_OPEN"), {1});
    // March gets one more of goods 1 while January is open, so April opens with 13.
    addDocs(*db, 4, 101, marchId, QDate(2024, 3, 2));
    addMove(*db, 4, 1, "1", "10");
    close(marchId, QDate(2024, 4, 30));
    const int aprilId = scalar(*db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).toInt();
    QCOMPARE(openingStock(*db, aprilId), QStringLiteral("1=13.000/130.00 2=4.000/14.00"));
    addDocs(*db, 5, 101, 1, QDate(2024, 1, 28));
    // One of goods 3 for 7.00 arrives in January after February and March were closed on top of
    // it. Closing January must carry it into the balances of February and of April alike.
    addMove(*db, 5, 3, "1", "7");
    close(1, QDate(2024, 2, 29));
    QCOMPARE(openingStock(*db, nextId),
             QStringLiteral("1=12.000/120.00 2=4.000/14.00 3=1.000/7.00"));
    QCOMPARE(openingStock(*db, aprilId),
             QStringLiteral("1=13.000/130.00 2=4.000/14.00 3=1.000/7.00"));
    // 130.00 + 14.00 + 7.00 = 151.00, which has to stand both as March's closing value and as
    // April's opening value.
    QCOMPARE(decOf(period(*db, marchId).sumOst1), dec("151.00"));
    QCOMPARE(decOf(period(*db, aprilId).sumOst), dec("151.00"));

    // An unknown period changes nothing.
    close(999, QDate(2024, 5, 31));
    QCOMPARE(periods(), 4);
}

namespace {

/** The stock on every day from `from` to `to`. */
QMap<QDate, QString> stockByDay(Connection &db, QDate from, QDate to)
{
    // Both ends count. Each day costs one query, so a range of some months is what this is meant
    // for.
    QMap<QDate, QString> out;
    for (QDate d = from; d <= to; d = d.addDays(1))
        out.insert(d, stockAt(db, d));
    return out;
}

/** The first day on which the two differ, with both figures; empty when they agree. */
QString firstDifference(const QMap<QDate, QString> &a, const QMap<QDate, QString> &b)
{
    // QMap iterates by key, so the first mismatch is the earliest date. The text begins with the
    // ISO date, and a caller can cut it out with left(10). Days found only in b are not looked at,
    // so both maps should cover the same range.
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key()) != it.value())
            return QStringLiteral("%1: %2 / %3")
                .arg(it.key().toString(Qt::ISODate), it.value(), b.value(it.key()));
    return QString();
}

/** Each closed period's closing value is the next one's opening value and the stock's value
    on its last day, and the next one's balances are that day's stock item by item. */
QString chainBreak(Connection &db)
{
    // Takes ascending IDs as the order of time, so the tests that use it must number their periods
    // in sequence. The last period has no successor and is not checked itself.
    const ResultSet rs =
        db.select(QStringLiteral("SELECT ID, DATE_2, ACT FROM RPERIOD ORDER BY ID"));
    for (int r = 0; r + 1 < rs.rows.size(); ++r) {
        // The walk ends at the first period that is not closed: while it can still change, the
        // balance after it need not agree with the documents.
        if (rs.value(r, QStringLiteral("ACT")).toString() != QStringLiteral("#"))
            break;
        const int id = rs.value(r, QStringLiteral("ID")).toInt();
        const int nextId = rs.value(r + 1, QStringLiteral("ID")).toInt();
        const QDate end = rs.value(r, QStringLiteral("DATE_2")).toDate();
        // Items that came to nothing are left out here, because a close stores no balance row for
        // them and the texts would differ otherwise.
        const ResultSet stock =
            db.select(QStringLiteral("SELECT TOVAR_ID, KOLVO, SUMMA FROM P_NALICHD(:D) "
                                     "WHERE KOLVO <> 0 OR SUMMA <> 0 ORDER BY TOVAR_ID"),
                      {{QStringLiteral("D"), end}});
        // Summed from the same rows as the text, so the period's two stored totals are checked
        // against the items and not just against each other.
        Decimal total;
        for (int s = 0; s < stock.rows.size(); ++s)
            total = total + decOf(stock.value(s, QStringLiteral("SUMMA")));
        const QString expected = stockText(stock);
        if (openingStock(db, nextId) != expected)
            return QStringLiteral("period %1 opens with %2, the stock on %3 is %4")
                .arg(nextId)
                .arg(openingStock(db, nextId), end.toString(Qt::ISODate), expected);
        if (decOf(period(db, id).sumOst1) != total || decOf(period(db, nextId).sumOst) != total)
            return QStringLiteral("period %1 closes with %2, period %3 opens with %4, stock %5")
                .arg(id)
                .arg(decOf(period(db, id).sumOst1).toString())
                .arg(nextId)
                .arg(decOf(period(db, nextId).sumOst).toString(), total.toString());
    }
    return QString();
}

/** The message of the database's refusal of `sql`; empty when it went through. */
QString refusalOf(Connection &db, const QString &sql)
{
    // Turns a refusal into a value that can be compared. Exceptions other than DatabaseError pass
    // through and fail the test.
    try {
        db.execute(sql);
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

/**
 * October (the first period, with an opening balance), November and December, documents
 * dated before the first period, inside their periods and after them. Closing, reopening in
 * the middle and closing again never moves the stock on any day, and the balances chain.
 */
void TestSchema::closingKeepsTheStockOnEveryDate()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2026, 10, 1), QDate(2026, 10, 31), "*");
    addPeriod(*db, 2, QDate(2026, 11, 1), QDate(2026, 11, 30), "*");
    addPeriod(*db, 3, QDate(2026, 12, 1), QDate(2026, 12, 31), "*");
    addOstatok(*db, 1, 1, "5", "50.00");
    addDocs(*db, 1, 101, 1, QDate(2026, 9, 28)); // before the first period
    addMove(*db, 1, 2, "8", "5");
    // Documents 1, 4, 5 and 8 are dated outside the period they belong to. They show whether a
    // close counts by the document's date or by its period: counting by period would move stock
    // from one day to another.
    addDocs(*db, 2, 101, 1, QDate(2026, 10, 15));
    addMove(*db, 2, 1, "10", "30");
    addDocs(*db, 3, 102, 1, QDate(2026, 10, 20));
    addMove(*db, 3, 2, "2", "5");
    addDocs(*db, 4, 103, 1, QDate(2026, 11, 3)); // after its period
    addMove(*db, 4, 1, "1", "30");
    addDocs(*db, 5, 101, 2, QDate(2026, 10, 25)); // before its period
    addMove(*db, 5, 3, "4", "7");
    addDocs(*db, 6, 101, 2, QDate(2026, 11, 10));
    addMove(*db, 6, 1, "2", "30");
    addDocs(*db, 7, 108, 3, QDate(2026, 12, 15));
    addMove(*db, 7, 1, "3", "30");
    addDocs(*db, 8, 101, 3, QDate(2027, 1, 5)); // after every period
    addMove(*db, 8, 2, "1", "5");
    // The range starts before the first document, 28 September, and ends after the last, 5
    // January, so a shift at either end would show.
    const QDate from(2026, 9, 20), to(2027, 2, 10);
    const QMap<QDate, QString> before = stockByDay(*db, from, to);
    QCOMPARE(before.value(QDate(2026, 9, 28)), QStringLiteral("1=5.000/50.00 2=8.000/40.00"));
    QCOMPARE(before.value(QDate(2026, 10, 20)), QStringLiteral("1=15.000/350.00 2=6.000/30.00"));
    // Repeats both checks after each close: no day may differ from the picture taken while all
    // periods were open, and the stored balances must chain.
    const auto close = [&](int id, QDate date2) {
        db->executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {id, date2});
        QCOMPARE(firstDifference(before, stockByDay(*db, from, to)), QString());
        QCOMPARE(chainBreak(*db), QString());
    };
    close(1, QDate(2026, 11, 30));
    close(2, QDate(2026, 12, 31));
    close(3, QDate(2027, 1, 31));
    // The test never inserts period 4; closing the third one creates it, starting on the day
    // after.
    QCOMPARE(period(*db, 4).date1, QDate(2027, 1, 1));

    // November reopened in the middle: the stock stays; a new document there moves it from
    // its date on, and closing November again carries it through December into January.
    db->executeProcedure(QStringLiteral("P_PERIOD_OPEN"), {2});
    QCOMPARE(firstDifference(before, stockByDay(*db, from, to)), QString());
    addDocs(*db, 9, 101, 2, QDate(2026, 11, 20));
    addMove(*db, 9, 3, "1", "7");
    const QMap<QDate, QString> changed = stockByDay(*db, from, to);
    // The first differing day is the new document's own date. An earlier one would mean that the
    // change reached back in time.
    QCOMPARE(firstDifference(before, changed).left(10), QStringLiteral("2026-11-20"));
    db->executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {2, QDate(2026, 12, 31)});
    QCOMPARE(firstDifference(changed, stockByDay(*db, from, to)), QString());
    QCOMPARE(chainBreak(*db), QString());
    // Goods 1: 5 + 10 − 1 + 2 − 3 = 13 for 290.00. Goods 2: 8 − 2 = 6, as the receipt of 5 January
    // comes later. Goods 3: 4 + 1 = 5 for 35.00, including the document added in November.
    QCOMPARE(openingStock(*db, 4), QStringLiteral("1=13.000/290.00 2=6.000/30.00 3=5.000/35.00"));
}

/**
 * With October to December closed and January open, the database refuses every change that
 * would touch a closed period, whoever sends it, and lets the rest through.
 */
void TestSchema::closedPeriodsRefuseChanges_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty when allowed
    // The part that the messages about October have in common. The rows add the reason where the
    // database gives one, so rewording a message in the script means changing it here too.
    const QString closed = QStringLiteral("Рабочий период 01.10.2026 - 31.10.2026 закрыт");
    QTest::newRow("new document of January dated in October")
        << "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
           "VALUES (20, 101, 4, '2026-10-15', '20', 0)"
        << closed + QStringLiteral(": дата документа 15.10.2026");
    // No period contains 28 September, but October's balance already includes such early
    // documents, so the date counts as lying in a closed stretch.
    QTest::newRow("new document dated before the first period")
        << "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
           "VALUES (20, 101, 4, '2026-09-28', '20', 0)"
        << closed + QStringLiteral(", а дата документа 28.09.2026 лежит до его конца");
    QTest::newRow("January's document dated into December")
        << "UPDATE DOCS SET DATEDOC = '2026-12-30' WHERE ID = 10"
        << "Рабочий период 01.12.2026 - 31.12.2026 закрыт";
    QTest::newRow("comment of October's document")
        << "UPDATE DOCS SET COMMENT = 'x' WHERE ID = 2"
        << closed + QStringLiteral(" другим рабочим местом");
    QTest::newRow("October's document deleted") << "DELETE FROM DOCS WHERE ID = 2" << closed;
    QTest::newRow("line added to October's document")
        << "INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) VALUES (2, 1, 1, 1, 1)"
        << closed;
    QTest::newRow("line of October's document changed")
        << "UPDATE MOVES SET KOLVO = 1 WHERE DOC_ID = 2" << closed;
    // Neither document is deleted here, but October's would gain a line, so the target of a move
    // is checked as well as its source.
    QTest::newRow("line moved from January's document into October's")
        << "UPDATE MOVES SET DOC_ID = 2 WHERE DOC_ID = 10" << closed;
    QTest::newRow("order total in October")
        << "UPDATE DOCU SET TOTAL = 1, TOTAL_WOTKL = 1 WHERE ID = 1" << closed;
    QTest::newRow("service line added to an order of October")
        << "INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) "
           "VALUES (99, 1, 2, 1, 10, 99)"
        << closed;
    QTest::newRow("item line of an order of October deleted")
        << "DELETE FROM PMOVES WHERE DOC_ID = 1" << closed;
    QTest::newRow("order of October deleted") << "DELETE FROM DOCU WHERE ID = 1" << closed;
    QTest::newRow("new order in October")
        << "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
           "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
           "VALUES (5, 1, 1, 'АА', 5, '2026-10-10', 1, 1, 0, 0, 0, 0, 0, 0, 0)"
        << closed;
    QTest::newRow("October deleted") << "DELETE FROM RPERIOD WHERE ID = 1"
                                     << closed + QStringLiteral(": закрытый период не удаляется");
    QTest::newRow("October's dates changed")
        << "UPDATE RPERIOD SET DATE_2 = '2026-10-30' WHERE ID = 1"
        << closed + QStringLiteral(": его даты не меняются");
    // From here on the changes are allowed. Money received and the issue of an order may still be
    // recorded after its period was closed.
    QTest::newRow("payment of an order of October")
        << "UPDATE DOCU SET RECEIVED = 300, DEBT = 0 WHERE ID = 1" << QString();
    QTest::newRow("issue of an order of October")
        << "UPDATE DOCU SET DATEVYD = '2027-01-05', VREMVYD = '12:00' WHERE ID = 1" << QString();
    // The date lies beyond the end of January, the document's own period, but in no closed period,
    // which is all that counts.
    QTest::newRow("January's document dated after its period")
        << "UPDATE DOCS SET DATEDOC = '2027-02-10' WHERE ID = 10" << QString();
    QTest::newRow("line of January's document")
        << "UPDATE MOVES SET KOLVO = 2, SUMMA = 10 WHERE DOC_ID = 10" << QString();
    // The last period is open and nothing builds on its balance, so it can go together with its
    // documents.
    QTest::newRow("January deleted with its documents")
        << "DELETE FROM RPERIOD WHERE ID = 4" << QString();
}

void TestSchema::closedPeriodsRefuseChanges()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2026, 10, 1), QDate(2026, 10, 31), "*");
    addPeriod(*db, 2, QDate(2026, 11, 1), QDate(2026, 11, 30), "*");
    addPeriod(*db, 3, QDate(2026, 12, 1), QDate(2026, 12, 31), "*");
    // The documents and the order of October have to be written before the close; afterwards the
    // database would refuse them.
    addDocs(*db, 2, 101, 1, QDate(2026, 10, 15));
    addMove(*db, 2, 1, "10", "30");
    addDocu(*db, 1, 1, 1);
    addDocuLines(*db, 1);
    // The next period's last day is passed as null. Closing the third period also creates the
    // fourth, January, which stays open and takes document 10.
    for (int id = 1; id <= 3; ++id)
        db->executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {id, QVariant()});
    addDocs(*db, 10, 101, 4, QDate(2027, 1, 10));
    addMove(*db, 10, 2, "1", "5");
    const QString before = stockAt(*db, QDate(2027, 3, 1));

    const QString message = refusalOf(*db, sql);
    // An allowed statement only has to go through; its effect is not checked, since some of them
    // change the stock on purpose.
    if (refusal.isEmpty()) {
        QCOMPARE(message, QString());
        return;
    }
    // The name of the database exception is part of the message. Looking for it separately makes
    // sure that this rule refused the statement and not, for example, a constraint.
    QVERIFY2(message.contains(QStringLiteral("E_PERIOD_CLOSED")), qPrintable(message));
    QVERIFY2(message.contains(refusal), qPrintable(message));
    // A refused statement must leave no trace. The date lies after all documents, so any change to
    // them would show.
    QCOMPARE(stockAt(*db, QDate(2027, 3, 1)), before);
}

/** A period reopened in the middle takes documents of its own dates only. */
void TestSchema::reopenedPeriodInTheMiddle()
{
    // November is open between two closed neighbours. Its own dates are accepted, dates in October
    // or December are refused with the name of the period they fall into.
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2026, 10, 1), QDate(2026, 10, 31), "*");
    addPeriod(*db, 2, QDate(2026, 11, 1), QDate(2026, 11, 30), "*");
    addPeriod(*db, 3, QDate(2026, 12, 1), QDate(2026, 12, 31), "*");
    for (int id = 1; id <= 3; ++id)
        db->executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {id, QVariant()});
    db->executeProcedure(QStringLiteral("P_PERIOD_OPEN"), {2});
    // The marker %1 occurs twice and is filled with the same value both times, so the document's
    // number equals its key.
    const auto insert = [&](int id, const char *date) {
        return refusalOf(*db, QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, "
                                             "DATEDOC, NUMBER, SUMMA) VALUES (%1, 101, 2, '%2', "
                                             "'%1', 0)")
                                  .arg(id)
                                  .arg(QLatin1String(date)));
    };
    QCOMPARE(insert(1, "2026-11-20"), QString());
    QVERIFY(insert(2, "2026-12-15").contains(QStringLiteral("01.12.2026 - 31.12.2026 закрыт")));
    QVERIFY(insert(3, "2026-10-15").contains(QStringLiteral("01.10.2026 - 31.10.2026 закрыт")));
    // December's balances hold November's documents: November cannot go.
    QVERIFY(refusalOf(*db, QStringLiteral("DELETE FROM RPERIOD WHERE ID = 2"))
                .contains(QStringLiteral("01.12.2026 - 31.12.2026 закрыт")));
}

// ---------------------------------------------------------------------------------------------

namespace {

/** RECEIVED and DEBT of an order as "received/debt". */
QString paidText(Connection &db, int docu)
{
    // Reads the first row without asking whether there is one, so the order must exist.
    const ResultSet rs = db.select(QStringLiteral("SELECT RECEIVED, DEBT FROM DOCU WHERE ID = :ID"),
                                   {{QStringLiteral("ID"), docu}});
    return decOf(rs.rows[0][0]).toString() + u'/' + decOf(rs.rows[0][1]).toString();
}

// Builds only the statement, so that a test can send it through execute or, where a refusal is
// expected, through refusalOf. A null reason becomes SQL NULL. By default the payment is made in
// cash in period 1, and the operator is always 1.
QString payment(int docu, const char *summa, const char *kind = "Наличные",
                const char *reason = nullptr, int period = 1)
{
    return QStringLiteral("INSERT INTO PAYMENT (DOCU_ID, SUMMA, KIND, REASON, RPERIOD_ID, "
                          "PRIEMSCHIK_ID) VALUES (%1, %2, '%3', %4, %5, 1)")
        .arg(docu)
        .arg(QLatin1String(summa), QString::fromUtf8(kind),
             reason ? u'\'' + QString::fromUtf8(reason) + u'\'' : QStringLiteral("NULL"))
        .arg(period);
}

} // namespace

// Checks that RECEIVED and DEBT of an order follow its payments, and that its status follows the
// recorded history, in both cases by the database alone. The statements here never write these
// columns of the order themselves.
void TestSchema::paymentsKeepTheOrderInStep()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2027, 1, 1), QDate(2027, 1, 31), "*");
    addDocu(*db, 1, 1, 1);
    // A new order starts "Принят", recorded with its operator.
    QCOMPARE(
        db->select(QStringLiteral("SELECT DOCU_ID, STATUS, PRIEMSCHIK_ID FROM DOCU_STATUS")).rows,
        (QList<QVariantList>{{1, 0, 1}}));
    // The statement leaves DEBT alone, and yet 1000.00 is expected there: the debt is worked out
    // again when the total changes.
    db->execute(QStringLiteral("UPDATE DOCU SET TOTAL = 1000, TOTAL_WOTKL = 1000 WHERE ID = 1"));
    QCOMPARE(paidText(*db, 1), QStringLiteral("0.00/1000.00"));

    struct Step
    {
        // One statement and the state of the order after it, written as received and debt.
        QString sql;
        const char *paid;
    };
    // The steps add up: 300, then 1000 in full, 800 after a refund of 200, 850 when the refund is
    // corrected to 150, and 1000 when it is deleted. Raising the total to 1100 then leaves a debt
    // of 100.
    const Step steps[] = {
        {payment(1, "300"), "300.00/700.00"},
        {payment(1, "700", "Карта"), "1000.00/0.00"},
        {payment(1, "-200", "Наличные", "Брак"), "800.00/200.00"},
        {QStringLiteral("UPDATE PAYMENT SET SUMMA = -150 WHERE SUMMA = -200"), "850.00/150.00"},
        {QStringLiteral("DELETE FROM PAYMENT WHERE SUMMA < 0"), "1000.00/0.00"},
        {QStringLiteral("UPDATE DOCU SET TOTAL_WOTKL = 1100 WHERE ID = 1"), "1000.00/100.00"},
    };
    for (const Step &step : steps) {
        QCOMPARE(refusalOf(*db, step.sql), QString());
        QCOMPARE(paidText(*db, 1), QString::fromLatin1(step.paid));
    }
    // Refused: a refund without a reason, nothing at all, a kind the cash report cannot sum.
    for (const QString &bad : {payment(1, "-50"), payment(1, "-50", "Наличные", " "),
                               payment(1, "0"), payment(1, "50", "Чек")})
        QVERIFY2(!refusalOf(*db, bad).isEmpty(), qPrintable(bad));
    // The refused payments have changed nothing.
    QCOMPARE(paidText(*db, 1), QStringLiteral("1000.00/100.00"));

    // A status recorded moves the order; "Выдан" stores the moment as the issue.
    db->execute(QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS, MOMENT) "
                               "VALUES (1, 3, '2027-01-20 17:05:30')"));
    // The seconds are dropped: 17:05:30 is stored as "17:05".
    QCOMPARE(db->select(QStringLiteral("SELECT STATUS, DATEVYD, VREMVYD FROM DOCU")).rows,
             (QList<QVariantList>{{3, QDate(2027, 1, 20), QStringLiteral("17:05")}}));
    // Going back from status 3 to 2 withdraws the issue, so date and time become null again.
    db->execute(QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS) VALUES (1, 2)"));
    QCOMPARE(db->select(QStringLiteral("SELECT STATUS, DATEVYD, VREMVYD FROM DOCU")).rows,
             (QList<QVariantList>{{2, QVariant(), QVariant()}}));
    // Status 4 is outside the accepted range.
    QVERIFY(!refusalOf(*db, QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS) "
                                           "VALUES (1, 4)"))
                 .isEmpty());

    // The order goes with its history and payments.
    db->execute(QStringLiteral("DELETE FROM DOCU WHERE ID = 1"));
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM PAYMENT")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM DOCU_STATUS")), 0);
}

/** A client that knows only RECEIVED writes it as before; each change becomes a payment. */
void TestSchema::olderClientWritingReceivedMakesPayments()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2026, 12, 1), QDate(2026, 12, 31), "*");
    addPeriod(*db, 2, QDate(2027, 1, 1), QDate(2027, 1, 31), "*");
    // The order arrives with 250 already received, and this opening amount must become a payment
    // too.
    db->execute(QStringLiteral(
        "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
        "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT, GARANT) "
        "VALUES (1, 1, 1, 'АА', 1, '2026-12-30', 1, 1, 900, 0, 0, 0, 900, 250, 650, 3)"));
    // Each update yields the difference as a payment: 250 to 600 gives 350, and 600 to 500 gives
    // −100 with a reason supplied by the database. The change of the comment leaves RECEIVED alone
    // and adds nothing.
    db->execute(QStringLiteral("UPDATE DOCU SET RECEIVED = 600, DEBT = 300 WHERE ID = 1"));
    db->execute(QStringLiteral("UPDATE DOCU SET RECEIVED = 500, DEBT = 400 WHERE ID = 1"));
    db->execute(QStringLiteral("UPDATE DOCU SET COMMENT = 'каблук' WHERE ID = 1"));
    // The sums are cast to text so that whole rows can be compared as lists of plain QVariant
    // values.
    const ResultSet rs = db->select(QStringLiteral(
        "SELECT CAST(SUMMA AS VARCHAR(20)), KIND, PRIEMSCHIK_ID, REASON FROM PAYMENT ORDER BY ID"));
    QCOMPARE(rs.rows, (QList<QVariantList>{
                          {QStringLiteral("250.00"), QStringLiteral("Наличные"), 1, QVariant()},
                          {QStringLiteral("350.00"), QStringLiteral("Наличные"), 1, QVariant()},
                          {QStringLiteral("-100.00"), QStringLiteral("Наличные"), 1,
                           QStringLiteral("Исправлено «Получено»")}}));
    QCOMPARE(paidText(*db, 1), QStringLiteral("500.00/400.00"));
    // Made today, the payments fall into the open period of today or else the earliest open one.
    const int expected =
        QDate::currentDate() >= QDate(2027, 1, 1) && QDate::currentDate() <= QDate(2027, 1, 31) ? 2
                                                                                                : 1;
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE RPERIOD_ID = :P"),
                   {{QStringLiteral("P"), expected}}),
             3);

    // Where the program has named the operator signed in, the payment is theirs, not the
    // order's acceptor's.
    db->execute(QStringLiteral(
        "INSERT INTO PRIEMSCHIK (ID, FIO, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE, "
        "SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, DOSTUP_BOOKUSER) "
        "VALUES (2, 'Петрова', 1, 'T', 'T', 'T', 'F', 'F', 'F', 'F', 'F', 'F', 'F')"));
    // The operator's key is kept in the session of this connection, where the database can read
    // it. The update that follows raises 500 to 900, so the new payment is 400 under operator 2.
    db->setSessionContext(QStringLiteral("CORV_OPERATOR_ID"), QStringLiteral("2"));
    db->execute(QStringLiteral("UPDATE DOCU SET RECEIVED = 900, DEBT = 0 WHERE ID = 1"));
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PRIEMSCHIK_ID = 2 "
                                       "AND SUMMA = 400")),
             1);
}

/** An order of a closed period is paid and issued from the next one; nothing else changes. */
void TestSchema::closedPeriodOrderIsPaidAndIssued()
{
    // Everything the order needs is written while the period is open: its lines, its total and a
    // first payment of 300. The close comes after that.
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2027, 1, 1), QDate(2027, 1, 31), "*");
    addDocu(*db, 1, 1, 1);
    addDocuLines(*db, 1);
    db->execute(QStringLiteral("UPDATE DOCU SET TOTAL = 1000, TOTAL_WOTKL = 1000 WHERE ID = 1"));
    db->execute(payment(1, "300"));
    db->executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {1, QVariant()});
    const int next = scalar(*db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).toInt();
    QVERIFY(next > 1);

    // The payment names the open period that follows, not the period of the order, and that is
    // what makes it acceptable.
    QCOMPARE(refusalOf(*db, payment(1, "700", "Карта", nullptr, next)), QString());
    QCOMPARE(refusalOf(*db, QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS) "
                                           "VALUES (1, 3)")),
             QString());
    QCOMPARE(paidText(*db, 1), QStringLiteral("1000.00/0.00"));
    // Status 3 also fills in the date of issue, although the order itself belongs to the closed
    // period.
    QCOMPARE(scalar(*db, QStringLiteral("SELECT STATUS FROM DOCU")).toInt(), 3);
    QVERIFY(!scalar(*db, QStringLiteral("SELECT DATEVYD FROM DOCU")).isNull());

    // Still refused: the content of the order, a payment dated into the closed period, and
    // taking back a payment made there.
    for (const QString &sql :
         {QStringLiteral("UPDATE DOCU SET COMMENT = 'x' WHERE ID = 1"), payment(1, "10"),
          QStringLiteral("DELETE FROM PAYMENT WHERE RPERIOD_ID = 1"),
          QStringLiteral("UPDATE UMOVES SET SUMMA = 1 WHERE DOC_ID = 1")})
        QVERIFY2(refusalOf(*db, sql).contains(QStringLiteral("E_PERIOD_CLOSED")), qPrintable(sql));
    // The refused statements included a payment and the deletion of one, so the balance is read
    // again.
    QCOMPARE(paidText(*db, 1), QStringLiteral("1000.00/0.00"));
}

// ---------------------------------------------------------------------------------------------

void TestSchema::documentCascadesAndCounts()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    addPeriod(*db, 2, QDate(2024, 2, 1), QDate(2024, 2, 29), "*");
    // Gives the number of repair orders, then that of stock documents, as "2/1".
    const auto counts = [&](int id) {
        const PeriodRow p = period(*db, id);
        return QStringLiteral("%1/%2").arg(p.docuCnt.toInt()).arg(p.docsCnt.toInt());
    };

    addDocu(*db, 1, 1, 1);
    addDocuLines(*db, 1);
    addDocu(*db, 2, 1, 2);
    addDocuLines(*db, 2);
    // The last argument links the stock document to order 1, which the attempt to delete that
    // order relies on.
    addDocs(*db, 1, 102, 1, QDate(2024, 1, 5), 1); // write-off of order 1
    addMove(*db, 1, 1, "1", "10");
    addDocs(*db, 2, 101, 1, QDate(2024, 1, 6));
    addMove(*db, 2, 1, "3", "10");
    addMove(*db, 2, 2, "3", "5");
    QCOMPARE(counts(1), QStringLiteral("2/2"));
    QCOMPARE(counts(2), QStringLiteral("0/0"));

    // A stock document goes with its lines.
    db->execute(QStringLiteral("DELETE FROM DOCS WHERE ID = 2"));
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM MOVES WHERE DOC_ID = 2")), 0);
    QCOMPARE(counts(1), QStringLiteral("2/1"));

    // A repair order goes with its item and service lines.
    db->execute(QStringLiteral("DELETE FROM DOCU WHERE ID = 2"));
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM PMOVES WHERE DOC_ID = 2")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM UMOVES WHERE DOC_ID = 2")), 0);
    QCOMPARE(counts(1), QStringLiteral("1/1"));

    // An order with a write-off document stays until that document is gone.
    try {
        // The key from DOCS to DOCU does not cascade, so the delete is refused. The message must
        // name that constraint, since another cause would not prove the rule.
        db->execute(QStringLiteral("DELETE FROM DOCU WHERE ID = 1"));
        QFAIL("the order with a write-off document was deleted");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("FK_DOCS_5")), qPrintable(e.message()));
    }
    QCOMPARE(counts(1), QStringLiteral("1/1"));

    // Moving documents to another period moves the counts.
    db->execute(QStringLiteral("UPDATE DOCU SET RPERIOD_ID = 2 WHERE ID = 1"));
    db->execute(QStringLiteral("UPDATE DOCS SET RPERIOD_ID = 2 WHERE ID = 1"));
    QCOMPARE(counts(1), QStringLiteral("0/0"));
    QCOMPARE(counts(2), QStringLiteral("1/1"));

    // A period whose key changes keeps its documents and its counts.
    db->execute(QStringLiteral("UPDATE RPERIOD SET ID = 7 WHERE ID = 2"));
    // The new key reaches the documents through the cascading update rule of their foreign keys,
    // and the pending counts have to follow it.
    QCOMPARE(counts(7), QStringLiteral("1/1"));
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 7")), 1);

    // Gathered into the columns, the counts stay the same, and so they do when gathered again.
    for (int fold = 0; fold < 2; ++fold) {
        // Folding moves the pending rows into the period's columns and empties RPERIOD_CNT. The
        // second pass finds nothing to move and must not count anything twice.
        corv::db::schema::foldPeriodCounts(*db);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM RPERIOD_CNT")), 0);
        // One query checks both columns: one order and one stock document give 1 × 10 + 1 = 11.
        QCOMPARE(count(*db, QStringLiteral("SELECT DOCU_CNT * 10 + DOCS_CNT FROM RPERIOD "
                                           "WHERE ID = 7")),
                 11);
        QCOMPARE(counts(1), QStringLiteral("0/0"));
    }
    // A document stored after the fold is pending again, and the reading adds it to the columns: 1
    // + 1 = 2 orders.
    addDocu(*db, 5, 7, 5);
    QCOMPARE(counts(7), QStringLiteral("2/1"));
}

// Shows why the counts are kept as separate pending rows: two attachments can store into one
// period at the same time without touching a common row.
void TestSchema::storesOfOnePeriodDoNotWaitForEachOther()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    Connection other;
    other.open(db->params());
    // An order of one workstation not yet committed: another one's order of the same period
    // goes in at once (a counter kept in the period's row would wait here, then conflict).
    corv::db::Transaction pending(*db);
    db->execute(pending,
                QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, "
                               "DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, "
                               "OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) VALUES (1, 1, 1, 'АА', 1, "
                               "CURRENT_DATE, 1, 1, 0, 0, 0, 0, 0, 0, 0)"));
    // Sent through the second attachment while the first transaction is still open. With a shared
    // counter this call would not return or would fail.
    addDocu(other, 2, 1, 2);
    addDocs(other, 3, 101, 1, QDate(2024, 1, 6));
    pending.commit();
    // After the commit both orders are counted, so neither attachment has overwritten the other's
    // count.
    const PeriodRow p = period(*db, 1);
    QCOMPARE(p.docuCnt.toInt(), 2);
    QCOMPARE(p.docsCnt.toInt(), 1);
    other.close();
}

void TestSchema::numbersAreUniqueAndNeverHandedOutTwice()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    // Each call uses up a number, so the order of the checks below matters.
    const auto next = [&](const char *proc) {
        return db->executeProcedure(QLatin1String(proc)).value(0, QStringLiteral("NUM")).toInt();
    };
    // Past the largest stored number, also one typed by hand far ahead.
    addDocu(*db, 1, 1, 41);
    QCOMPARE(next("GET_DOCU_NUMBER"), 42);
    addDocs(*db, 17, 101, 1, QDate(2024, 1, 6));
    QCOMPARE(next("GET_DOCS_NUMBER"), 18);
    // A number handed out is not handed out again, even while its document is not stored.
    QCOMPARE(next("GET_DOCU_NUMBER"), 43);
    QCOMPARE(next("GET_DOCS_NUMBER"), 19);
    // A number typed by hand runs ahead of the sequence, which has to jump to it: after 500 comes
    // 501, not 44.
    addDocu(*db, 2, 1, 500);
    QCOMPARE(next("GET_DOCU_NUMBER"), 501);

    // The database refuses a number stored twice in a period, whoever sends it.
    const struct
    {
        // Each statement must break exactly the constraint named beside it. The second one reaches
        // a duplicate through an update, as 41 already belongs to order 1 of the same series and
        // period.
        const char *sql;
        const char *constraint;
    } duplicates[] = {
        {"INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
         "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) VALUES "
         "(9, 1, 1, 'АА', 41, CURRENT_DATE, 1, 1, 0, 0, 0, 0, 0, 0, 0)",
         "UNQ_DOCU_NUMBER"},
        {"UPDATE DOCU SET NUMBER = 41 WHERE ID = 2", "UNQ_DOCU_NUMBER"},
        {"INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) VALUES "
         "(9, 101, 1, CURRENT_DATE, '17', 0)",
         "UNQ_DOCS_NUMBER"},
    };
    for (const auto &d : duplicates) {
        try {
            // QFAIL after the call marks the case where the duplicate was accepted; the text of
            // the statement then tells which one.
            db->execute(QString::fromUtf8(d.sql));
            QFAIL(d.sql);
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(QLatin1String(d.constraint)), qPrintable(e.message()));
        }
    }
    // Another series or another period may hold the same number.
    db->execute(QStringLiteral("UPDATE DOCU SET SERIES = 'ББ', NUMBER = 41 WHERE ID = 2"));
}

// Deletes a whole period whose documents are linked among themselves and with the next period. The
// key from DOCS to DOCU forbids deleting an order that a write-off points to, so the plain
// cascades are not enough and the links have to be dealt with as part of the deletion.
void TestSchema::periodDeletionTakesItsDocuments()
{
    auto db = stockFixture();
    addPeriod(*db, 1, QDate(2024, 1, 1), QDate(2024, 1, 31), "*");
    addPeriod(*db, 2, QDate(2024, 2, 1), QDate(2024, 2, 29), "*");
    addOstatok(*db, 1, 1, "5", "50.00");
    addOstatok(*db, 2, 1, "6", "60.00");
    addDocu(*db, 1, 1, 1);
    addDocuLines(*db, 1);
    addDocu(*db, 2, 1, 2);
    addDocuLines(*db, 2);
    addDocs(*db, 1, 102, 1, QDate(2024, 1, 5), 1); // write-off of order 1, same period
    addMove(*db, 1, 1, "1", "10");
    addDocs(*db, 2, 101, 1, QDate(2024, 1, 6));
    addMove(*db, 2, 1, "2", "10");
    // The write-off lies in February, but its order belongs to January. It must outlive the
    // deletion of January.
    addDocs(*db, 3, 102, 2, QDate(2024, 2, 3), 2); // write-off of order 2, next period
    addMove(*db, 3, 1, "1", "10");
    addDocu(*db, 3, 2, 3);
    addDocuLines(*db, 3);

    db->execute(QStringLiteral("DELETE FROM RPERIOD WHERE ID = 1"));

    const struct
    {
        // Each query counts what is left after the deletion. The message of a failed check is the
        // query itself.
        const char *sql;
        int expected;
    } checks[] = {
        {"SELECT COUNT(*) FROM DOCU", 1},
        {"SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 2", 1},
        {"SELECT COUNT(*) FROM PMOVES", 1},
        {"SELECT COUNT(*) FROM UMOVES", 1},
        {"SELECT COUNT(*) FROM DOCS", 1},
        {"SELECT COUNT(*) FROM MOVES", 1},
        {"SELECT COUNT(*) FROM MOVES WHERE DOC_ID = 3", 1},
        // February is the first period now: the balance formed from January's documents
        // went with them.
        {"SELECT COUNT(*) FROM OSTATOK", 0},
        {"SELECT COUNT(*) FROM RPERIOD WHERE ID = 2 AND SUM_OST = 0", 1},
        // The other period's write-off keeps its lines and loses only the link.
        {"SELECT COUNT(*) FROM DOCS WHERE ID = 3 AND DOCU_ID IS NULL", 1},
    };
    for (const auto &check : checks)
        QVERIFY2(count(*db, QString::fromLatin1(check.sql)) == check.expected, check.sql);
    // What is left: February's write-off of the first order.
    QCOMPARE(stockAt(*db, QDate(2024, 2, 29)), QStringLiteral("1=-1.000/-10.00"));
    // The counts of the remaining period cover its own order and write-off and are not touched by
    // what went with January.
    QCOMPARE(period(*db, 2).docuCnt.toInt(), 1);
    QCOMPARE(period(*db, 2).docsCnt.toInt(), 1);
}

// ---------------------------------------------------------------------------------------------

/** Goods groups: root 0 "Товары" > 1 "Обувь" > 2 "Набойки" > 3 "Полиуретан"; 4 "Ключи"
    below the root; 10 and 11 are each other's parent (damaged data). */
static std::unique_ptr<Connection> fillTree(std::unique_ptr<Connection> db)
{
    // LEVELI is 1 for all groups whatever their depth, so the tested procedures can get their
    // results only from the chain of parents.
    const struct
    {
        int id, parent;
        const char *name;
    } groups[] = {{1, 0, "Обувь"}, {2, 1, "Набойки"},   {3, 2, "Полиуретан"},
                  {4, 0, "Ключи"}, {10, 11, "Петля А"}, {11, 10, "Петля Б"}};
    // Group 10 goes in before its parent 11 exists, and the cycle depends on that being accepted.
    for (const auto &g : groups)
        db->execute(QStringLiteral("INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) "
                                   "VALUES (:ID, :P, :N, 1)"),
                    {{QStringLiteral("ID"), g.id},
                     {QStringLiteral("P"), g.parent},
                     {QStringLiteral("N"), QString::fromUtf8(g.name)}});
    // The connection is taken over and returned, so that the call can wrap copyOf.
    return db;
}

void TestSchema::groupPath_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("root") << 0 << QVariant(QStringLiteral("Товары"));
    QTest::newRow("first level") << 4 << QVariant(QStringLiteral("Товары / Ключи"));
    QTest::newRow("third level") << 3
                                 << QVariant(
                                        QStringLiteral("Товары / Обувь / Набойки / Полиуретан"));
    // An unknown group gives a null path, still in one row.
    QTest::newRow("unknown group") << 99 << QVariant();
}

// Besides the row's own group, each run also asks for the path of a group inside the cycle.
// Climbing from 10 to 11 and back would never reach a root, so the call has to end by itself.
void TestSchema::groupPath()
{
    QFETCH(int, group);
    QFETCH(QVariant, expected);
    auto db = fillTree(copyOf(QStringLiteral("initial")));
    const ResultSet rs =
        db->select(QStringLiteral("SELECT FP FROM P_FULLPATH(:G)"), {{QStringLiteral("G"), group}});
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows[0][0].isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(rs.rows[0][0].toString(), expected.toString());

    // A parent cycle ends at the depth limit instead of looping.
    const ResultSet loop = db->select(QStringLiteral("SELECT FP FROM P_FULLPATH(10)"));
    // The path still ends with the name of the group asked for, even though its beginning is cut
    // off by the limit.
    QCOMPARE(loop.rows.size(), 1);
    QVERIFY(loop.rows[0][0].toString().endsWith(QStringLiteral(" / Петля А")));
}

// The result is 1 when the group lies somewhere below the ancestor, at any depth, and 0 otherwise.
void TestSchema::groupBelow_data()
{
    QTest::addColumn<int>("ancestor");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("expected");
    QTest::newRow("parent") << 2 << 3 << 1;
    QTest::newRow("grandparent") << 1 << 3 << 1;
    QTest::newRow("root of everything") << 0 << 3 << 1;
    // Below is meant strictly: a group does not lie below itself.
    QTest::newRow("the group itself") << 3 << 3 << 0;
    QTest::newRow("the other way round") << 3 << 1 << 0;
    QTest::newRow("sibling branch") << 4 << 3 << 0;
    // An unknown group is not below the root either, although the root is above all known ones.
    QTest::newRow("unknown group") << 0 << 99 << 0;
    // The climb from 10 never meets 4 and has to stop all the same. For ancestor 11 it finds the
    // parent at the first step.
    QTest::newRow("cycle") << 4 << 10 << 0;
    QTest::newRow("inside a cycle") << 11 << 10 << 1;
}

void TestSchema::groupBelow()
{
    QFETCH(int, ancestor);
    QFETCH(int, group);
    QFETCH(int, expected);
    auto db = fillTree(copyOf(QStringLiteral("initial")));
    // The report filter's own form of the call.
    const ResultSet rs = db->select(QStringLiteral("SELECT (SELECT RES FROM ISCHILDGR(%1,%2)) "
                                                   "FROM RDB$DATABASE")
                                        .arg(ancestor)
                                        .arg(group));
    QCOMPARE(rs.rows[0][0].toInt(), expected);
}

// ---------------------------------------------------------------------------------------------

void TestSchema::initialData()
{
    // Checks the rows the program cannot start without: document kinds, directories with their
    // roots, roles, one operator, the organisation and one open period.
    auto db = copyOf(QStringLiteral("initial"));

    const struct
    {
        // OPER is the sign a document has in the stock: 1 adds, −1 takes away, and null marks the
        // repair orders, which do not move stock themselves.
        int id, typedoc;
        QVariant oper;
    } kinds[] = {{1, 1, {}},   {2, 1, {}},   {3, 1, {}},  {101, 2, 1},
                 {102, 2, -1}, {103, 2, -1}, {107, 2, 1}, {108, 2, -1}};
    const ResultSet kd = db->select(QStringLiteral("SELECT * FROM KINDDOC ORDER BY ID"));
    // The sizes are compared before the loop, so the index into kinds stays within the array.
    QCOMPARE(kd.rows.size(), int(std::size(kinds)));
    for (int r = 0; r < kd.rows.size(); ++r) {
        QCOMPARE(kd.value(r, QStringLiteral("ID")).toInt(), kinds[r].id);
        QCOMPARE(kd.value(r, QStringLiteral("TYPEDOC")).toInt(), kinds[r].typedoc);
        // Validity is checked apart from the value, since null and 0 both read as 0 through toInt.
        QCOMPARE(kd.value(r, QStringLiteral("OPER")).isValid(), kinds[r].oper.isValid());
        QCOMPARE(kd.value(r, QStringLiteral("OPER")).toInt(), kinds[r].oper.toInt());
        QVERIFY(!kd.value(r, QStringLiteral("NAME")).toString().isEmpty());
    }
    // The rows are sorted by ID, so indexes 3, 4 and 5 are the kinds 101, 102 and 103.
    QCOMPARE(kd.value(3, QStringLiteral("NAME")).toString(), QStringLiteral("Приход на склад"));
    QCOMPARE(kd.value(4, QStringLiteral("NAME")).toString(), QStringLiteral("Расход со склада"));
    QCOMPARE(kd.value(5, QStringLiteral("NAME")).toString(),
             QStringLiteral("Реализация со склада"));

    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH WHERE ID = 1")), 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM GARANT WHERE ID IN (1, 2, 3)")), 3);
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM PPARA")) > 0);
    QCOMPARE(scalar(*db, QStringLiteral("SELECT NAME FROM ROLETAB WHERE ID = 1")).toString(),
             QStringLiteral("Приемщик"));
    QCOMPARE(scalar(*db, QStringLiteral("SELECT NAME FROM ROLETAB WHERE ID = 2")).toString(),
             QStringLiteral("Администратор"));
    for (const char *table : {"TOVARGR", "USLUGAGR", "PRODUCTGR"})
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 0 AND "
                                           "PARENT_ID = -1 AND LEVELI = 0")
                                .arg(QString::fromLatin1(table))),
                 1);

    // The join also proves that the operator's role exists; with a dangling role no row would come
    // back.
    const ResultSet op = db->select(QStringLiteral(
        "SELECT P.*, R.NAME AS ROLE_NAME FROM PRIEMSCHIK P JOIN ROLETAB R ON R.ID = P.ROLE_ID"));
    QCOMPARE(op.rows.size(), 1);
    QCOMPARE(op.value(0, QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(op.value(0, QStringLiteral("ROLE_ID")).toInt(), 2);
    QVERIFY(!op.value(0, QStringLiteral("PASSWD")).isValid());
    // Rights are stored as the letters T and F, one column each.
    for (const char *right :
         {"ZAK_VIEW", "ZAK_INSERT", "ZAK_EDIT", "ZAK_DELETE", "SKL_VIEW", "SKL_INSERT", "SKL_EDIT",
          "SKL_DELETE", "DOSTUP_BOOK", "DOSTUP_BOOKUSER"})
        QCOMPARE(op.value(0, QString::fromLatin1(right)).toString(), QStringLiteral("T"));

    const ResultSet uch = db->select(QStringLiteral("SELECT * FROM UCHINFO"));
    QCOMPARE(uch.rows.size(), 1);
    QCOMPARE(uch.value(0, QStringLiteral("AUTOSKLAD")).toString(), QStringLiteral("F"));
    QCOMPARE(uch.value(0, QStringLiteral("DVDELTA")).toInt(), 5);
    QVERIFY(!uch.value(0, QStringLiteral("NAMEORG")).toString().isEmpty());

    // The one period is the current month, open.
    const QDate today =
        scalar(*db, QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    // The month is taken from the database's own date and not from the program's, as the script
    // used that clock to create the period.
    const PeriodRow p = period(*db, 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 1);
    QCOMPARE(p.date1, QDate(today.year(), today.month(), 1));
    QCOMPARE(p.date2, QDate(today.year(), today.month(), today.daysInMonth()));
    QCOMPARE(p.act, QStringLiteral("*"));
    QCOMPARE(p.docuCnt.toInt(), 0);
    QCOMPARE(p.docsCnt.toInt(), 0);
    QCOMPARE(decOf(p.sumOst), dec("0"));
    QVERIFY(!p.sumOst1.isValid());

    // Keys handed out next follow the inserted ones.
    QCOMPARE(db->executeProcedure(QStringLiteral("GET_RPERIOD_ID"))
                 .value(0, QStringLiteral("ID"))
                 .toInt(),
             2);
    // The root group has key 0, so the first key handed out is 1.
    QCOMPARE(db->executeProcedure(QStringLiteral("GET_TOVARGR_ID"))
                 .value(0, QStringLiteral("ID"))
                 .toInt(),
             1);
}

// Recomputes the demonstration data by the program's rules instead of comparing fixed figures, so
// rows can be added to the script as long as they are consistent. Exact numbers are expected only
// for kinds, rights and a few directory properties.
void TestSchema::demoData()
{
    auto db = copyOf(QStringLiteral("initial"));
    executeScript(*db, readScript(QStringLiteral("demo_data.sql")));

    // Orders: the totals follow the rules of the order record.
    const ResultSet orders = db->select(QStringLiteral(
        "SELECT D.*, (SELECT SUM(U.SUMMA) FROM UMOVES U WHERE U.DOC_ID = D.ID) AS LINES "
        "FROM DOCU D ORDER BY D.ID"));
    QVERIFY(orders.rows.size() >= 3);
    QSet<int> kinds;
    for (int r = 0; r < orders.rows.size(); ++r) {
        // Reads a money column of the current order. It captures the loop variable, so it is made
        // anew for each row.
        const auto field = [&](const char *name) {
            return decOf(orders.value(r, QString::fromLatin1(name)));
        };
        const int type = orders.value(r, QStringLiteral("OTKLTYPE")).toInt();
        const int percent = orders.value(r, QStringLiteral("OTKLPROC")).toInt();
        const QString order =
            QStringLiteral("order %1").arg(orders.value(r, QStringLiteral("ID")).toInt());
        // The total is the sum of the service lines alone; LINES comes from the subselect.
        QVERIFY2(field("TOTAL") == field("LINES"), qPrintable(order));
        Decimal withDeviation = field("TOTAL");
        // Type 1 lowers the total by the deviation and type 2 raises it: 1000 with 10 percent
        // becomes 900 or 1100. With any other type both percentage and sum must be zero.
        if (type == 1 || type == 2) {
            QVERIFY2(field("OTKLSUM") == percentOf(field("TOTAL"), percent), qPrintable(order));
            withDeviation += type == 1 ? -field("OTKLSUM") : field("OTKLSUM");
        } else {
            QVERIFY2(field("OTKLSUM").isZero() && percent == 0, qPrintable(order));
        }
        QVERIFY2(field("TOTAL_WOTKL") == withDeviation, qPrintable(order));
        // The debt is measured against the total after the deviation, not against the plain one.
        QVERIFY2(field("DEBT") == field("TOTAL_WOTKL") - field("RECEIVED"), qPrintable(order));
        kinds << orders.value(r, QStringLiteral("KINDDOC_ID")).toInt();
    }
    // Each of the three kinds of repair order has to appear at least once.
    QCOMPARE(kinds, (QSet<int>{1, 2, 3}));

    // Stock lines: SUMMA = KOLVO * CENA in kopecks; documents carry the sum of their lines.
    const ResultSet moves = db->select(QStringLiteral("SELECT * FROM MOVES"));
    QVERIFY(!moves.rows.isEmpty());
    for (int r = 0; r < moves.rows.size(); ++r) {
        const Decimal kolvo = decOf(moves.value(r, QStringLiteral("KOLVO")));
        QCOMPARE(decOf(moves.value(r, QStringLiteral("SUMMA"))),
                 money(kolvo * decOf(moves.value(r, QStringLiteral("CENA")))));
        // The realization sum is checked only where a sale price is stored; other lines are left
        // without one.
        const QVariant realiz = moves.value(r, QStringLiteral("CENA_REALIZ"));
        if (realiz.isValid())
            QCOMPARE(decOf(moves.value(r, QStringLiteral("SUMMA_REALIZ"))),
                     money(kolvo * decOf(realiz)));
    }
    // Counts the documents that break the rule, so 0 is the good result. COALESCE turns the sum of
    // a document without lines, which is NULL, into 0; without it the comparison would be unknown
    // and such a document would slip through.
    QCOMPARE(
        count(*db,
              QStringLiteral(
                  "SELECT COUNT(*) FROM DOCS D WHERE D.SUMMA <> "
                  "(SELECT COALESCE(SUM(M.SUMMA), 0) FROM MOVES M WHERE M.DOC_ID = D.ID) OR "
                  "COALESCE(D.SUMMA_REALIZ, 0) <> "
                  "(SELECT COALESCE(SUM(M.SUMMA_REALIZ), 0) FROM MOVES M WHERE M.DOC_ID = D.ID)")),
        0);
    // Every kind of stock document appears.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM KINDDOC K WHERE K.TYPEDOC = 2 AND "
                                       "NOT EXISTS (SELECT * FROM DOCS D WHERE "
                                       "D.KINDDOC_ID = K.ID)")),
             0);

    // The organisation has its requisites, with check digits that hold.
    const ResultSet org = db->select(QStringLiteral("SELECT * FROM UCHINFO"));
    QCOMPARE(org.rows.size(), 1);
    for (const char *column : {"NAMEORG", "RUKOVOD", "GLAVBUH", "ADRESORG", "PHONEORG", "INN",
                               "KPP", "OGRN", "BANKNAME", "BANKBIK", "SCHET", "KORSCHET"})
        QVERIFY2(!org.value(0, QString::fromLatin1(column)).toString().trimmed().isEmpty(), column);
    // A character that is no digit gives −1, which would upset the check sums further down.
    const auto digits = [&](const char *column) {
        QList<int> d;
        for (const QChar c : org.value(0, QString::fromLatin1(column)).toString())
            d << c.digitValue();
        return d;
    };
    const QList<int> inn = digits("INN");
    QCOMPARE(inn.size(), 10);
    // The tenth digit is a check digit: the first nine are multiplied by these weights and summed,
    // and the remainder by 11, taken again by 10, must equal it. The second step turns a remainder
    // of 10 into 0.
    const int innWeights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    int innSum = 0;
    for (int i = 0; i < 9; ++i)
        innSum += inn.at(i) * innWeights[i];
    QCOMPARE(innSum % 11 % 10, inn.at(9));
    const QString ogrn = org.value(0, QStringLiteral("OGRN")).toString();
    QCOMPARE(ogrn.size(), 13);
    // Here the first twelve digits are taken as one number, which does not fit an int, hence
    // toLongLong. The remainder follows the same two steps as above.
    QCOMPARE(int(ogrn.left(12).toLongLong() % 11 % 10), ogrn.right(1).toInt());
    // Account keys: the settlement account with the BIK's last three digits, the
    // correspondent account with "0" and the BIK's fifth and sixth digits.
    const QString bik = org.value(0, QStringLiteral("BANKBIK")).toString();
    // Three digits from the bank's code are put before the account's twenty, and the 23 digits are
    // weighted 7, 1, 3 in turn. The account is valid when the sum ends in 0.
    const auto accountKeyHolds = [&](const QString &prefix, const char *column) {
        const QString s = prefix + org.value(0, QString::fromLatin1(column)).toString();
        const int weights[] = {7, 1, 3};
        int sum = 0;
        for (int i = 0; i < s.size(); ++i)
            sum += s.at(i).digitValue() * weights[i % 3];
        return s.size() == 23 && sum % 10 == 0;
    };
    QVERIFY(accountKeyHolds(bik.right(3), "SCHET"));
    QVERIFY(accountKeyHolds(QLatin1Char('0') + bik.mid(4, 2), "KORSCHET"));

    // Every document lies in the open period, which counts them; stock never goes negative.
    const PeriodRow p = period(*db, 1);
    // Counts the orders that satisfy both conditions and compares with all orders, whereas the
    // next check counts the stock documents that break them.
    QCOMPARE(count(*db,
                   QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 1 AND "
                                  "DATEP BETWEEN :D1 AND :D2"),
                   {{QStringLiteral("D1"), p.date1}, {QStringLiteral("D2"), p.date2}}),
             orders.rows.size());
    QCOMPARE(count(*db,
                   QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID <> 1 OR "
                                  "DATEDOC NOT BETWEEN :D1 AND :D2"),
                   {{QStringLiteral("D1"), p.date1}, {QStringLiteral("D2"), p.date2}}),
             0);
    QCOMPARE(p.docuCnt.toInt(), orders.rows.size());
    QCOMPARE(p.docsCnt.toInt(), count(*db, QStringLiteral("SELECT COUNT(*) FROM DOCS")));
    // Asked for the last day of the period, by which all documents have taken effect. It does not
    // look at the days in between.
    QCOMPARE(db->select(QStringLiteral("SELECT * FROM P_NALICHD(:D) WHERE KOLVO < 0"),
                        {{QStringLiteral("D"), p.date2}})
                 .rows.size(),
             0);

    // The directories the program's pickers start from.
    QCOMPARE(count(*db, QStringLiteral("SELECT MAX(LEVELI) FROM TOVARGR")), 3);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(DISTINCT KINDDOC_ID) FROM USLUGAGR")), 3);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(DISTINCT KINDDOC_ID) FROM PRODUCTGR")), 3);
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM USLTOV")) > 0);
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM ZAKAZCH")) >= 8);
    const ResultSet op = db->select(QStringLiteral("SELECT * FROM PRIEMSCHIK WHERE ROLE_ID = 1"));
    QCOMPARE(op.rows.size(), 1);
    // Joins the ten letters in the order of the list, so the expected text reads as view, insert,
    // edit and delete for orders, the same for stock, then the two directory rights. This operator
    // may view and insert but neither edit nor delete.
    QString rights;
    for (const char *right :
         {"ZAK_VIEW", "ZAK_INSERT", "ZAK_EDIT", "ZAK_DELETE", "SKL_VIEW", "SKL_INSERT", "SKL_EDIT",
          "SKL_DELETE", "DOSTUP_BOOK", "DOSTUP_BOOKUSER"})
        rights += op.value(0, QString::fromLatin1(right)).toString();
    QCOMPARE(rights, QStringLiteral("TTFFTTFFTF"));

    // Keys and ordering numbers handed out next lie past the inserted ones.
    const struct
    {
        // A procedure that hands out keys, the column it returns and a query for the largest value
        // in use.
        const char *procedure, *output, *query;
    } next[] = {
        {"GET_DOCU_ID", "ID", "SELECT MAX(ID) FROM DOCU"},
        {"GET_DOCS_ID", "ID", "SELECT MAX(ID) FROM DOCS"},
        {"GET_PMOVES_ID", "ID", "SELECT MAX(ID) FROM PMOVES"},
        {"GET_UMOVES_ID", "ID", "SELECT MAX(ID) FROM UMOVES"},
        {"GET_MOVES_ID", "ID", "SELECT MAX(ID) FROM MOVES"},
        {"GET_TOVAR_ID", "ID", "SELECT MAX(ID) FROM TOVAR"},
        {"GET_TOVARGR_ID", "ID", "SELECT MAX(ID) FROM TOVARGR"},
        {"GET_USLUGAGR_ID", "ID", "SELECT MAX(ID) FROM USLUGAGR"},
        {"GET_PRODUCTGR_ID", "ID", "SELECT MAX(ID) FROM PRODUCTGR"},
        {"GET_PMOVES_NPP", "NPP", "SELECT MAX(NPP) FROM PMOVES"},
        {"GET_UMOVES_NPP", "NPP", "SELECT MAX(NPP) FROM UMOVES"},
        {"GET_MOVES_NPP", "NPP", "SELECT MAX(NPP) FROM MOVES"},
    };
    // A generator left behind by the script would hand out a key that a demonstration row already
    // has, and the first new document would fail.
    for (const auto &n : next) {
        const int handed = db->executeProcedure(QString::fromLatin1(n.procedure))
                               .value(0, QString::fromLatin1(n.output))
                               .toInt();
        QVERIFY2(handed > count(*db, QString::fromLatin1(n.query)), n.procedure);
    }
}

// Starts the tests with a core application only, so they need no display, unlike the dialog tests.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
