// Stores repair orders (the header, an item line and two service lines, one transaction each,
// as the order editor does) in a period that is empty and in one that already holds 100 000
// orders, and prints the medians and their ratio. The reference is the same store with the
// period counter's trigger switched off: what the counter costs on top of the order itself.
// "bench_orderstore PATH" keeps the database at PATH. "bench_orderstore --on BIG" measures the
// full period on the existing database BIG (a scratch copy: orders are added to it) instead of
// filling one, and prints the figures as bench/run.sh's table lines.
#include "db/Connection.h"
#include "db/SchemaCompleteness.h"
#include "session/CreateDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int Orders = 100000;
// Being odd, this gives the sorted times one true middle, index 15 of 31. The counter check at the
// end of main subtracts the same number.
constexpr int Runs = 31;

using corv::db::Connection;

// %1 is the number of rows and %2 the period. The ids run from 100001 to 200000, below the 1000000
// at which the timed orders start, so the two sets cannot collide.
const char *FillOrders = R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= %1) DO BEGIN
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID,
      PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT)
    VALUES (100000 + :I, 1, %2, 'ББ', :I, CURRENT_DATE, 1, 1, 500, 0, 0, 0, 500, 200, 300);
    I = I + 1;
  END
END)";

// Takes the list by value because sorting reorders it. The list must not be empty, as at() needs a
// valid index.
qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Ids of existing rows that the timed orders point to, looked up once in main so that no lookup
// falls inside a measurement.
struct Refs
{
    int period = 0, product = 0, service = 0;
};

// Reads the first column of the first row as a number; an empty result comes back as 0 instead of
// failing.
int scalar(Connection &db, const QString &sql)
{
    return db.select(sql).rows.value(0).value(0).toInt();
}

/** Median microseconds of storing one order, `Runs` times. */
qint64 storeOrders(Connection &db, const Refs &refs, int &nextId)
{
    QList<qint64> times;
    for (int i = 0; i < Runs; ++i) {
        // The counter belongs to main and is passed by reference through every round, so ids never
        // repeat: four rounds of 31 use 1000000 to 1000123. The id also serves as the order's
        // NUMBER.
        const int id = nextId++;
        QElapsedTimer t;
        t.start();
        // Opened after the clock has started, so the cost of beginning a transaction is part of
        // the figure.
        corv::db::Transaction tx(db);
        db.execute(tx,
                   QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, "
                                  "DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, "
                                  "OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) VALUES (:ID, 1, :P, "
                                  "'ВВ', :ID, CURRENT_DATE, 1, 1, 300, 0, 0, 0, 300, 0, 300)"),
                   {{QStringLiteral("ID"), id}, {QStringLiteral("P"), refs.period}});
        db.execute(tx,
                   QStringLiteral("INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, NPP) "
                                  "VALUES (GEN_ID(GEN_PMOVES_ID, 1), :D, 1, :PR, 1)"),
                   {{QStringLiteral("D"), id}, {QStringLiteral("PR"), refs.product}});
        // Two service lines numbered 1 and 2, at 150 each, which make up the 300 written as the
        // order's TOTAL.
        for (int line = 1; line <= 2; ++line)
            db.execute(tx,
                       QStringLiteral("INSERT INTO UMOVES (ID, DOC_ID, NUM, USLUGA_ID, SUMMA, "
                                      "NPP) VALUES (GEN_ID(GEN_UMOVES_ID, 1), :D, :N, :U, 150, "
                                      ":N)"),
                       {{QStringLiteral("D"), id},
                        {QStringLiteral("N"), line},
                        {QStringLiteral("U"), refs.service}});
        // The commit has to come before the clock is read, otherwise the time of making the order
        // permanent would be left out.
        tx.commit();
        // Whole microseconds, the fraction dropped: 2345678 ns is kept as 2345.
        times << t.nsecsElapsed() / 1000;
    }
    return median(times);
}

/** Program (trigger on) and reference (trigger off) medians. */
std::pair<qint64, qint64> measure(Connection &db, const Refs &refs, int &nextId)
{
    // The round with the trigger on must come first, since the second one leaves orders behind
    // that the counter has not seen.
    const qint64 program = storeOrders(db, refs, nextId);
    db.execute(QStringLiteral("ALTER TRIGGER DOCU_AIUD INACTIVE"));
    const qint64 reference = storeOrders(db, refs, nextId);
    // Switched on again so that the next call of measure starts from the same state.
    db.execute(QStringLiteral("ALTER TRIGGER DOCU_AIUD ACTIVE"));
    return {program, reference};
}

/** Median of the store with the audit log's triggers of the order off: what the log costs. */
qint64 storeWithoutAudit(Connection &db, const Refs &refs, int &nextId)
{
    static const char *const audit[] = {"DOCU_AUDIT", "PMOVES_AUDIT", "UMOVES_AUDIT"};
    for (const char *t : audit)
        db.execute(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t)));
    const qint64 us = storeOrders(db, refs, nextId);
    for (const char *t : audit)
        db.execute(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(t)));
    return us;
}

