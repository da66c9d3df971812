/*
 * Runs the data module against copies of one template database and checks its query texts, the
 * rows its lists return and the names its procedure wrappers build. Tests that need rows follow
 * one path: freshDatabase() makes a copy, execSql() fills it through order() and stockDoc() or
 * plain SQL, and a local TDM then opens xConnection on that copy before a list is opened or
 * ReopenDocuLU() is called. Query texts and refused names are checked on a TDM that was never
 * connected. The modules are locals because a living TDM is also reachable through the global DM.
 */
#include "SessionTestDb.h"
#include "session/DataModule.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QtTest>

using corv::data::CachedList;

namespace {

// The period goes in as SQL text, not as a number, so a caller can pass either an ID such as 900
// or a subselect in parentheses. Kind, customer and receiver are fixed at ID 1, so those rows must
// be in the template.
QString order(int id, const QString &period, int number, const QString &date)
{
    return QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                          "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                          "TOTAL_WOTKL, RECEIVED, DEBT) VALUES (%1, 1, %2, 'АБ', %3, '%4', 1, 1, "
                          "0, 0, 0, 0, 0, 0, 0)")
        .arg(id)
        .arg(period)
        .arg(number)
        .arg(date);
}

// The first argument fills two places, so document 900101 also gets the number '900101'. The order
// must already be inserted when this statement runs, because DOCU_ID names it.
QString stockDoc(int id, const QString &period, int orderId)
{
    return QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, "
                          "DOCU_ID) VALUES (%1, 102, %2, CURRENT_DATE, '%1', 0, %3)")
        .arg(id)
        .arg(period)
        .arg(orderId);
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT
private:
    TemplateDatabase m_db;
    int m_case = 0;

    // The counter grows before use, giving case1.fdb, case2.fdb and so on. Each call, and so each
    // data row that calls it, works on a file no earlier test has written to.
    QString freshDatabase() { return m_db.copy(QStringLiteral("case%1.fdb").arg(++m_case)); }

