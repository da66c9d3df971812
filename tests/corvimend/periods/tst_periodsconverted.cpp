// Working periods on a workshop database the converter brought up from the old system. The
// converter's and the workshop program's main windows share a class name, so this test
// works through the period rules and lists the windows use, without windows.
#include "Conversion.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "basemover2/ConvertFixture.h"
#include "corvimend/periods/PeriodTestDb.h"
#include "data/CachedList.h"
#include "db/DatabaseError.h"
#include "periods/PeriodRules.h"
#include "session/Global.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace basemover;

using corv::data::CachedList;

namespace {

QString row(const CachedList &list, int r)
{
    QStringList texts;
    for (const char *name :
         {"DATE_1", "DATE_2", "STATUS_NAME", "DOCU_CNT", "DOCS_CNT", "SUM_OST", "SUM_OST1"})
        texts << list.fieldByName(QLatin1String(name)).displayTextAt(r);
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestPeriodsConverted : public QObject
{
    Q_OBJECT

private slots:
    /**
     * The old rows: one period of one day (1 February 2014) holding every document, the
     * stock documents dated after it and one dated long before it. The old stock stays: every
     * document counts by its date, also after closing, reopening and closing again. The
     * manager's list shows the counts the conversion made; closing forms the next period up
     * to the end of February; the period after it follows from 1 March; choosing makes it
     * current. A document dated into the closed day is refused.
     */
    void periodsOnConvertedDatabase()
    {
        QTemporaryDir dir;
        SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), 1);
        const QString path = dir.filePath(QStringLiteral("old.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"),
                        QString::fromUtf8(fixture::BaseData) +
                            QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, DATEDOC, NUMBER, "
                                           "SUMMA) VALUES (4, 101, '2013-12-20', '4', 50);\n"
                                           "INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, "
                                           "SUMMA, NPP) VALUES (3, 4, 1, 5, 10, 50, 3);\n"));
        corv::db::Connection db;
        db.open(fixture::local(path));
        conversion::Hooks hooks;
        for (const tVerInfo &step : Chain())
            QVERIFY(conversion::RunStepAndComplete(db, step, hooks).completed);

        CachedList periods;
        periods.setConnection(&db);
        periods.setSql(PeriodManSql());
        periods.setUpdateTable(QStringLiteral("RPERIOD"));
        DeclarePeriodManFields(periods);
        periods.open();
        QCOMPARE(periods.recordCount(), 1);
        QVERIFY2(
            row(periods, 0).startsWith(QStringLiteral("01.02.2014 01.02.2014 --- ОТКРЫТ --- 2 4")),
            qPrintable(row(periods, 0)));