/** The same store on an existing big database, against the empty one's `emptyProgram`. */
int measureOn(const QString &path, qint64 emptyProgram, QTextStream &out)
{
    Connection db;
    corv::db::ConnectParams params;
    params.database = path;
    db.open(params);
    Refs refs;
    refs.period = scalar(db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD WHERE ACT = '*'"));
    refs.product = scalar(db, QStringLiteral("SELECT MIN(ID) FROM PRODUCT"));
    refs.service = scalar(db, QStringLiteral("SELECT MIN(ID) FROM USLUGA"));
    const int orders = scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = %1").arg(refs.period));
    int nextId = scalar(db, QStringLiteral("SELECT MAX(ID) FROM DOCU")) + 1000000;
    const auto [program, reference] = measure(db, refs, nextId);
    db.close();
    const auto row = [&](const QString &name, qint64 a, qint64 b) {
        out << QStringLiteral("%1%2%3%4\n")
                   .arg(name, -44)
                   .arg(QString::number(a / 1000.0, 'f', 1), 12)
                   .arg(QString::number(b / 1000.0, 'f', 1), 12)
                   .arg(QString::number(double(a) / double(b), 'f', 2), 8);
    };
    row(QStringLiteral("order store, %1 in period vs empty, ms").arg(orders), program,
        emptyProgram);
    row(QStringLiteral("  (same, counter trigger off, ms)"), program, reference);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QStringList args = QCoreApplication::arguments();
    QString big;
    if (const int on = args.indexOf(QStringLiteral("--on")); on > 0 && on + 1 < args.size()) {
        big = args.at(on + 1);
        args.remove(on, 2);
    }
    const QString path = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("store.fdb"));
    QFile::remove(path);

    CreateDatabase(path, true, QString());
    Connection db;
    corv::db::ConnectParams params;
    params.database = path;
    db.open(params);
    Refs refs;
    refs.period = scalar(db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD WHERE ACT = '*'"));
    refs.product = scalar(db, QStringLiteral("SELECT MIN(ID) FROM PRODUCT"));
    refs.service = scalar(db, QStringLiteral("SELECT MIN(ID) FROM USLUGA"));
    int nextId = 1000000;

    const auto [emptyProgram, emptyReference] = measure(db, refs, nextId);
    if (!big.isEmpty()) {
        db.close();
        return measureOn(big, emptyProgram, out);
    }

    QElapsedTimer timer;
    timer.start();
    // Filled with the trigger off and counted once, as a restored database would be.
    db.execute(QStringLiteral("ALTER TRIGGER DOCU_AIUD INACTIVE"));
    db.execute(QString::fromUtf8(FillOrders).arg(Orders).arg(refs.period));
    db.execute(QStringLiteral("DELETE FROM RPERIOD_CNT"));
    db.execute(QStringLiteral("UPDATE RPERIOD P SET DOCU_CNT = (SELECT COUNT(*) FROM DOCU D "
                              "WHERE D.RPERIOD_ID = P.ID)"));
    db.execute(QStringLiteral("ALTER TRIGGER DOCU_AIUD ACTIVE"));
    out << Orders << " orders added to the period in " << timer.elapsed() << " ms\n";

    const auto [fullProgram, fullReference] = measure(db, refs, nextId);
    const qint64 fullNoAudit = storeWithoutAudit(db, refs, nextId);
    // The column plus what the trigger counted since it was last gathered.
    const int counted = scalar(db, QStringLiteral("SELECT %1 FROM RPERIOD P WHERE ID = %2")
                                       .arg(corv::db::schema::periodCountSql(
                                           QStringLiteral("DOCU_CNT"), QStringLiteral("P")))
                                       .arg(refs.period));
    const int actual = scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = %1").arg(refs.period));

    const auto ms = [](qint64 us) { return QString::number(us / 1000.0, 'f', 2); };
    out << "figure                              program ms  reference ms  ratio\n";
    const auto line = [&](const QString &name, qint64 program, qint64 reference) {
        out << QStringLiteral("%1%2%3%4\n")
                   .arg(name, -36)
                   .arg(ms(program), 10)
                   .arg(ms(reference), 14)
                   .arg(QString::number(double(program) / double(reference), 'f', 2), 7);
    };
    line(QStringLiteral("store an order, empty period"), emptyProgram, emptyReference);
    line(QStringLiteral("store an order, 100 000 in period"), fullProgram, fullReference);
    line(QStringLiteral("store: 100 000 against empty"), fullProgram, emptyProgram);
    line(QStringLiteral("store: with audit log against none"), fullProgram, fullNoAudit);
    out << "period counter " << counted << ", orders counted " << actual
        << (counted == actual - Runs ? " (the orders stored with the trigger off are not in it)"
                                     : "")
        << "\n";
    db.close();
    return 0;
}
