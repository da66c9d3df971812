/*
 * Checks the session's data module on real databases. One template is made before the first test,
 * and each test that needs rows takes its own copy, opens the connection of a TDM on it and reads
 * through the module's lists and procedures. The other tests need only a TDM that was never
 * connected, because list texts and procedure names can be read without a database. A connection
 * must be open before a list is.
 */
#include "SessionTestDb.h"
#include "session/DataModule.h"

#include <QLocale>
#include <QtTest>

using corv::data::CachedList;

class TestDataModule : public QObject
{
    Q_OBJECT
private:
    TemplateDatabase m_db;
    int m_case = 0;

    // The counter rises before it is used, so the names run case1.fdb, case2.fdb and so on. No two
    // calls share a file, and rows inserted by one test cannot reach another.
    QString freshDatabase() { return m_db.copy(QStringLiteral("case%1.fdb").arg(++m_case)); }

private slots:
    void initTestCase()
    {
        // Fixed for the whole run, so that no result depends on the regional settings of the
        // machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create());
    }

    void instanceIsTheDataModule()
    {
        QVERIFY(!DM);
        {
            // The inner block ends the life of dm, so the last check sees what its destructor
            // leaves. DM must be null again before another module is made.
            TDM dm;
            QCOMPARE(DM, &dm);
        }
        QVERIFY(!DM);
    }

    void queryTexts_data()
    {
        // The texts are compared character by character, line breaks included, so reformatting a
        // query in the module means changing its row here.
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
        QTest::newRow("orders, unordered")
            << "cdsDocuLU"
            << "SELECT\nD.ID,\nD.KINDDOC_ID,\nD.DATEP,\nD.SERIES,\nD.NUMBER,\nKD.NAME AS KDNAME\n"
               "FROM DOCU D\nJOIN KINDDOC KD ON KD.ID=D.KINDDOC_ID";
        // The object must exist under this name, but with an empty text.
        QTest::newRow("report query has no text") << "xqReportCom"
                                                  << "";
    }
    void queryTexts()
    {
        QFETCH(QString, list);
        QFETCH(QString, sql);
        TDM dm;
        // The lookup goes by object name, not by member name. Checking the pointer first turns a
        // renamed list into a failed row instead of a crash.
        auto *l = dm.findChild<CachedList *>(list);
        QVERIFY(l);
        QCOMPARE(l->sql(), sql);
    }

    void everyListOpensOnTheSchema()
    {
        const QString path = freshDatabase();
        TDM dm;
        dm.xConnection.open(localParams(path));
        dm.OpenLookups();
        dm.cdsDocuLU->open();
        // The declared fields of the organisation record all exist in UCHINFO.
        QCOMPARE(dm.cdsUchInfo->recordCount(), 1);
        QVERIFY(!dm.cdsUchInfo->fieldByName(QStringLiteral("NAMEORG")).asString().isEmpty());
        // findRow gives a row index, so 0 is a hit too. Both ids have to come with the template,
        // as nothing is inserted here.
        QVERIFY(dm.cdsKindDoc->findRow(QStringLiteral("ID"), 102) >= 0);
        QVERIFY(dm.cdsPriemschikLU->findRow(QStringLiteral("ID"), 1) >= 0);
        // The period query reads six columns, and five fields are to be visible.
        QCOMPARE(dm.cdsRPeriod->visibleFields().size(), 5);
    }

    void customerNameWithAddressAndPhone_data()
    {
        // A piece of SQL, put into the INSERT as it stands. That lets a row say NULL without
        // quotes and text with them.
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("nameap");
        // In SQL, joining NULL to a text gives NULL, so the query replaces each missing part by
        // ''. The separators stay: "Иванов" + ", " + "" + ", т. " + "".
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
        // The bare function comes first, with fixed values; the same title is then expected from a
        // stored order.
        QCOMPARE(
            DocuTitle(QStringLiteral("Квитанция"), QDate(2017, 12, 14), QStringLiteral("АБ"), 15),
            QStringLiteral("Квитанция от 14.12.2017 № АБ 15"));

        const QString path = freshDatabase();
        // MAX(ID) takes whichever period the template holds, so no period id is assumed.
        execSql(path, {QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, "
                                      "NUMBER, DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, "
                                      "OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
                                      "SELECT 900001, 1, MAX(ID), 'АБ', 15, '2017-12-14', 1, 1, "
                                      "0, 0, 0, 0, 0, 0, 0 FROM RPERIOD")});
        // Read from the database, so the test does not depend on how kind 1 is worded there.
        const QString kind =
            selectValue(path, QStringLiteral("SELECT NAME FROM KINDDOC WHERE ID = 1")).toString();
        TDM dm;
        dm.xConnection.open(localParams(path));
        dm.cdsDocuLU->open();
        QVERIFY(dm.cdsDocuLU->locate(QStringLiteral("ID"), 900001));
        // DOCTITLE is not among the columns of the list's query, so the list itself has to fill it
        // from the kind, date, series and number.
        QCOMPARE(dm.cdsDocuLU->fieldByName(QStringLiteral("DOCTITLE")).asString(),
                 kind + QStringLiteral(" от 14.12.2017 № АБ 15"));
    }

    void lineProcedures()
    {
        const QString path = freshDatabase();
        TDM dm;
        dm.xConnection.open(localParams(path));
        const int id1 = dm.xpGetMovesId.execute(QStringLiteral("PMOVES"));
        const int id2 = dm.xpGetMovesId.execute(QStringLiteral("PMOVES"));
        // Only growth is required, not a step of one.
        QVERIFY(id2 > id1);
        const int npp1 = dm.xpGetMovesNpp.execute(QStringLiteral("MOVES"));
        QVERIFY(dm.xpGetMovesNpp.execute(QStringLiteral("MOVES")) > npp1);
        // Compared in full, so a new version text in the template's schema has to be entered here
        // too.
        QCOMPARE(dm.xpDBVersion.execute(), QStringLiteral("CM_1.1.6"));
    }

    void lineProcedureRefusesNonIdentifiers_data()
    {
        // The table name becomes part of a procedure name, so anything that is not an identifier
        // must throw before a statement is built from it.
        QTest::addColumn<QString>("table");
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
        // Small letters are accepted and raised: "umoves" gives GET_UMOVES_NPP.
        QCOMPARE(dm.xpGetMovesNpp.procedureName(QStringLiteral("umoves")),
                 QStringLiteral("GET_UMOVES_NPP"));
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
