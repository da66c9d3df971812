/*
 * Follows an order through its working day: status moves, payments, the closing of a month, the
 * cash report and the waiting lists. The first two tests check the rules of Classify and
 * CheckPayment without a database; the others write through RecordStatus and RecordPayment and
 * read back both the tables and the summaries made from them. januaryWithTwoOrders() supplies the
 * same starting data to both database tests, so their expected sums start from order 1 with a debt
 * of 1500. The last test needs a Firebird server, because it pays from several connections at
 * once.
 */
#include "basemover2/FirebirdServer.h"
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "orders/OrderDay.h"

#include <QThread>
#include <QtTest>
#include <atomic>

using corv::Decimal;
using corv::db::Connection;
using namespace orderday;

namespace {

// Takes only constants of the tests, so text that does not parse ends the run at once instead of
// comparing a wrong amount.
Decimal dec(const char *text)
{
    Decimal d;
    if (!Decimal::parse(QString::fromLatin1(text), &d))
        qFatal("bad decimal %s", text);
    return d;
}

// The year is fixed to 2027, the year of the test data: at(2, 1, 10, 5) is 1 February 2027, 10:05.
QDateTime at(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2027, month, day), QTime(hour, minute));
}

/** January 2027 open, one goods income, a second operator and two orders due 13.01 and 15.01. */
void januaryWithTwoOrders(Connection &db)
{
    // Each row comes after the inserted rows it names by ID: the period before its documents,
    // TOVAR 1 and DOCS 1 before the line in MOVES. Old periods are deleted first, so period 1 is
    // the only one and the only one marked with '*'. Operator 1 is not inserted and has to be in
    // the template.
    for (const char *sql : {
             "DELETE FROM RPERIOD",
             "INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT, SUM_OST) "
             "VALUES (1, '2027-01-01', '2027-01-31', '*', 0, 0, 0)",
             "INSERT INTO PRIEMSCHIK (ID, FIO, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, "
             "ZAK_DELETE, "
             "SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, DOSTUP_BOOKUSER) "
             "VALUES (2, 'Петрова', 1, 'T', 'T', 'T', 'F', 'F', 'F', 'F', 'F', 'F', 'F')",
             "INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES (1, 0, 'Набойка', 10)",
             "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
             "VALUES (1, 101, 1, '2027-01-05', '1', 100)",
             "INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) VALUES (1, 1, 10, 10, 100)",
             "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, "
             "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, "
             "RECEIVED, DEBT, GARANT) VALUES (1, 1, 1, 'АА', 1, '2027-01-08', '2027-01-13', 1, 1, "
             "1500, 0, 0, 0, 1500, 0, 1500, 3)",
             "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, DATEV, "
             "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, "
             "RECEIVED, DEBT, GARANT) VALUES (2, 1, 1, 'АА', 2, '2027-01-10', '2027-01-15', 1, 1, "
             "400, 0, 0, 0, 400, 0, 400, 3)",
         })
        db.execute(QString::fromUtf8(sql));
}

// One entry per goods item, as ID=quantity/sum, sorted by ID so that two results can be compared
// as plain text.
QString stockOn(Connection &db, const QDate &date)
{
    QStringList out;
    for (const QVariantList &row :
         db.select(QStringLiteral("SELECT TOVAR_ID, KOLVO, SUMMA FROM P_NALICHD(:D) ORDER BY 1"),
                   {{QStringLiteral("D"), date}})
             .rows)
        out << row[0].toString() + u'=' + row[1].value<Decimal>().toString() + u'/' +
                   row[2].value<Decimal>().toString();
    return out.join(u' ');
}

