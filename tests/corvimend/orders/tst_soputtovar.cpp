/*
 * Tests the write-off of goods that an order's services consume, against a fresh copy of a demo
 * database for each row. SaveSoputTovar() takes the order, a date, a period and the list of
 * services, and stores a DOCS row of kind 102 with its MOVES lines. The tests check the first
 * store, repeated stores in open and closed periods, the remaining stock, deletion of the order
 * through DeleteDocu(), and that a failed store leaves nothing behind. Expected lines are compared
 * as text built by movesOf() and writeOffsOf(), while writtenOff() and consumption() compare
 * quantities per goods.
 */
#include "core/AppError.h"
#include "core/Decimal.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "orders/DocuSave.h"
#include "orders/SoputTovar.h"

#include <QtTest>
#include <map>

using corv::db::Connection;
using corv::db::ResultSet;

// QTest carries column values as metatypes, and the service lists below are such columns.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// An invalid value becomes the word "null", so an absent price cannot be mistaken for 0.00.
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
    // A realization price adds an extra marker line, which makes the list differ from any expected
    // one and shows the cause in the failure text.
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

// The argument is pasted behind FROM, so callers may add a condition to it, as in "DOCS WHERE
// DOCU_ID=2".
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
    // The template database is created once for the whole run; init() copies it, so changes made
    // by one row are not seen by the next.
    void initTestCase() { QVERIFY(m_demo.create(true)); }

    void init()
    {
        m_path = m_demo.copy(QStringLiteral("soput.fdb"));
        // Half a unit of laces at 30.00 for the logo engraving: 0.5 × 30 = 15.
        execSql(m_path, {"INSERT INTO USLTOV (USLUGA_ID, TOVAR_ID, KOLVO, CENA) "
                         "VALUES (9, 7, 0.500, 30.00)"});
        m_c.open(localParams(m_path));
    }

    // The next init() copies to the same file name, so the connection has to be closed first.
    void cleanup() { m_c.close(); }

    // The expected lines rest on the demo directory: services 1, 2 and 7 use one unit of goods 1,
    // 2 and 5, service 3 uses 0.100 of goods 3, service 5 uses goods 3 and 4, and service 4 uses
    // none. Service 9 gets its goods from init().
    void writesOff_data()
    {
        QTest::addColumn<QList<int>>("services");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("total");

        QTest::newRow("no service lines: no document")
            << QList<int>{} << QStringList{} << QString();
        QTest::newRow("a service without goods: no document")
            << QList<int>{4} << QStringList{} << QString();
        QTest::newRow("0.5 × 30 = 15")
            << QList<int>{9} << QStringList{"7 0.500 30.00 15.00"} << "15.00";
        // Repeated services are not merged into one line with a quantity of 2; the document total
        // is 30.00 + 30.00 = 60.00.
        QTest::newRow("a service twice is written off twice")
            << QList<int>{7, 7} << QStringList{"5 1.000 30.00 30.00", "5 1.000 30.00 30.00"}
            << "60.00";
        // 0.05 × 120 = 6; 2.5 × 3.35 = 8.375, half a kopeck rounds away from zero.
        QTest::newRow("goods in TOVAR_ID order, line sums in kopecks")
            << QList<int>{5} << QStringList{"3 0.050 120.00 6.00", "4 2.500 3.35 8.38"} << "14.38";
        // Goods are sorted within a service but not across services, so goods 1 of the last
        // service comes last. The total adds the line sums: 15.00 + 6.00 + 8.38 + 25.00 = 54.38.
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

        // The period covers January 2031 while the document is dated May 2030. The mismatch shows
        // that the period passed in is stored as given, not looked up by date.
        const int otherPeriod = 77;
        m_c.execute("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                    "VALUES (77, '2031-01-01', '2031-01-31', '*')");
        const QDate dateP(2030, 5, 17);
        // Compared as integers because as text "9" would rank above "10". It is read before the
        // save, since the new document must take the next number.
        const int maxNumber =
            m_c.select("SELECT MAX(CAST(NUMBER AS INTEGER)) FROM DOCS").rows[0][0].toInt();
        const int docsBefore = count(m_c, "DOCS");

        SaveSoputTovar(m_c, 2, dateP, otherPeriod, services);

        const ResultSet d = m_c.select("SELECT * FROM DOCS WHERE DOCU_ID=2");
        // Without goods to write off there must be no document at all, not one without lines.
        if (lines.isEmpty()) {
            QCOMPARE(count(m_c, "DOCS"), docsBefore);
            QCOMPARE(d.rows.size(), 0);
            return;
        }
        // The two checks together show that one document was added and that it belongs to this
        // order.
        QCOMPARE(count(m_c, "DOCS"), docsBefore + 1);
        QCOMPARE(d.rows.size(), 1);
        QCOMPARE(d.value(0, "KINDDOC_ID").toInt(), 102);
        QCOMPARE(d.value(0, "RPERIOD_ID").toInt(), otherPeriod);
        QCOMPARE(d.value(0, "DATEDOC").toDate(), dateP);
        QCOMPARE(d.value(0, "NUMBER").toString(), QString::number(maxNumber + 1));
        // A plain write-off has a blank comment; the text from DifferenceComment() marks a
        // correction.
        QCOMPARE(d.value(0, "COMMENT").toString(), QString());
        QCOMPARE(money(d.value(0, "SUMMA")), total);
        QCOMPARE(movesOf(m_c, d.value(0, "ID").toInt()), lines);
    }

    /** The order's write-offs, oldest first: "comment | line; line" (lines as movesOf). */
    QStringList writeOffsOf(int docuId)
    {
        // This helper sits among the slots, but QTest runs as tests just those that return void
        // and take no parameters.
        QStringList docs;
        const ResultSet d = m_c.select(
            "SELECT ID, COMMENT FROM DOCS WHERE DOCU_ID=:ID AND KINDDOC_ID=102 ORDER BY ID",
            {{"ID", docuId}});
        for (int i = 0; i < d.rows.size(); ++i)
            docs << d.value(i, "COMMENT").toString() + " | " +
                        movesOf(m_c, d.value(i, "ID").toInt()).join("; ");
        return docs;
    }

    /** Goods → quantity, over every write-off of the order ("TOVAR_ID KOLVO", not zero). */
    QStringList writtenOff(int docuId)
    {
        QStringList goods;
        const ResultSet r = m_c.select(
            "SELECT M.TOVAR_ID, SUM(M.KOLVO) FROM MOVES M JOIN DOCS D ON D.ID = M.DOC_ID "
            "WHERE D.DOCU_ID=:ID AND D.KINDDOC_ID=102 GROUP BY M.TOVAR_ID ORDER BY M.TOVAR_ID",
            {{"ID", docuId}});
        for (const QVariantList &row : r.rows) {
            const corv::Decimal q = row[1].value<corv::Decimal>();
            // Goods written off and given back in full add up to zero and are dropped, because
            // consumption() has no entry for them either.
            if (q != corv::Decimal(0, 3))
                goods << QStringLiteral("%1 %2").arg(row[0].toInt()).arg(q.toString());
        }
        return goods;
    }

    /** What the services consume, by the directory: "TOVAR_ID KOLVO" per goods. */
    QStringList consumption(const QList<int> &services)
    {
        // The map keeps goods in TOVAR_ID order, the same order writtenOff() asks of the database,
        // so the two lists compare directly.
        std::map<int, corv::Decimal> sum;
        // A service listed twice is counted twice, as the write-off itself does.
        for (int s : services) {
            const ResultSet r =
                m_c.select("SELECT TOVAR_ID, KOLVO FROM USLTOV WHERE USLUGA_ID=:S", {{"S", s}});
            for (const QVariantList &row : r.rows) {
                // Goods seen for the first time start from zero with three decimals; later rows
                // add to the same sum.
                auto [it, fresh] = sum.try_emplace(row[0].toInt(), corv::Decimal(0, 3));
                it->second += row[1].value<corv::Decimal>();
            }
        }
        QStringList goods;
        for (const auto &[id, q] : sum)
            goods << QStringLiteral("%1 %2").arg(id).arg(q.toString());
        return goods;
    }

    void replacesTheEarlierWriteOff_data()
    {
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<bool>("storedTwiceBefore"); // the old program's way: two documents
        QTest::addColumn<QList<int>>("now");
        QTest::addColumn<QStringList>("docs");
        // Matches the format of writeOffsOf(). Entries that begin with " | " are plain write-offs
        // with a blank comment.
        const QString diff = DifferenceComment() + " | ";
        QTest::newRow("saved again without a change")
            << QList<int>{1, 3} << false << false << QList<int>{1, 3}
            << QStringList{" | 1 1.000 25.00 25.00; 3 0.100 120.00 12.00"};
        QTest::newRow("a service line removed")
            << QList<int>{1, 3} << false << false << QList<int>{3}
            << QStringList{" | 3 0.100 120.00 12.00"};
        // In an open period the earlier document is removed when no goods remain, instead of being
        // kept with no lines.
        QTest::newRow("nothing consumed any more: the write-off goes")
            << QList<int>{1} << false << false << QList<int>{} << QStringList{};
        QTest::newRow("a service without goods: no document")
            << QList<int>{4} << false << false << QList<int>{4} << QStringList{};
        QTest::newRow("closed period, unchanged: nothing more")
            << QList<int>{1} << true << false << QList<int>{1}
            << QStringList{" | 1 1.000 25.00 25.00"};
        // The document of the closed period stays as it was. A second one holds just what was
        // added: goods 3, 0.100 × 120.00 = 12.00.
        QTest::newRow("closed period, a service added: the difference")
            << QList<int>{1} << true << false << QList<int>{1, 3}
            << QStringList{" | 1 1.000 25.00 25.00", diff + "3 0.100 120.00 12.00"};
        // Giving back is a line with a negative quantity at the same price: -1.000 × 25.00 =
        // -25.00.
        QTest::newRow("closed period, a service removed: given back")
            << QList<int>{1, 3} << true << false << QList<int>{3}
            << QStringList{" | 1 1.000 25.00 25.00; 3 0.100 120.00 12.00",
                           diff + "1 -1.000 25.00 -25.00"};
        // Two units are needed and one is already written off, so the difference is one unit and
        // not two.
        QTest::newRow("closed period, the same service once more")
            << QList<int>{7} << true << false << QList<int>{7, 7}
            << QStringList{" | 5 1.000 30.00 30.00", diff + "5 1.000 30.00 30.00"};
        // The one left must carry the number of the first document, not the 99 given to the
        // second.
        QTest::newRow("two earlier write-offs: one left")
            << QList<int>{1} << false << true << QList<int>{1}
            << QStringList{" | 1 1.000 25.00 25.00"};
        // Both earlier documents count towards what is written off: 1 + 1 against a need of 1
        // gives a correction of -1.000.
        QTest::newRow("two earlier write-offs of a closed period: one given back")
            << QList<int>{1} << true << true << QList<int>{1}
            << QStringList{" | 1 1.000 25.00 25.00", " | 1 1.000 25.00 25.00",
                           diff + "1 -1.000 25.00 -25.00"};
    }

    void replacesTheEarlierWriteOff()
    {
        QFETCH(QList<int>, first);
        QFETCH(bool, closeFirst);
        QFETCH(bool, storedTwiceBefore);
        QFETCH(QList<int>, now);
        QFETCH(QStringList, docs);

        m_c.execute("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                    "VALUES (77, '2030-01-01', '2030-01-31', '*')");
        SaveSoputTovar(m_c, 2, QDate(2030, 1, 10), 77, first);
        // The number is read before any second document is added, so it belongs to the first
        // store. It stays blank when the first services used no goods.
        const ResultSet firstDocs =
            m_c.select("SELECT NUMBER FROM DOCS WHERE DOCU_ID=2 ORDER BY ID");
        const QString number =
            firstDocs.rows.isEmpty() ? QString() : firstDocs.rows[0][0].toString();
        // Copies the first document under the number 99 and then its lines. That number is how the
        // second statement tells copy from source, so no other document may have it.
        if (storedTwiceBefore) {
            m_c.execute("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, "
                        "COMMENT, DOCU_ID) SELECT GEN_ID(GEN_DOCS_ID, 1), KINDDOC_ID, RPERIOD_ID, "
                        "DATEDOC, '99', SUMMA, COMMENT, DOCU_ID FROM DOCS WHERE DOCU_ID=2");
            m_c.execute("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) "
                        "SELECT (SELECT ID FROM DOCS WHERE NUMBER='99'), M.TOVAR_ID, M.KOLVO, "
                        "M.CENA, M.SUMMA FROM MOVES M JOIN DOCS D ON D.ID = M.DOC_ID "
                        "WHERE D.DOCU_ID=2 AND D.NUMBER<>'99'");
        }
        // The period is closed after the first store, so the earlier documents are plain
        // write-offs that can no longer be replaced.
        if (closeFirst)
            m_c.execute("UPDATE RPERIOD SET ACT='#' WHERE ID=77");

        // Every later store gives the same result: the stock is written off once. A closed
        // January holds its date, so the order is stored again in February.
        const QDate later = closeFirst ? QDate(2030, 2, 10) : QDate(2030, 1, 10);
        // The second pass must find nothing left to change. A store that ignored earlier
        // corrections would add another one here.
        for (int store = 0; store < 2; ++store) {
            SaveSoputTovar(m_c, 2, later, 1, now);
            QCOMPARE(writeOffsOf(2), docs);
            // Checks the net quantity apart from the expected texts: whatever documents exist,
            // their sum must equal what the services consume now.
            QCOMPARE(writtenOff(2), consumption(now));
        }
        // A replaced write-off keeps its number; other orders' documents stay as they were.
        if (!closeFirst && !docs.isEmpty())
            QCOMPARE(m_c.select("SELECT NUMBER FROM DOCS WHERE DOCU_ID=2").rows[0][0].toString(),
                     number);
        // The demo data has six documents that belong to no order, and the stores must not add to
        // or remove from them.
        QCOMPARE(count(m_c, "DOCS WHERE DOCU_ID IS NULL"), 6);
    }

    // Stock is the sum of quantities, added for kinds 101 and 107 and subtracted for the others.
    // If each of the three stores wrote off again, the result would be 20 - 1 - 3 = 16.
    void heelTapsOnHand()
    {
        // 20 received, one used by the demo's materials expense; an order consuming one,
        // stored three times, leaves 18.
        const QString onHand =
            "SELECT SUM(CASE WHEN D.KINDDOC_ID IN (101, 107) THEN M.KOLVO ELSE -M.KOLVO END) "
            "FROM MOVES M JOIN DOCS D ON D.ID = M.DOC_ID WHERE M.TOVAR_ID = 1";
        for (int store = 0; store < 3; ++store)
            SaveSoputTovar(m_c, 1, QDate(2030, 1, 2), 1, {1});
        QCOMPARE(m_c.select(onHand).rows[0][0].value<corv::Decimal>().toString(),
                 QStringLiteral("18.000"));
    }

    void deletingAnOrder_data()
    {
        QTest::addColumn<QStringList>("writeOffPeriods"); // "open" or "closed", in order
        QTest::addColumn<bool>("deleted");
        QTest::newRow("without a write-off") << QStringList{} << true;
        QTest::newRow("with a write-off") << QStringList{"open"} << true;
        QTest::newRow("with two write-offs") << QStringList{"open", "open"} << true;
        QTest::newRow("with one of a closed period") << QStringList{"closed"} << false;
        // One closed write-off is enough to refuse the whole deletion, even when an open one could
        // go.
        QTest::newRow("with one open, one closed") << QStringList{"open", "closed"} << false;
    }

    void deletingAnOrder()
    {
        QFETCH(QStringList, writeOffPeriods);
        QFETCH(bool, deleted);

        m_c.execute("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                    "VALUES (77, '2030-01-01', '2030-01-31', '*')");
        // Written as the old system did: each store added a document.
        // Numbers are unique in a period: the closed period's write-off has 41.
        int openNumber = 40;
        // Open documents are numbered downwards, 40 and then 39, so they never meet the 41 that
        // the refusal message is expected to name.
        for (const QString &period : writeOffPeriods) {
            corv::db::Transaction tx(m_c);
            m_c.execute(
                tx,
                "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, "
                "COMMENT, DOCU_ID) VALUES (GEN_ID(GEN_DOCS_ID, 1), 102, :P, :D, :N, 0, '', 2)",
                {{"P", period == "open" ? 1 : 77},
                 {"D", period == "open" ? QDate(2030, 2, 10) : QDate(2030, 1, 10)},
                 {"N", period == "open" ? QString::number(openNumber--) : QStringLiteral("41")}});
            // Committed at once, because the statements below run outside this transaction and
            // need to see the document.
            tx.commit();
        }
        // Gives each write-off one line, so after a deletion both tables must shrink by the number
        // of write-offs.
        m_c.execute("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) "
                    "SELECT ID, 1, 1, 25, 25 FROM DOCS WHERE DOCU_ID=2");
        // Closed after the documents are in place. In the rows without a closed write-off nothing
        // of this order belongs to period 77, so the deletion still goes through.
        m_c.execute("UPDATE RPERIOD SET ACT='#' WHERE ID=77");
        const int docs = count(m_c, "DOCS");
        const int moves = count(m_c, "MOVES");

        // The connection, the query and the table to update are set before open(). DeleteDocu()
        // works on the current row, so the list must stand on order 2.
        corv::data::CachedList docu;
        docu.setConnection(&m_c);
        docu.setSql("SELECT * FROM DOCU ORDER BY ID");
        docu.setUpdateTable("DOCU");
        docu.open();
        QVERIFY(docu.locate("ID", 2));
        if (deleted) {
            DeleteDocu(m_c, docu);
            // The deletion has to reach the database within the call and not wait in the list as a
            // pending change.
            QVERIFY(!docu.hasPendingChanges());
            QCOMPARE(count(m_c, "DOCU WHERE ID=2"), 0);
            QCOMPARE(count(m_c, "DOCS WHERE DOCU_ID=2"), 0);
            QCOMPARE(count(m_c, "DOCS"), docs - writeOffPeriods.size());
            QCOMPARE(count(m_c, "MOVES"), moves - writeOffPeriods.size());
            return;
        }
        // Reaching QFAIL means that no exception came. Another exception type is not caught here
        // and fails the test as well.
        try {
            DeleteDocu(m_c, docu);
            QFAIL("the deletion was not refused");
        } catch (const corv::AppError &e) {
            // The message must name the closed document by its number and date, also when an open
            // one was written before it.
            QCOMPARE(e.message(), ClosedWriteOffMessage("41", QDate(2030, 1, 10)));
            QVERIFY(e.message().contains(QStringLiteral("закрытому рабочему периоду")));
        }
        // Nothing deleted; the row comes back.
        QCOMPARE(count(m_c, "DOCU WHERE ID=2"), 1);
        QCOMPARE(count(m_c, "DOCS"), docs);
        QCOMPARE(count(m_c, "MOVES"), moves);
        docu.cancelUpdates();
        QVERIFY(docu.locate("ID", 2));
    }

    void failureLeavesNothing()
    {
        // The second goods row of service 5 is refused after its first row was written.
        m_c.execute("CREATE EXCEPTION E_REFUSED 'refused'");
        // Services 1 and 5 write goods 1 and 3 before goods 4 is refused, so the failure comes
        // with the document and some lines already stored. Both counts stay equal only if all of
        // it is undone together.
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
        // The trigger lets goods 1 of service 1 through, so the refusal just above comes from
        // order number 9999 and not from the trigger.
        QCOMPARE(count(m_c, "DOCS"), docs);
    }
};

// Nothing here draws or shows a window, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestSoputTovar)
#include "tst_soputtovar.moc"
