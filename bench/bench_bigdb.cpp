// Benchmarks on the big workshop database (bench/gen_bigdb.sh), each against a reference of
// the same work in the engine alone, medians of 7 runs:
//  - the journal's reload, as the main window's reload action does it (the real windows,
//    offscreen), against the same query fetched inside the engine by an EXECUTE BLOCK;
//  - the stock on a date (P_NALICHD), the stock within the period (P_NALICHALL) and the period
//    close (P_PERIOD_CLOSE, rolled back after each run), against a plain GROUP BY of the
//    goods lines dated up to the same day.
// One line per figure: name, program median, reference median, ratio.
//   bench_bigdb BIGDB SCRATCH
// SCRATCH is a copy of BIGDB that the period close may touch.
//   bench_bigdb --startup-sql BIGDB ALL JOURNAL
// writes the statements of the program's start-up for isql (the start-up reference).
//   bench_bigdb --stock-tab BIGDB
// opens the journal's stock tab after the start (the growth line).
#include "BenchTable.h"
#include "app/CorvimendApp.h"
#include "core/CodePage.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

using bench::line;
using bench::medianMs;
using bench::Runs;

namespace {

const QDate StockDate(2025, 12, 31);
const QDate NextPeriodEnd(2026, 1, 31);

QTextStream out(stdout);

corv::db::ConnectParams paramsOf(const QString &path)
{
    corv::db::ConnectParams p;
    p.database = path;
    return p;
}

/**
 * An EXECUTE BLOCK that fetches every row and column of `select` (a query over `table`'s
 * columns, "*") inside the engine: the floor of any client that fetches the same rows.
 */
QString fetchInEngine(corv::db::Connection &db, const QString &table, const QString &select)
{
    const corv::db::ResultSet cols =
        db.select(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                 "RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"),
                  {{QStringLiteral("T"), table}});
    QStringList declare, into;
    for (const QVariantList &r : cols.rows) {
        const QString c = r.value(0).toString();
        declare << QStringLiteral("DECLARE V_%1 TYPE OF COLUMN %2.%1;").arg(c, table);
        into << QStringLiteral(":V_") + c;
    }
    return QStringLiteral("EXECUTE BLOCK AS\n%1\nBEGIN\n  FOR %2 INTO %3 DO BEGIN END\nEND")
        .arg(declare.join(QLatin1Char('\n')), select, into.join(QStringLiteral(", ")));
}