private slots:
    void initTestCase()
    {
        // Set before the first TDM exists, so the tests run under the same default locale whatever
        // the machine uses.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create());
    }

    void instanceIsTheDataModule()
    {
        // DM must be null outside the life of a module and point to it inside. The inner block
        // ends that life, so the last check sees what the destructor left behind.
        QVERIFY(!DM);
        {
            TDM dm;
            QCOMPARE(DM, &dm);
        }
        QVERIFY(!DM);
    }

    void queryTexts_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sql");
        QTest::newRow("goods") << "cdsTovarLU"
                               << "SELECT *\nFROM TOVAR\nORDER BY NAME";
        QTest::newRow("customers")
            << "cdsZakazchLU"
            << "SELECT ID, NAME, ADRES, PHONE, DTR,\nNAME||', '||IIF(NOT ADRES IS NULL, ADRES, "
               "'')||', т. '||IIF(NOT PHONE IS NULL, PHONE, '') AS NAMEAP\nFROM ZAKAZCH\n"
               "ORDER BY NAME";
        QTest::newRow("organisation") << "cdsUchInfo"
                                      << "SELECT * FROM UCHINFO";
        QTest::newRow("periods") << "cdsRPeriod"
                                 << "SELECT\nID, DATE_1, DATE_2, ACT,\nSUM_OST,\nSUM_OST1\n"
                                    "FROM RPERIOD\nORDER BY ID";
        // DISTINCT matters here: the join starts from DOCS, so an order named by two stock
        // documents of the period would otherwise come out twice.
        QTest::newRow("orders the period's stock documents name, unordered")
            << "cdsDocuLU"
            << "SELECT DISTINCT\nD.ID,\nD.KINDDOC_ID,\nD.DATEP,\nD.SERIES,\nD.NUMBER,\n"
               "KD.NAME AS KDNAME\nFROM DOCS S\nJOIN DOCU D ON D.ID=S.DOCU_ID\n"
               "JOIN KINDDOC KD ON KD.ID=D.KINDDOC_ID\nWHERE S.RPERIOD_ID=:RPERIOD_ID";
        QTest::newRow("report query has no text") << "xqReportCom"
                                                  << "";
    }
    void queryTexts()
    {
        QFETCH(QString, list);
        QFETCH(QString, sql);
        TDM dm;
        auto *l = dm.findChild<CachedList *>(list);
        // Lists are found by object name among the module's children. An unknown name gives null,
        // which has to stop the test before the text is read.
        QVERIFY(l);
        QCOMPARE(l->sql(), sql);
    }

    void everyListOpensOnTheSchema()
    {
        const QString path = freshDatabase();
        TDM dm;
        dm.xConnection.open(localParams(path));
        dm.OpenLookups();
        // The connection is opened first, then the lookups, then the order list, which stays out
        // of OpenLookups() here because it needs a period for its parameter.
        dm.ReopenDocuLU(1);
        // The declared fields of the organisation record all exist in UCHINFO.
        QCOMPARE(dm.cdsUchInfo->recordCount(), 1);
        QVERIFY(!dm.cdsUchInfo->fieldByName(QStringLiteral("NAMEORG")).asString().isEmpty());
        QVERIFY(dm.cdsKindDoc->findRow(QStringLiteral("ID"), 102) >= 0);
        QVERIFY(dm.cdsPriemschikLU->findRow(QStringLiteral("ID"), 1) >= 0);
        // The query selects six columns, and five fields are expected to be visible.
        QCOMPARE(dm.cdsRPeriod->visibleFields().size(), 5);
    }

    void customerNameWithAddressAndPhone_data()
    {
        // The values complete the INSERT after the ID, in the order NAME, ADRES, PHONE, and carry
        // their own SQL quotes so that NULL can be given too.
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("nameap");
        // Separators stay when the parts are missing: 'Иванов' + ', ' + '' + ', т. ' + ''. Without
        // the IIF calls a single NULL would turn the whole concatenation into NULL.
        QTest::newRow("neither") << "'Иванов', NULL, NULL"
                                 << "Иванов, , т. ";
        QTest::newRow("both") << "'Петров', 'ул. Мира, 1', '123-45-67'"
                              << "Петров, ул. Мира, 1, т. 123-45-67";
        QTest::newRow("phone only") << "'Сидоров', NULL, '5'"
                                    << "Сидоров, , т. 5";
    }
    void customerNameWithAddressAndPhone()
    {
        QFETCH(QString, values);
        QFETCH(QString, nameap);
        const QString path = freshDatabase();
        execSql(path, {QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE) "
                                      "VALUES (900001, %1)")
                           .arg(values)});
        TDM dm;
        dm.xConnection.open(localParams(path));
        dm.cdsZakazchLU->open();
        QVERIFY(dm.cdsZakazchLU->locate(QStringLiteral("ID"), 900001));
        QCOMPARE(dm.cdsZakazchLU->fieldByName(QStringLiteral("NAMEAP")).asString(), nameap);
    }

    void orderTitle()
    {
        // The title is checked twice: first from the plain function, then as the DOCTITLE field of
        // the list. The query text has no such column, so the list has to supply it itself.
        QCOMPARE(
            DocuTitle(QStringLiteral("Квитанция"), QDate(2017, 12, 14), QStringLiteral("АБ"), 15),
            QStringLiteral("Квитанция от 14.12.2017 № АБ 15"));

        const QString path = freshDatabase();
        // The order alone would not be listed. It takes a stock document of the same period naming
        // it, and both rows use the same MAX(ID) that is read into period below.
        execSql(path, {order(900001, QStringLiteral("(SELECT MAX(ID) FROM RPERIOD)"), 15,
                             QStringLiteral("2017-12-14")),
                       stockDoc(900101, QStringLiteral("(SELECT MAX(ID) FROM RPERIOD)"), 900001)});
        const QString kind =
            selectValue(path, QStringLiteral("SELECT NAME FROM KINDDOC WHERE ID = 1")).toString();
        const int period = selectValue(path, QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).toInt();
        TDM dm;
        dm.xConnection.open(localParams(path));
        dm.ReopenDocuLU(period);
        QVERIFY(dm.cdsDocuLU->locate(QStringLiteral("ID"), 900001));
        QCOMPARE(dm.cdsDocuLU->fieldByName(QStringLiteral("DOCTITLE")).asString(),
                 kind + QStringLiteral(" от 14.12.2017 № АБ 15"));
    }

    /** The stock tab's titles: the period's own base orders, whatever period they belong to. */
    void orderTitlesOfThePeriodOnly()
    {
        const QString path = freshDatabase();
        const QString p1 = QStringLiteral("900");
        const QString p2 = QStringLiteral("901");
        execSql(path, {
                          QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) VALUES "
                                         "(900, '2017-11-01', '2017-11-30', '*')"),
                          QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) VALUES "
                                         "(901, '2017-12-01', '2017-12-31', '*')"),
                          // An order of November written off in December, twice.
                          order(900001, p1, 1, QStringLiteral("2017-11-20")),
                          stockDoc(900101, p2, 900001),
                          stockDoc(900102, p2, 900001),
                          // December's own order, written off in December.
                          order(900002, p2, 2, QStringLiteral("2017-12-02")),
                          stockDoc(900103, p2, 900002),
                          // Orders no December document names: November's own, and one of
                          // December without a write-off.
                          order(900003, p1, 3, QStringLiteral("2017-11-21")),
                          stockDoc(900104, p1, 900003),
                          order(900004, p2, 4, QStringLiteral("2017-12-03")),
                          // Closed after its documents are in: a closed period takes none.
                          QStringLiteral("UPDATE RPERIOD SET ACT = '#' WHERE ID = 900"),
                      });
        TDM dm;
        dm.xConnection.open(localParams(path));
        // The IDs are sorted because the query has no ORDER BY and the server may return the rows
        // in another order.
        const auto ids = [&dm] {
            QList<int> out;
            for (int r = 0; r < dm.cdsDocuLU->recordCount(); ++r)
                out << dm.cdsDocuLU->valueAt(r, QStringLiteral("ID")).toInt();
            std::sort(out.begin(), out.end());
            return out;
        };
        // Three documents of 901 match: 900101 and 900102 name order 900001, 900103 names 900002,
        // and DISTINCT leaves two rows. Order 900004 belongs to 901 but is absent, as no document
        // names it.
        dm.ReopenDocuLU(901);
        QCOMPARE(ids(), QList<int>({900001, 900002}));
        // The same list is reopened with another parameter and must drop the rows of 901. Document
        // 900104 alone matches, giving 900003.
        dm.ReopenDocuLU(900);
        QCOMPARE(ids(), QList<int>({900003}));
    }

    void lineProcedures()
    {
        const QString path = freshDatabase();
        TDM dm;
        dm.xConnection.open(localParams(path));
        // The two procedures take different table names, PMOVES for the ID and MOVES for the line
        // number. The values need only grow from call to call, since the step is not checked.
        const int id1 = dm.xpGetMovesId.execute(QStringLiteral("PMOVES"));
        const int id2 = dm.xpGetMovesId.execute(QStringLiteral("PMOVES"));
        QVERIFY(id2 > id1);
        const int npp1 = dm.xpGetMovesNpp.execute(QStringLiteral("MOVES"));
        QVERIFY(dm.xpGetMovesNpp.execute(QStringLiteral("MOVES")) > npp1);
        QCOMPARE(dm.xpDBVersion.execute(), QStringLiteral("CM_1.1.6"));
    }

    void lineProcedureRefusesNonIdentifiers_data()
    {
        QTest::addColumn<QString>("table");
        // The table name becomes part of a procedure name, so it must be a plain identifier. These
        // rows are refused with AppError while the name is built, before a connection is needed.
        QTest::newRow("empty") << "";
        QTest::newRow("statement") << "MOVES_ID; DROP TABLE MOVES";
        QTest::newRow("quote") << "MOVES\"";
        QTest::newRow("space") << "P MOVES";
    }
    void lineProcedureRefusesNonIdentifiers()
    {
        QFETCH(QString, table);
        TDM dm;
        QVERIFY_THROWS_EXCEPTION(corv::AppError, dm.xpGetMovesId.procedureName(table));
        QVERIFY_THROWS_EXCEPTION(corv::AppError, dm.xpGetMovesNpp.procedureName(table));
        // A valid name is converted to upper case and placed between GET_ and _NPP, so umoves
        // becomes GET_UMOVES_NPP.
        QCOMPARE(dm.xpGetMovesNpp.procedureName(QStringLiteral("umoves")),
                 QStringLiteral("GET_UMOVES_NPP"));
    }
};

CORV_TEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
