/*
 * Checks the period rules without a window: the date, status and rights functions through data
 * tables, then closing, reopening and reloading on real databases. Each database test copies the
 * template made in initTestCase, fills it through execSql and only then opens its own Connection.
 * Rows and stock figures are compared as short texts from periodText and stockByDate, so one
 * comparison covers a whole row or a whole span of days.
 */
#include "core/Decimal.h"
#include "corvimend/periods/PeriodTestDb.h"
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "periods/PeriodRules.h"
#include "session/Global.h"

#include <QMap>
#include <QtTest>

using corv::db::Connection;

namespace {

// Puts a row on one line, for example "2024-02-01..2024-02-29 * 600.00 null". The dates are joined
// without a space, so section(' ', 1, 1) picks ACT alone.
QString periodText(Connection &db, int id)
{
    const corv::db::ResultSet r = db.select(
        QStringLiteral("SELECT DATE_1, DATE_2, ACT, SUM_OST, SUM_OST1 FROM RPERIOD WHERE ID = :ID"),
        {{QStringLiteral("ID"), id}});
    // A deleted or unknown id gives a text that no existing row can produce.
    if (r.isEmpty())
        return QStringLiteral("none");
    auto money = [&r](const char *name) {
        const QVariant v = r.value(0, QLatin1String(name));
        // Keeps an unset balance apart from a zero one: NULL becomes "null", while 0 becomes
        // "0.00".
        return v.isValid() ? v.value<corv::Decimal>().toString() : QStringLiteral("null");
    };
    // trimmed() drops padding around ACT; extra spaces there would shift the parts that section()
    // counts.
    return QStringLiteral("%1..%2 %3 %4 %5")
        .arg(r.value(0, "DATE_1").toDate().toString(Qt::ISODate),
             r.value(0, "DATE_2").toDate().toString(Qt::ISODate),
             r.value(0, "ACT").toString().trimmed(), money("SUM_OST"), money("SUM_OST1"));
}

} // namespace

// m_fresh is never changed itself: each database test copies it under a file name of its own, so
// the periods of one test cannot reach another.
class TestPeriodRules : public QObject
{
    Q_OBJECT

    TemplateDatabase m_fresh;

private slots:
    // If this fails, QtTest runs none of the test functions, so they may rely on the template
    // being there.
    void initTestCase() { QVERIFY(m_fresh.create(false)); }

    void statusText_data()
    {
        // A QVariant column, not a QString one, so that the last row can pass an invalid value as
        // a NULL column would.
        QTest::addColumn<QVariant>("act");
        QTest::addColumn<QString>("text");
        QTest::newRow("open") << QVariant(QStringLiteral("*")) << "--- ОТКРЫТ ---";
        QTest::newRow("closed") << QVariant(QStringLiteral("#")) << "<< ЗАКРЫТ >>";
        // Anything other than the two known letters, an empty string and NULL included, must give
        // an empty text.
        QTest::newRow("other letter") << QVariant(QStringLiteral("T")) << "";
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("null") << QVariant() << "";
    }

    void statusText()
    {
        QFETCH(QVariant, act);
        QFETCH(QString, text);
        QCOMPARE(PeriodStatusText(act), text);
    }

    // The result is the last day of the month that holds the day after date2. 31 January 2024 is
    // followed by 1 February, which gives 29 February; 20 March is followed by 21 March, which
    // gives 31 March.
    void closeEndDate_data()
    {
        QTest::addColumn<QDate>("date2");
        QTest::addColumn<QDate>("end");
        QTest::newRow("January, leap year") << QDate(2024, 1, 31) << QDate(2024, 2, 29);
        QTest::newRow("January") << QDate(2023, 1, 31) << QDate(2023, 2, 28);
        QTest::newRow("March") << QDate(2024, 3, 31) << QDate(2024, 4, 30);
        QTest::newRow("December") << QDate(2023, 12, 31) << QDate(2024, 1, 31);
        QTest::newRow("mid-month") << QDate(2024, 3, 20) << QDate(2024, 3, 31);
        QTest::newRow("day before the last") << QDate(2024, 4, 29) << QDate(2024, 4, 30);
        // An invalid date comes back as an invalid date, and two null QDates compare equal.
        QTest::newRow("no end") << QDate() << QDate();
    }

    void closeEndDate()
    {
        QFETCH(QDate, date2);
        QFETCH(QDate, end);
        QCOMPARE(CloseEndDate(date2), end);
    }