// Puts the whole report into one line, so a single comparison covers its lines, then the totals,
// then the issued orders, each in the report's own order.
QString cashText(const CashReport &r)
{
    QStringList out;
    for (const CashLine &l : r.lines)
        out << QStringLiteral("%1 %2 %3×%4")
                   .arg(l.kind, l.operatorName)
                   .arg(l.count)
                   .arg(l.summa.toString());
    out << QStringLiteral("наличные %1, карта %2, всего %3")
               .arg(r.cash.toString(), r.card.toString(), r.total.toString());
    for (const IssuedOrder &o : r.issued)
        out << QStringLiteral("выдан %1 %2 долг %3")
                   .arg(o.number, o.moment.toString(QStringLiteral("dd.MM hh:mm")),
                        o.debt.toString());
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestOrderDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_template.create()); }

    void moves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<Move>("move");
        // Forward moves go exactly one step, so 0 to 2 is refused. Backward moves may skip steps:
        // 2 to 0 counts as Back. The same status and one beyond 3 are refused.
        QTest::newRow("accepted to work") << 0 << 1 << Move::Forward;
        QTest::newRow("work to ready") << 1 << 2 << Move::Forward;
        QTest::newRow("ready to issued") << 2 << 3 << Move::Forward;
        QTest::newRow("skipping work") << 0 << 2 << Move::Refused;
        QTest::newRow("straight to issued") << 0 << 3 << Move::Refused;
        QTest::newRow("the same") << 2 << 2 << Move::Refused;
        QTest::newRow("issued back to ready") << 3 << 2 << Move::Back;
        QTest::newRow("ready back to accepted") << 2 << 0 << Move::Back;
        QTest::newRow("unknown") << 3 << 4 << Move::Refused;
    }
    void moves()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(Move, move);
        QCOMPARE(Classify(from, to), move);
    }

    void paymentChecks_data()
    {
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("periodOpen");
        QTest::addColumn<QString>("problem");
        // The last column is a piece of the expected message, and an empty one means the payment
        // is accepted. A negative sum is a refund and needs a reason; a reason made of spaces
        // counts as none.
        QTest::newRow("cash") << "700" << CashKind << "" << true << "";
        QTest::newRow("card") << "0.01" << CardKind << "" << true << "";
        QTest::newRow("refund with a reason") << "-100" << CashKind << "брак" << true << "";
        QTest::newRow("refund without") << "-100" << CashKind << "  " << true << "причину";
        QTest::newRow("nothing") << "0" << CashKind << "" << true << "сумму";
        QTest::newRow("other kind") << "10"
                                    << "Чек"
                                    << "" << true << "Вид оплаты";
        QTest::newRow("closed period") << "10" << CashKind << "" << false << "закрыт";
    }
    void paymentChecks()
    {
        QFETCH(QString, summa);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(bool, periodOpen);
        QFETCH(QString, problem);
        Payment p;
        QVERIFY(Decimal::parse(summa, &p.summa));
        p.kind = kind;
        p.reason = reason;
        const QString got = CheckPayment(p, periodOpen);
        if (problem.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.contains(problem), qPrintable(got));
    }

    /**
     * Accepted in January, made and partly paid, January closed, collected on 1 February with
     * the rest paid by card: every record of both days, and the stock, as they happened.
     */
    void aDayAcrossTheClosedMonth()
    {
        Connection db;
        db.open(localParams(m_template.copy(QStringLiteral("day.fdb"))));
        januaryWithTwoOrders(db);
        // Taken before the orders move, for a date after both months, and compared again at the
        // end.
        const QString stockBefore = stockOn(db, QDate(2027, 2, 28));

        // The order was inserted without a status and still reads as accepted, which is where the
        // moves below start.
        QCOMPARE(ReadOrder(db, 1).status, int(Accepted));
        RecordStatus(db, 1, InWork, 1, at(1, 8, 10, 0));
        RecordStatus(db, 1, Ready, 2, at(1, 12, 17, 0));
        // Fields in order: order, sum, kind, reason, operator, period, moment. The payment belongs
        // to period 1, which is still open here.
        Payment first{1, dec("800"), CashKind, QString(), 1, 1, at(1, 12, 17, 30)};
        QCOMPARE(CheckPayment(first, true), QString());
        RecordPayment(db, first);
        // On 14 January order 1 is past its date of the 13th but already ready, so it counts as
        // ready and not as overdue.
        QCOMPARE(CountWaiting(db, QDate(2027, 1, 14)).ready, 1);
        QCOMPARE(CountWaiting(db, QDate(2027, 1, 14)).overdue, 0);
        QCOMPARE(CountWaiting(db, QDate(2027, 1, 20)).overdue, 1); // order 2, due 15.01

        // Closes period 1. The period then marked with '*' is a new one, and its ID is read from
        // the table rather than assumed.
        db.executeProcedure(QStringLiteral("P_PERIOD_CLOSE"), {1, QVariant()});
        const int february = db.select(QStringLiteral("SELECT ID FROM RPERIOD WHERE ACT = '*'"))
                                 .rows.first()
                                 .first()
                                 .toInt();
        // The order stays in the closed January period while 1500 - 800 = 700 is still owed.
        OrderState s = ReadOrder(db, 1);
        QVERIFY(s.periodClosed);
        QCOMPARE(s.debt, dec("700"));
        // The payment is booked in the February period, although the order belongs to January; a
        // closed period does not stop its orders from being paid and issued.
        RecordPayment(db, {1, s.debt, CardKind, QString(), 2, february, at(2, 1, 10, 0)});
        QCOMPARE(Classify(ReadOrder(db, 1).status, Issued), Move::Forward);
        RecordStatus(db, 1, Issued, 2, at(2, 1, 10, 5));

        s = ReadOrder(db, 1);
        QCOMPARE(s.status, int(Issued));
        QCOMPARE(s.received, dec("1500"));
        QCOMPARE(s.debt, Decimal());
        // The issue date and time come from the moment of the Issued status, 10:05, not from the
        // payment five minutes earlier.
        QCOMPARE(db.select(QStringLiteral("SELECT DATEVYD, VREMVYD FROM DOCU WHERE ID = 1")).rows,
                 (QList<QVariantList>{{QDate(2027, 2, 1), QStringLiteral("10:05")}}));
        // The sum is cast to text so that the comparison also covers the two decimals. Each
        // payment keeps its own operator, period and moment.
        QCOMPARE(db.select(QStringLiteral("SELECT CAST(SUMMA AS VARCHAR(20)), KIND, "
                                          "PRIEMSCHIK_ID, RPERIOD_ID, MOMENT FROM PAYMENT "
                                          "ORDER BY MOMENT"))
                     .rows,
                 (QList<QVariantList>{
                     {QStringLiteral("800.00"), CashKind, 1, 1, at(1, 12, 17, 30)},
                     {QStringLiteral("700.00"), CardKind, 2, february, at(2, 1, 10, 0)}}));
        // Records with status 0 are left out; only the three moves made above are compared.
        QCOMPARE(db.select(QStringLiteral("SELECT STATUS, PRIEMSCHIK_ID, MOMENT FROM DOCU_STATUS "
                                          "WHERE DOCU_ID = 1 AND STATUS > 0 ORDER BY ID"))
                     .rows,
                 (QList<QVariantList>{
                     {1, 1, at(1, 8, 10, 0)}, {2, 2, at(1, 12, 17, 0)}, {3, 2, at(2, 1, 10, 5)}}));

        // Both ends of the range belong to the report, so the same date twice gives one day. Order
        // 1 is not issued yet and is missing here; the card total without payments prints as a
        // plain 0.
        QCOMPARE(cashText(ReadCashReport(db, QDate(2027, 1, 12), QDate(2027, 1, 12))),
                 QStringLiteral("Наличные Администратор 1×800.00; наличные 800.00, карта 0, "
                                "всего 800.00"));
        QCOMPARE(cashText(ReadCashReport(db, QDate(2027, 2, 1), QDate(2027, 2, 1))),
                 QStringLiteral("Карта Петрова 1×700.00; наличные 0, карта 700.00, всего 700.00; "
                                "выдан АА 1 01.02 10:05 долг 0.00"));
        // The range covers both periods, so the January and February payments appear together:
        // 800.00 + 700.00 = 1500.00.
        QCOMPARE(cashText(ReadCashReport(db, QDate(2027, 1, 1), QDate(2027, 2, 28))),
                 QStringLiteral("Наличные Администратор 1×800.00; Карта Петрова 1×700.00; "
                                "наличные 800.00, карта 700.00, всего 1500.00; "
                                "выдан АА 1 01.02 10:05 долг 0.00"));

        // The lists look at every period: the January order 2 is still overdue in February.
        const WaitCounts feb = CountWaiting(db, QDate(2027, 2, 1));
        QCOMPARE(feb.ready, 0);
        QCOMPARE(feb.overdue, 1);
        QCOMPARE(WaitCountsText(feb), QStringLiteral("Готово к выдаче: 0 · Просрочено: 1"));
        // Builds the query around the condition for one list. The condition for the full list may
        // be empty, and a bare WHERE would not be valid SQL, so the word is added only with a
        // condition.
        const auto ids = [&](WaitList list) {
            QString sql = QStringLiteral("SELECT ID FROM DOCU D");
            const QString where = WaitListCondition(list, QStringLiteral("D"), QDate(2027, 2, 1));
            if (!where.isEmpty())
                sql += QStringLiteral(" WHERE ") + where;
            QList<int> out;
            for (const QVariantList &row : db.select(sql + QStringLiteral(" ORDER BY ID")).rows)
                out << row[0].toInt();
            return out;
        };
        QCOMPARE(ids(WaitList::All), (QList<int>{1, 2}));
        // Order 1 is issued by now, so it is neither waiting for work nor ready to hand over; only
        // order 2 remains.
        QCOMPARE(ids(WaitList::NotReady), (QList<int>{2}));
        QCOMPARE(ids(WaitList::ReadyNotIssued), QList<int>());
        QCOMPARE(ids(WaitList::Overdue), (QList<int>{2}));

        // Neither the work on the order, its payments nor the closing of the month changed the
        // goods in stock.
        QCOMPARE(stockOn(db, QDate(2027, 2, 28)), stockBefore);
    }

    /** Two workstations pay the same order at once over a server: every payment counts. */
    void paymentsFromTwoWorkstations()
    {
        if (!FirebirdServer::available())
            QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
        FirebirdServer server;
        const QString password = QStringLiteral("dayserver");
        QVERIFY2(server.start(password), qPrintable(server.why()));
        const QString file = server.filePath(QStringLiteral("two.fdb"));
        QVERIFY(QFile::copy(m_template.copy(QStringLiteral("two.fdb")), file));
        corv::db::ConnectParams params;
        params.database = server.address(file);
        params.password = password;
        {
            // This connection lives only in the inner block, so the test data is written and the
            // connection gone before the two stations start.
            Connection db;
            db.open(params);
            januaryWithTwoOrders(db);
        }

        constexpr int perStation = 15;
        // Atomic because both threads may add to it.
        std::atomic<int> failures = 0;
        const auto station = [&](int operatorId) {
            // operatorId is captured by value because station() has returned by the time the
            // thread runs. The other captures refer to the test's own variables, which is why the
            // test waits for the threads.
            return QThread::create([&, operatorId] {
                try {
                    // Each thread opens its own connection, as a separate workstation would. An
                    // exception must not leave the thread function, so it is caught and counted.
                    Connection db;
                    db.open(params);
                    for (int i = 0; i < perStation; ++i)
                        RecordPayment(db, {1, dec("10.01"), operatorId == 1 ? CashKind : CardKind,
                                           QString(), operatorId, 1, QDateTime()});
                } catch (const std::exception &) {
                    ++failures;
                }
            });
        };
        std::unique_ptr<QThread> a(station(1)), b(station(2));
        a->start();
        b->start();
        // wait() returns false when the time runs out, so a deadlock between the stations fails
        // the test instead of hanging it.
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        QCOMPARE(failures.load(), 0);

        Connection db;
        db.open(params);
        // Both checks are needed: the rows show that no payment is missing, the order's sums that
        // none was overwritten. 30 payments of 10.01 make 300.30, which leaves 1199.70 of 1500.
        QCOMPARE(db.select(QStringLiteral("SELECT COUNT(*) FROM PAYMENT")).rows[0][0].toInt(),
                 2 * perStation);
        OrderState s = ReadOrder(db, 1);
        QCOMPARE(s.received, dec("300.30"));
        QCOMPARE(s.debt, dec("1199.70"));

        // One workstation's payment is still uncommitted when the other pays: the second waits,
        // is refused for the conflict once the first commits, and is stored on its retry.
        {
            // Held open on purpose: the insert is done but not committed while the other thread
            // tries to pay.
            corv::db::Transaction tx(db);
            db.execute(tx, QStringLiteral("INSERT INTO PAYMENT (DOCU_ID, SUMMA, RPERIOD_ID) "
                                          "VALUES (1, 500, 1)"));
            std::atomic<bool> done = false;
            std::unique_ptr<QThread> other(QThread::create([&] {
                try {
                    Connection c;
                    c.open(params);
                    RecordPayment(c, {1, dec("699.70"), CardKind, QString(), 2, 1, QDateTime()});
                    done = true;
                } catch (const std::exception &) {
                    ++failures;
                }
            }));
            other->start();
            // Gives the other thread time to connect and reach the locked row. If it were slower,
            // the check below would still pass, only without having waited on the lock.
            QThread::msleep(700);
            QVERIFY(!done); // waiting for the row the first payment holds
            tx.commit();
            QVERIFY(other->wait(60000));
        }
        QCOMPARE(failures.load(), 0);
        s = ReadOrder(db, 1);
        // 300.30 + 500 + 699.70 = 1500.00, so both payments counted and the debt is exactly zero.
        QCOMPARE(s.received, dec("1500.00"));
        QCOMPARE(s.debt, Decimal());
        // The connection is closed while the server still runs.
        db.close();
        server.stop();
    }

private:
    // Shared by both database tests; each copies it under its own file name.
    TemplateDatabase m_template;
};

QTEST_GUILESS_MAIN(TestOrderDay)
#include "tst_orderday.moc"
