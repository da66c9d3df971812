/*
 * Runs the cleanup of left-over orders against a copied template database and a notes file that
 * the test partly writes by hand. Each note is one tab-separated line holding a process id, an
 * order id and a database path, and removeLeftEmpty works from these lines. Five orders are set
 * up, four of them each spared for one different reason, so exactly one may be deleted. Afterwards
 * the lines left in the notes file are counted, before and after forget().
 */
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "journal/LeftOrders.h"

#include <QProcess>
#include <QtTest>

/** The empty orders a killed program left behind, and only those, go at the next start. */
class TestLeftOrders : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    QTemporaryDir m_dir;

    /** A process id that is certainly not running any more. */
    static qint64 goneProcess()
    {
        QProcess p;
        // QProcess reports id 0 once its program has ended; the fixed id 999999 is then returned
        // instead, so the result is never 0.
        p.start(QStringLiteral("true"), {});
        p.waitForFinished();
        return p.processId() > 0 ? p.processId() : 999999;
    }

    static int insertOrder(corv::db::Connection &db, int number, const char *received)
    {
        // The id is fetched first because the INSERT below returns nothing, and the caller needs
        // it to note and look up the order.
        const int id = db.executeProcedure(QStringLiteral("GET_DOCU_ID")).value(0, "ID").toInt();
        // MAX(ID) without GROUP BY gives exactly one row, so one order is inserted, in the latest
        // period.
        db.execute(
            QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, "
                           "DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, "
                           "OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) SELECT :ID, 1, MAX(ID), "
                           "'ЯЯ', :N, CURRENT_DATE, 1, 1, 0, 0, 0, 0, 0, :R, 0 FROM RPERIOD"),
            {{"ID", id}, {"N", number}, {"R", QString::fromLatin1(received)}});
        return id;
    }

    static bool exists(corv::db::Connection &db, int id)
    {
        return db.select(QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE ID = :ID"), {{"ID", id}})
                   .rows[0][0]
                   .toInt() == 1;
    }

private slots:
    void initTestCase() { QVERIFY(m_demo.create(true)); }

    void onlyEmptyOrdersOfGoneProcesses()
    {
        const QString path = m_demo.copy(QStringLiteral("left.fdb"));
        corv::db::Connection db;
        db.open(localParams(path));
        const int empty = insertOrder(db, 900001, "0");
        const int paid = insertOrder(db, 900002, "100");
        const int withLine = insertOrder(db, 900003, "0");
        db.execute(QStringLiteral("INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, NPP) "
                                  "VALUES (GEN_ID(GEN_UMOVES_ID, 1), :D, 1, 1, 0, 1)"),
                   {{"D", withLine}});
        const int open = insertOrder(db, 900004, "0");
        const int otherDatabase = insertOrder(db, 900005, "0");

        const QString ini = m_dir.filePath(QStringLiteral("Corvimend.ini"));
        LeftOrders notes(ini);
        const qint64 gone = goneProcess();
        // Written by hand, so that the lines can carry the id of a process other than this one.
        QFile f(notes.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (const int id : {empty, paid, withLine})
            f.write(QStringLiteral("%1\t%2\t%3\n").arg(gone).arg(id).arg(path).toUtf8());
        f.write(
            QStringLiteral("%1\t%2\t%3\n").arg(gone).arg(otherDatabase).arg("other.fdb").toUtf8());
        // Closed before remember() is called, so that the buffered lines are on disk when the same
        // file is used again.
        f.close();
        // This process still edits its order: it stays, noted.
        notes.remember(path, open);

        // The result is the number of orders deleted: `empty` alone has no payment, no line, a
        // gone process and this database's path.
        QCOMPARE(notes.removeLeftEmpty(db, path), 1);
        QVERIFY(!exists(db, empty));
        for (const int id : {paid, withLine, open, otherDatabase})
            QVERIFY(exists(db, id));
        // The notes of this database's gone processes are done with; the others stay.
        QFile after(notes.path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(after.readAll());
        // Of five notes, the three with the gone process and this path are dropped; those of
        // `open` and of other.fdb remain.
        QCOMPARE(text.count(u'\n'), 2);
        QVERIFY(text.contains(QStringLiteral("other.fdb")));
        after.close();

        // A closed editor takes its note away.
        notes.forget(path, open);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(after.readAll()).count(u'\n'), 1);
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestLeftOrders)

#include "tst_leftorders.moc"