    // date1 is the day after the last end, and date2 is the last day of date1's month. For the
    // same last end, date2 equals what CloseEndDate gives, so a period made by hand and one made
    // by closing end alike.
    void nextPeriodDates_data()
    {
        QTest::addColumn<QDate>("lastDate2");
        QTest::addColumn<QDate>("date1");
        QTest::addColumn<QDate>("date2");
        QTest::newRow("after January, leap year")
            << QDate(2024, 1, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("after January")
            << QDate(2023, 1, 31) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("after December")
            << QDate(2023, 12, 31) << QDate(2024, 1, 1) << QDate(2024, 1, 31);
        // Not 1 to 31 March: that would share 10 to 20 March with the last period.
        QTest::newRow("after mid-month")
            << QDate(2024, 3, 20) << QDate(2024, 3, 21) << QDate(2024, 3, 31);
        // The shortest case: after 29 April only one day of the month is left, so the period
        // starts and ends on 30 April.
        QTest::newRow("after the day before the last")
            << QDate(2024, 4, 29) << QDate(2024, 4, 30) << QDate(2024, 4, 30);
    }

    void nextPeriodDates()
    {
        QFETCH(QDate, lastDate2);
        QFETCH(QDate, date1);
        QFETCH(QDate, date2);
        const PeriodDates next = NextPeriodDates(lastDate2);
        QCOMPARE(next.date1, date1);
        QCOMPARE(next.date2, date2);
    }

    // The day inside the month has no influence; 14 February is widened to 1 to 29 February.
    void monthOf()
    {
        const PeriodDates m = MonthOf(QDate(2024, 2, 14));
        QCOMPARE(m.date1, QDate(2024, 2, 1));
        QCOMPARE(m.date2, QDate(2024, 2, 29));
    }

    // Both dates belong to the period, so equal dates are a valid period of one day.
    void checkPeriodDates_data()
    {
        QTest::addColumn<QDate>("date1");
        QTest::addColumn<QDate>("date2");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("month") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << true;
        QTest::newRow("one day") << QDate(2024, 2, 10) << QDate(2024, 2, 10) << true;
        QTest::newRow("start after end") << QDate(2024, 2, 11) << QDate(2024, 2, 10) << false;
        QTest::newRow("no start") << QDate() << QDate(2024, 2, 10) << false;
    }

    void checkPeriodDates()
    {
        QFETCH(QDate, date1);
        QFETCH(QDate, date2);
        QFETCH(bool, accepted);
        const QString problem = CheckPeriodDates(date1, date2);
        // An empty text means the dates are accepted; otherwise the text is the message for the
        // user.
        QCOMPARE(problem.isEmpty(), accepted);
        // The wording is checked only for a start after the end. For an absent start it is enough
        // that some text comes back.
        if (!accepted && date1.isValid())
            QVERIFY2(problem.contains(QStringLiteral("позже")), qPrintable(problem));
    }

    void deleteRights_data()
    {
        QTest::addColumn<bool>("zakDelete");
        QTest::addColumn<bool>("sklDelete");
        QTest::addColumn<bool>("may");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("orders only") << true << false << false;
        QTest::newRow("stock only") << false << true << false;
        QTest::newRow("none") << false << false << false;
    }

    // Either delete right alone is not enough, because a period's deletion takes its orders and
    // its stock documents together.
    void deleteRights()
    {
        QFETCH(bool, zakDelete);
        QFETCH(bool, sklDelete);
        QFETCH(bool, may);
        TGL gl;
        // The other rights are all granted, so the answer can depend only on the two delete rights
        // set next.
        gl.ZakView = gl.ZakInsert = gl.ZakEdit = gl.SklView = gl.SklInsert = gl.SklEdit = true;
        gl.ZakDelete = zakDelete;
        gl.SklDelete = sklDelete;
        QCOMPARE(MayDeletePeriod(gl), may);
    }

    /** Closing refuses a closed period and one behind an earlier open period. */
    void closeRefusals()
    {
        const QString path = m_fresh.copy(QStringLiteral("refusals.fdb"));
        // Three adjoining months: 1 is closed, 2 is the earliest open one and 3 waits behind it.
        execSql(path, periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '#', "0", "0"},
                                  {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*', "0"},
                                  {3, QDate(2024, 3, 1), QDate(2024, 3, 31), '*'}}));
        Connection db;
        db.open(localParams(path));
        // Taken before the refused calls, to prove afterwards that none of them wrote anything to
        // the three rows.
        const QString before =
            periodText(db, 1) + " | " + periodText(db, 2) + " | " + periodText(db, 3);

