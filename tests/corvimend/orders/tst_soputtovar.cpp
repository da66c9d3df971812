#include <QtTest>

#include "corvimend/session/SessionTestDb.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "orders/SoputTovar.h"

using corv::db::Connection;
using corv::db::ResultSet;

Q_DECLARE_METATYPE(QList<int>)

namespace {

QString money(const QVariant &v)
{
    return v.isValid() ? v.value<corv::Decimal>().toString() : QStringLiteral("null");
}

/** "TOVAR_ID KOLVO CENA SUMMA" of every line of a stock document, in the order written. */
QStringList movesOf(Connection &c, int docsId)
{
    QStringList lines;
    const ResultSet r =
        c.select(QStringLiteral("SELECT TOVAR_ID, KOLVO, CENA, SUMMA, CENA_REALIZ, SUMMA_REALIZ "
                                "FROM MOVES WHERE DOC_ID=:ID ORDER BY NPP"),
                 {{QStringLiteral("ID"), docsId}});
    for (int i = 0; i < r.rows.size(); ++i) {
        // A write-off carries no realization price.
        if (r.value(i, "CENA_REALIZ").isValid() || r.value(i, "SUMMA_REALIZ").isValid())
            lines << QStringLiteral("<realization price>");
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(r.value(i, "TOVAR_ID").toInt())
                     .arg(r.value(i, "KOLVO").value<corv::Decimal>().toString(),
                          money(r.value(i, "CENA")), money(r.value(i, "SUMMA")));
    }
    return lines;
}

int count(Connection &c, const QString &table)
{
    return c.select(QStringLiteral("SELECT COUNT(*) FROM ") + table).rows.first().value(0).toInt();
}

} // namespace

class TestSoputTovar : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    QString m_path;
    Connection m_c;

private slots:
    void initTestCase() { QVERIFY(m_demo.create(true)); }

    void init()
    {
        m_path = m_demo.copy(QStringLiteral("soput.fdb"));
        // Half a unit of laces at 30.00 for the logo engraving: 0.5 × 30 = 15.
        execSql(m_path, {"INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) "
                         "VALUES (9, 7, 0.500, 30.00)"});
        m_c.open(localParams(m_path));
    }

    void cleanup() { m_c.close(); }

    void writesOff_data()
    {
        QTest::addColumn<QList<int>>("services");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("total");

        QTest::newRow("no service lines: a document without lines")
            << QList<int>{} << QStringList{} << "0.00";
        QTest::newRow("a service without goods adds nothing")
            << QList<int>{4} << QStringList{} << "0.00";
        QTest::newRow("0.5 × 30 = 15")
            << QList<int>{9} << QStringList{"7 0.500 30.00 15.00"} << "15.00";
        QTest::newRow("a service twice is written off twice")
            << QList<int>{7, 7} << QStringList{"5 1.000 30.00 30.00", "5 1.000 30.00 30.00"}
            << "60.00";
        // 0.05 × 120 = 6; 2.5 × 3.35 = 8.375, half a kopeck rounds away from zero.
        QTest::newRow("goods in TOVAR_ID order, line sums in kopecks")
            << QList<int>{5} << QStringList{"3 0.050 120.00 6.00", "4 2.500 3.35 8.38"} << "14.38";
        QTest::newRow("the lines' order, then each service's goods")
            << QList<int>{2, 5, 1}
            << QStringList{"2 1.000 15.00 15.00", "3 0.050 120.00 6.00", "4 2.500 3.35 8.38",
                           "1 1.000 25.00 25.00"}
            << "54.38";
    }

    void writesOff()
    {
        QFETCH(QList<int>, services);
        QFETCH(QStringList, lines);
        QFETCH(QString, total);

        const int otherPeriod = 77;
        m_c.execute("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                    "VALUES (77, '2031-01-01', '2031-01-31', '*')");
        const QDate dateP(2030, 5, 17);
        const int maxNumber =
            m_c.select("SELECT MAX(CAST(NUMBER AS INTEGER)) FROM DOCS").rows[0][0].toInt();
        const int docsBefore = count(m_c, "DOCS");

        SaveSoputTovar(m_c, 2, dateP, otherPeriod, services);

        QCOMPARE(count(m_c, "DOCS"), docsBefore + 1);
        const ResultSet d = m_c.select("SELECT * FROM DOCS WHERE DOCU_ID=2");
        QCOMPARE(d.rows.size(), 1);
        QCOMPARE(d.value(0, "KINDDOC_ID").toInt(), 102);
        QCOMPARE(d.value(0, "RPERIOD_ID").toInt(), otherPeriod);
        QCOMPARE(d.value(0, "DATEDOC").toDate(), dateP);
        QCOMPARE(d.value(0, "NUMBER").toString(), QString::number(maxNumber + 1));
        QCOMPARE(d.value(0, "COMMENT").toString(), QString());
        QCOMPARE(money(d.value(0, "SUMMA")), total);
        QCOMPARE(movesOf(m_c, d.value(0, "ID").toInt()), lines);
    }

    void everyStoreAddsADocument()
    {
        SaveSoputTovar(m_c, 1, QDate(2030, 1, 2), 1, {1, 3});
        SaveSoputTovar(m_c, 1, QDate(2030, 1, 2), 1, {1, 3});
        const ResultSet d =
            m_c.select("SELECT ID, NUMBER, SUMMA FROM DOCS WHERE DOCU_ID=1 ORDER BY ID");
        QCOMPARE(d.rows.size(), 2);
        QVERIFY(d.value(0, "ID") != d.value(1, "ID"));
        QCOMPARE(d.value(1, "NUMBER").toInt(), d.value(0, "NUMBER").toInt() + 1);
        // 25.00 + 0.1 × 120 = 37.00 each time
        QCOMPARE(money(d.value(0, "SUMMA")), QStringLiteral("37.00"));
        QCOMPARE(money(d.value(1, "SUMMA")), QStringLiteral("37.00"));
    }

    void failureLeavesNothing()
    {
        // The second goods row of service 5 is refused after its first row was written.
        m_c.execute("CREATE EXCEPTION E_REFUSED 'refused'");
        m_c.execute("CREATE TRIGGER MOVES_REFUSE FOR MOVES ACTIVE BEFORE INSERT POSITION 5 AS "
                    "BEGIN IF (NEW.TOVAR_ID = 4) THEN EXCEPTION E_REFUSED; END");
        const int docs = count(m_c, "DOCS");
        const int moves = count(m_c, "MOVES");
        QVERIFY_THROWS_EXCEPTION(corv::db::DatabaseError,
                                 SaveSoputTovar(m_c, 2, QDate(2030, 1, 2), 1, {1, 5}));
        QCOMPARE(count(m_c, "DOCS"), docs);
        QCOMPARE(count(m_c, "MOVES"), moves);

        // A refused order key stops before anything is stored as well.
        QVERIFY_THROWS_EXCEPTION(corv::db::DatabaseError,
                                 SaveSoputTovar(m_c, 9999, QDate(2030, 1, 2), 1, {1}));
        QCOMPARE(count(m_c, "DOCS"), docs);
    }
};

QTEST_GUILESS_MAIN(TestSoputTovar)
#include "tst_soputtovar.moc"