/** The journal: started as the program starts (sign-in left out), then reloaded. */
void benchJournal(const QString &dbPath)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    f.write(corv::toCp1251(
        QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n").arg(dbPath)));
    f.close();

    GL = TGL();
    TCorvimendApp app(ini);
    app.main().setAfterConnect([] { return true; });
    auto *docu = app.main().findChild<corv::data::CachedList *>(QStringLiteral("cdsDocu"));
    auto *reload = app.main().findChild<QAction *>(QStringLiteral("acDocsReload"));
    if (!docu || !reload)
        qFatal("the journal's list or reload action is missing");
    QElapsedTimer t;
    t.start();
    app.main().show();
    while (!(GL.Connected && docu->isOpen()) && t.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    out << "journal opened with " << docu->recordCount() << " orders, start-up steps "
        << t.elapsed() << " ms (sign-in left out)\n";

    const double program = medianMs([&] {
        reload->trigger();
        QApplication::processEvents();
    });

    corv::db::Connection db;
    db.open(paramsOf(dbPath));
    const QString sql = QStringLiteral("SELECT * FROM DOCU WHERE RPERIOD_ID = %1 ORDER BY "
                                       "DATEP, NUMBER")
                            .arg(GL.PeriodId);
    const QString block = fetchInEngine(db, QStringLiteral("DOCU"), sql);
    const double reference = medianMs([&] { db.execute(block); });
    // Where the time goes: the connection layer's rows alone, without the list on top.
    const double fetched = medianMs([&] {
        db.select(docu->sql(), {{QStringLiteral("RPERIOD_ID"), GL.PeriodId}});
    });
    // The list's own open, without the window, and the cursor's rows read without values.
    const double listOpen = medianMs([&] {
        corv::data::CachedList list;
        list.setConnection(&db);
        list.setSql(docu->sql());
        list.setParam(QStringLiteral("RPERIOD_ID"), GL.PeriodId);
        list.open();
    });
    const double rowsOnly = medianMs([&] {
        corv::db::Cursor cursor(db, docu->sql(), {{QStringLiteral("RPERIOD_ID"), GL.PeriodId}});
        while (cursor.next()) {
        }
    });
    line(QStringLiteral("journal reload, 100 000 orders, ms"), program, reference);
    line(QStringLiteral("  (connection layer's fetch alone, ms)"), fetched, reference);
    line(QStringLiteral("  (cached list's open alone, ms)"), listOpen, reference);
    line(QStringLiteral("  (cursor's rows without values, ms)"), rowsOnly, reference);
    db.close();
    app.main().close();
}

/** The stock procedures and the period close against a plain GROUP BY. */
void benchStock(const QString &dbPath, const QString &scratchPath)
{
    corv::db::Connection db;
    db.open(paramsOf(dbPath));
    const int period = db.select(QStringLiteral("SELECT MIN(ID) FROM RPERIOD WHERE ACT = '*'"))
                           .rows.value(0)
                           .value(0)
                           .toInt();
    // The stock on a date counts every movement dated up to it: the reference sums the same.
    const corv::db::Params floorParams{{QStringLiteral("D2"), StockDate}};
    const QString floorSql = QStringLiteral(
        "SELECT M.TOVAR_ID, SUM(M.KOLVO * K.OPER), SUM(M.SUMMA * K.OPER) FROM MOVES M "
        "JOIN DOCS D ON D.ID = M.DOC_ID JOIN KINDDOC K ON K.ID = D.KINDDOC_ID "
        "WHERE D.DATEDOC <= :D2 GROUP BY M.TOVAR_ID");
    const double floor = medianMs([&] { db.select(floorSql, floorParams); });

    const double nalichd = medianMs([&] {
        db.select(QStringLiteral("SELECT * FROM P_NALICHD(:D)"),
                  {{QStringLiteral("D"), StockDate}});
    });
    line(QStringLiteral("stock on a date (P_NALICHD), ms"), nalichd, floor);
    const double nalichall = medianMs([&] {
        db.select(QStringLiteral("SELECT * FROM P_NALICHALL(:R)"), {{QStringLiteral("R"), period}});
    });
    line(QStringLiteral("stock in the period (P_NALICHALL), ms"), nalichall, floor);
    db.close();

    corv::db::Connection scratch;
    scratch.open(paramsOf(scratchPath));
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        corv::db::Transaction tx(scratch);
        QElapsedTimer t;
        t.start();
        scratch.execute(tx, QStringLiteral("EXECUTE PROCEDURE P_PERIOD_CLOSE(:R, :D)"),
                        {{QStringLiteral("R"), period}, {QStringLiteral("D"), NextPeriodEnd}});
        times << t.nsecsElapsed() / 1e6;
        tx.rollback();
    }
    std::sort(times.begin(), times.end());
    line(QStringLiteral("period close (P_PERIOD_CLOSE), ms"), times.at(times.size() / 2), floor);
    scratch.close();
}

/** Resident memory of the process now, in kilobytes. */
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

/**
 * The journal's stock tab, as an operator opens it after the start: the first opening, its
 * median when opened again, and the memory it adds, against the stock documents' list fetched
 * inside the engine. One line: `stock-tab first-ms A again-ms B reference-ms C grow-kb D`.
 */
void benchStockTab(const QString &dbPath)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    f.write(corv::toCp1251(
        QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n").arg(dbPath)));
    f.close();

    GL = TGL();
    TCorvimendApp app(ini);
    app.main().setAfterConnect([] { return true; });
    QElapsedTimer t;
    t.start();
    app.main().show();
    while (!(GL.Connected && app.main().cdsDocu->isOpen()) && t.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Every list in, as after the sign-in: what the tab adds is then its own.
    while (corv::data::CachedList::fetchesPending() && t.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();

    const long before = residentKb();
    t.restart();
    app.main().tcDocs->setCurrentIndex(1);
    QApplication::processEvents();
    const double first = t.nsecsElapsed() / 1e6;
    const long grown = residentKb() - before;
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        app.main().tcDocs->setCurrentIndex(0);
        QApplication::processEvents();
        QElapsedTimer one;
        one.start();
        app.main().tcDocs->setCurrentIndex(1);
        QApplication::processEvents();
        times << one.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    const double again = times.at(times.size() / 2);

    corv::db::Connection db;
    db.open(paramsOf(dbPath));
    const QString sql = QStringLiteral("SELECT * FROM DOCS WHERE RPERIOD_ID = %1 ORDER BY "
                                       "DATEDOC, NUMBER")
                            .arg(GL.PeriodId);
    const QString block = fetchInEngine(db, QStringLiteral("DOCS"), sql);
    const double reference = medianMs([&] { db.execute(block); });
    db.close();
    out << "stock-tab first-ms " << QString::number(first, 'f', 1) << " again-ms "
        << QString::number(again, 'f', 1) << " reference-ms " << QString::number(reference, 'f', 1)
        << " grow-kb " << grown << "\n";
    out.flush();
    app.main().close();
}

/**
 * Writes the statements the connect step runs, one a line, for isql: the version, the data
 * module's lists in the order the step opens them and the journal's two lists for the last
 * period (to `all`); the orders' list alone to `journal`. Both in Windows-1251.
 */
void writeStartupSql(const QString &dbPath, const QString &all, const QString &journal)
{
    corv::db::Connection db;
    db.open(paramsOf(dbPath));
    const QString period =
        db.select(QStringLiteral("SELECT MAX(ID) FROM RPERIOD")).rows.value(0).value(0).toString();
    db.close();
    TCorvimendApp app;
    const auto sqlOf = [](QObject &owner, const char *name) {
        auto *list = owner.findChild<corv::data::CachedList *>(QLatin1String(name));
        if (!list)
            qFatal("no list %s", name);
        return list->sql().simplified() + QLatin1Char(';');
    };
    QStringList lines{QStringLiteral("EXECUTE PROCEDURE P_VERSION;")};
    for (const char *name :
         {"cdsTovarLU", "cdsTovarGrLU", "cdsUslugaLU", "cdsProductLU", "cdsColorLU",
          "cdsMaterialLU", "cdsPparaLU", "cdsGarantLU", "cdsCommentLU", "cdsZakazchLU",
          "cdsPriemschikLU", "cdsKindDoc", "cdsUchInfo", "cdsRPeriod"})
        lines << sqlOf(app.dm(), name);
    const QString docu =
        sqlOf(app.main(), "cdsDocu").replace(QStringLiteral(":RPERIOD_ID"), period);
    lines << docu << sqlOf(app.main(), "cdsDocs").replace(QStringLiteral(":RPERIOD_ID"), period);
    const auto write = [](const QString &path, const QString &text) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(corv::toCp1251(text + QLatin1Char('\n')));
    };
    write(all, lines.join(QLatin1Char('\n')));
    write(journal, docu);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--stock-tab")) {
        benchStockTab(args.at(2));
        return 0;
    }
    if (args.size() == 5 && args.at(1) == QLatin1String("--startup-sql")) {
        writeStartupSql(args.at(2), args.at(3), args.at(4));
        return 0;
    }
    if (args.size() < 3) {
        out << "usage: bench_bigdb BIGDB SCRATCH | bench_bigdb --startup-sql BIGDB ALL JOURNAL\n";
        return 2;
    }
    benchJournal(args.at(1));
    benchStock(args.at(1), args.at(2));
    return 0;
}