        // ClosePeriod reports a refusal as its return value; an empty string means that the period
        // was closed.
        const QString closed = ClosePeriod(db, 1, QDate(2024, 2, 29));
        QVERIFY2(closed.contains(QStringLiteral("уже закрыт")), qPrintable(closed));
        const QString outOfOrder = ClosePeriod(db, 3, QDate(2024, 4, 30));
        QVERIFY2(outOfOrder.contains(QStringLiteral("более ранний открытый период")),
                 qPrintable(outOfOrder));
        // No row has this id, so this is the case of a period deleted before the close reaches it.
        const QString gone = ClosePeriod(db, 77, QDate(2024, 4, 30));
        QVERIFY2(gone.contains(QStringLiteral("не найден")), qPrintable(gone));
        QCOMPARE(periodText(db, 1) + " | " + periodText(db, 2) + " | " + periodText(db, 3), before);

        // The earliest open period closes.
        QCOMPARE(ClosePeriod(db, 2, QDate(2024, 3, 31)), QString());
        QCOMPARE(periodText(db, 2).section(' ', 1, 1), QStringLiteral("#"));
        // The same call was refused above. It succeeds now because period 2 is closed and nothing
        // open lies before period 3.
        QCOMPARE(ClosePeriod(db, 3, QDate(2024, 4, 30)), QString());
        db.close();
    }

    /**
     * The journal's reload reads the current period as the database now holds it: closed,
     * reopened or deleted by another workstation; a closed period takes no new documents.
     */
    void reloadCurrentPeriod()
    {
        const QString path = m_fresh.copy(QStringLiteral("reload.fdb"));
        execSql(path, periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '*', "0"},
                                  {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*'}}));
        Connection db;
        db.open(localParams(path));
        TGL gl;
        // The dates are left unset, so the ones checked below can come only from the database row.
        gl.PeriodId = 1;
        gl.PeriodOpen = true;
        QVERIFY(ReloadCurrentPeriod(gl, db));
        QCOMPARE(gl.PeriodDate1, QDate(2024, 1, 1));
        QCOMPARE(gl.PeriodDate2, QDate(2024, 1, 31));
        QVERIFY(gl.PeriodOpen);
        QCOMPARE(NewDocumentRefusal(gl), QString());

        QCOMPARE(ClosePeriod(db, 1, QDate(2024, 2, 29)), QString());
        // ClosePeriod is not given gl, so the session still says open until this reload copies the
        // new state.
        QVERIFY(ReloadCurrentPeriod(gl, db));
        QVERIFY(!gl.PeriodOpen);
        QVERIFY2(NewDocumentRefusal(gl).contains(QStringLiteral("закрыт")),
                 qPrintable(NewDocumentRefusal(gl)));
        // Reopening also changes the row only, and again the reload carries it into gl.
        OpenPeriod(db, 1);
        QVERIFY(ReloadCurrentPeriod(gl, db));
        QVERIFY(gl.PeriodOpen);

        gl.PeriodId = 2;
        db.execute(QStringLiteral("DELETE FROM RPERIOD WHERE ID = 2"));
        // When the row is gone the reload returns false and leaves the session without a period:
        // id -1 and not open.
        QVERIFY(!ReloadCurrentPeriod(gl, db));
        QCOMPARE(gl.PeriodId, -1);
        QVERIFY(!gl.PeriodOpen);
        // Having no period is kept apart from having a closed one: this text stays empty.
        QCOMPARE(NewDocumentRefusal(gl), QString());
        db.close();
    }

    /**
     * Closing forms the next period's opening balances so that no stock figure moves:
     * from the next period's start on, every figure is as before the close; reopening
     * brings back every figure; closing again forms exactly the same balances. The documents
     * include dates typed outside their own period, both ways.
     */
    void closeReopenCloseKeepsStock()
    {
        const QString path = m_fresh.copy(QStringLiteral("invariance.fdb"));
        QStringList sql = periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '*', "0"},
                                      {2, QDate(2024, 2, 1), QDate(2024, 2, 29), '*'}});
        sql << goodsSql();
        sql << stockDocSql(501, 101, 1, QDate(2024, 1, 10), 901, "10", "25.00", "250.00");
        sql << stockDocSql(502, 101, 1, QDate(2024, 1, 10), 902, "2.5", "120.00", "300.00");
        sql << stockDocSql(503, 103, 1, QDate(2024, 1, 20), 901, "3", "25.00", "75.00");
        // A document of January dated in February, and one of February dated in January.
        sql << stockDocSql(504, 101, 1, QDate(2024, 2, 3), 902, "1", "120.00", "120.00");
        // Stock counts by document date, not by period: this receipt belongs to period 2 but shows
        // from 25 January on.
        sql << stockDocSql(505, 107, 2, QDate(2024, 1, 25), 901, "5", "25.00", "125.00");
        sql << stockDocSql(506, 102, 2, QDate(2024, 2, 10), 901, "2", "25.00", "50.00");
        sql << stockDocSql(507, 108, 2, QDate(2024, 2, 20), 902, "0.5", "120.00", "60.00");
        execSql(path, sql);

        Connection db;
        db.open(localParams(path));
        const QDate from(2024, 1, 1);
        // Goes beyond the end of February, so days after the second period are compared too.
        const QDate to(2024, 3, 10);
        const QDate nextStart(2024, 2, 1);
        // Taken while both periods are open; it is the measure for the figures after the close and
        // after the reopening.
        const Figures before = stockByDate(db, from, to);
        // The figures of the fixture: on 31 January 10-3+5 = 12 Набойка worth 300.00 and
        // 2.5 Клей worth 300.00, 600.00 in all; the February receipt dated 3 February not yet.
        QCOMPARE(before.value(QDate(2024, 1, 31)),
                 QStringLiteral("901:12.000/300.00;902:2.500/300.00"));
        // Document 504 has added 1 unit for 120.00 on 3 February: 902 goes from 2.5 to 3.5 and
        // from 300.00 to 420.00. 901 stays as it was until document 506 on 10 February.
        QCOMPARE(before.value(QDate(2024, 2, 5)),
                 QStringLiteral("901:12.000/300.00;902:3.500/420.00"));

        // CloseEndDate gives 29 February here, which is also the end of the period 2 that already
        // exists.
        QCOMPARE(ClosePeriod(db, 1, CloseEndDate(QDate(2024, 1, 31))), QString());
        const Figures closed = stockByDate(db, from, to);
        QVERIFY2(differences(before, closed, nextStart).isEmpty(),
                 qPrintable(differences(before, closed, nextStart)));
        // The next period opens with the stock of the closed one's last day.
        QCOMPARE(periodText(db, 2), QStringLiteral("2024-02-01..2024-02-29 * 600.00 null"));
        QCOMPARE(periodText(db, 1).section(' ', 1, 1), QStringLiteral("#"));

        OpenPeriod(db, 1);
        // Back to the fixture's state: the opening balance is still 0.00 and the closing balance
        // is NULL again.
        QCOMPARE(periodText(db, 1), QStringLiteral("2024-01-01..2024-01-31 * 0.00 null"));
        const Figures reopened = stockByDate(db, from, to);
        // Compared from 1 January, not from 1 February: once reopened, the first month must match
        // as well.
        QVERIFY2(differences(before, reopened, from).isEmpty(),
                 qPrintable(differences(before, reopened, from)));

        QCOMPARE(ClosePeriod(db, 1, CloseEndDate(QDate(2024, 1, 31))), QString());
        const Figures closedAgain = stockByDate(db, from, to);
        // Measured against the first close, so both closes must give the same figure on each day.
        QVERIFY2(differences(closed, closedAgain, from).isEmpty(),
                 qPrintable(differences(closed, closedAgain, from)));
        QCOMPARE(periodText(db, 2), QStringLiteral("2024-02-01..2024-02-29 * 600.00 null"));
        // Only the two periods: closing again creates no third one.
        QCOMPARE(
            db.select(QStringLiteral("SELECT COUNT(*) FROM RPERIOD")).rows.first().value(0).toInt(),
            2);
        db.close();
    }

    /** Closing the last period creates the next one, up to the end date it is given. */
    void closingTheLastPeriodCreatesTheNext()
    {
        const QString path = m_fresh.copy(QStringLiteral("last.fdb"));
        execSql(path, periodsSql({{1, QDate(2024, 1, 1), QDate(2024, 1, 31), '*', "0"}}));
        Connection db;
        db.open(localParams(path));
        QCOMPARE(ClosePeriod(db, 1, CloseEndDate(QDate(2024, 1, 31))), QString());
        // The new period's id is not assumed; it is found as the only one above 1.
        const corv::db::ResultSet r =
            db.select(QStringLiteral("SELECT ID FROM RPERIOD WHERE ID > 1"));
        QCOMPARE(r.rows.size(), 1);
        // No documents exist, yet the opening balance is 0.00 and not NULL, because the close has
        // worked it out.
        QCOMPARE(periodText(db, r.value(0, "ID").toInt()),
                 QStringLiteral("2024-02-01..2024-02-29 * 0.00 null"));
        db.close();
    }
};

// Starts a QCoreApplication without a GUI, so no test in this class may create a widget.
QTEST_GUILESS_MAIN(TestPeriodRules)
#include "tst_periodrules.moc"