        const QDate from(2013, 12, 15), to(2014, 3, 5);
        const Figures before = stockByDate(db, from, to);
        QCOMPARE(before.value(QDate(2013, 12, 20)), QStringLiteral("1:5.000/50.00"));
        QCOMPARE(before.value(QDate(2014, 2, 10)), QStringLiteral("1:13.000/130.00"));
        const auto unchanged = [&] {
            const Figures now = stockByDate(db, from, to);
            return differences(before, now, from);
        };
        QCOMPARE(ClosePeriod(db, 1, CloseEndDate(QDate(2014, 2, 1))), QString());
        QCOMPARE(unchanged(), QString());
        OpenPeriod(db, 1);
        QCOMPARE(unchanged(), QString());
        QCOMPARE(ClosePeriod(db, 1, CloseEndDate(QDate(2014, 2, 1))), QString());
        QCOMPARE(unchanged(), QString());
        QCOMPARE(db.select(QStringLiteral("SELECT SUM_OST FROM RPERIOD WHERE ID = 2"))
                     .rows.first()
                     .first()
                     .value<corv::Decimal>()
                     .toString(),
                 QStringLiteral("50.00"));
        try {
            db.execute(QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, "
                                      "NUMBER, SUMMA) VALUES (9, 101, 2, '2014-01-15', '9', 0)"));
            QFAIL("a document dated before the closed day was stored");
        } catch (const corv::db::DatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("E_PERIOD_CLOSED")),
                     qPrintable(e.message()));
        }

        periods.reopen();
        QCOMPARE(periods.recordCount(), 2);
        QVERIFY2(row(periods, 0).startsWith(QStringLiteral("01.02.2014 01.02.2014 << ЗАКРЫТ >>")),
                 qPrintable(row(periods, 0)));
        QCOMPARE(row(periods, 1),
                 QStringLiteral("02.02.2014 28.02.2014 --- ОТКРЫТ --- 0 0 50,00 <не опр.>"));

        periods.last();
        const PeriodDates next =
            NextPeriodDates(periods.fieldByName(QStringLiteral("DATE_2")).asDate());
        AppendPeriod(periods, NewPeriodId(db), next, false);
        ApplyPeriodChanges(periods, QVariant());
        periods.reopen();
        QCOMPARE(row(periods, 2),
                 QStringLiteral("01.03.2014 31.03.2014 --- ОТКРЫТ --- 0 0 <не опр.> <не опр.>"));

        CachedList chooser;
        chooser.setConnection(&db);
        chooser.setSql(ChoosePeriodSql());
        DeclareChoosePeriodFields(chooser);
        chooser.open();
        chooser.setCurrentRow(1);
        TGL gl;
        ChooseCurrentPeriod(gl, chooser);
        QCOMPARE(gl.PeriodDate1, QDate(2014, 2, 2));
        QCOMPARE(gl.PeriodDate2, QDate(2014, 2, 28));
        QVERIFY(gl.PeriodOpen);
        QCOMPARE(gl.PeriodId, chooser.fieldByName(QStringLiteral("ID")).asInt());
        chooser.close();
        periods.close();

        // February and March closed, February reopened in the middle and given a receipt:
        // closing it again carries the receipt through March into April, and every closed
        // period's closing value is the next one's opening value and the stock on its last day.
        const int february = gl.PeriodId;
        const int march =
            db.select(QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).rows.first().first().toInt();
        QCOMPARE(ClosePeriod(db, february, CloseEndDate(QDate(2014, 2, 28))), QString());
        QCOMPARE(ClosePeriod(db, march, CloseEndDate(QDate(2014, 3, 31))), QString());
        OpenPeriod(db, february);
        db.execute(QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, "
                                  "SUMMA) VALUES (10, 101, :P, '2014-02-20', '10', 20)"),
                   {{QStringLiteral("P"), february}});
        db.execute(QStringLiteral("INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, "
                                  "NPP) VALUES (100, 10, 1, 2, 10, 20, 100)"));
        QCOMPARE(ClosePeriod(db, february, CloseEndDate(QDate(2014, 2, 28))), QString());
        const corv::db::ResultSet chain = db.select(
            QStringLiteral("SELECT ID, DATE_2, ACT, SUM_OST, SUM_OST1 FROM RPERIOD ORDER BY ID"));
        QCOMPARE(chain.rows.size(), 4);
        for (int r = 0; r + 1 < chain.rows.size(); ++r) {
            QCOMPARE(chain.value(r, "ACT").toString(), QStringLiteral("#"));
            const QString closing = chain.value(r, "SUM_OST1").value<corv::Decimal>().toString();
            QCOMPARE(chain.value(r + 1, "SUM_OST").value<corv::Decimal>().toString(), closing);
            const QString stock = stockOn(db, chain.value(r, "DATE_2").toDate());
            QVERIFY2(stock.endsWith(u'/' + closing), qPrintable(stock + u' ' + closing));
        }
        QCOMPARE(stockOn(db, QDate(2014, 3, 31)), QStringLiteral("1:15.000/150.00"));
        db.close();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TestPeriodsConverted test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_periodsconverted.moc"
