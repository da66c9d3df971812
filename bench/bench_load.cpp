// Several workstations storing at once: "bench_load DATABASE WORKERS SECONDS" starts WORKERS
// processes that store repair orders (with their write-off of consumed goods) and stock
// documents without pauses for SECONDS, through the program's own creation, numbering and
// storing code, each on its own attachment. A local DATABASE (a file, made with the demo
// workshop when absent) is served by a private Firebird server on the loopback interface;
// "host/port:path" is used as it is. At the end it prints what was stored, numbers stored
// twice, conflicts reported to the operator, conflicts tried again, orders without their
// write-off and whether the period counters agree with the documents, and leaves the
// database for inspection. With --check the exit code is 1 when anything is off.
// "bench_load --check --scratch NAME 4 20" is the suite's short run on a temporary file.
#include "FirebirdServer.h"
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/DatabasePassword.h"
#include "db/SchemaCompleteness.h"
#include "journal/DocCreate.h"
#include "orders/DocuSave.h"
#include "orders/SoputTovar.h"
#include "session/CreateDatabase.h"
#include "session/Global.h"
#include "stock/DocsRules.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

using corv::Decimal;
using corv::data::CachedList;
using corv::db::Connection;

namespace {

// One executable plays two parts. The driver prepares the database, notes the highest document
// IDs, starts copies of itself with --worker and adds up the line of counts each of them prints. A
// worker fills the session globals GL and MyUchetOptions, which the storing functions rely on,
// then stores documents until its deadline. The driver finally sets the workers' sums against the
// rows found above the noted IDs. The variable named here hands the private server's password to
// the driver's own process and to the workers.
const QString PasswordVariable = QStringLiteral("CORVIMEND_DB_PASSWORD");

/** What one workstation did; printed as one line "key value ..." for the driver. */
struct Tally
{
    int orders = 0, stockDocs = 0, conflicts = 0, writeOffErrors = 0, errors = 0, retries = 0;

    // The keys are single words because add() splits the line at spaces; a key added here needs
    // its branch there too, or its count is dropped without notice.
    QString line() const
    {
        return QStringLiteral("orders %1 stock %2 conflicts %3 writeofferrors %4 errors %5 "
                              "retries %6")
            .arg(orders)
            .arg(stockDocs)
            .arg(conflicts)
            .arg(writeOffErrors)
            .arg(errors)
            .arg(retries);
    }
    // Adds another worker's line to these counts, pair by pair: "orders 4 stock 2" raises orders
    // by 4 and stockDocs by 2. Unknown keys are passed over, and a value that is no number counts
    // as 0.
    void add(const QString &line)
    {
        const QStringList w = line.split(u' ');
        // The bound i + 1 keeps the value inside the list: an empty line splits into one empty
        // word, and the loop does not run at all.
        for (int i = 0; i + 1 < w.size(); i += 2) {
            const int v = w.at(i + 1).toInt();
            const QString &k = w.at(i);
            if (k == QLatin1String("orders"))
                orders += v;
            else if (k == QLatin1String("stock"))
                stockDocs += v;
            else if (k == QLatin1String("conflicts"))
                conflicts += v;
            else if (k == QLatin1String("writeofferrors"))
                writeOffErrors += v;
            else if (k == QLatin1String("errors"))
                errors += v;
            else if (k == QLatin1String("retries"))
                retries += v;
        }
    }
};

// The first column of the first row as a number. No row and NULL both come out as 0, so MIN(ID) of
// an empty table gives 0 and not an error.
int scalar(Connection &db, const QString &sql)
{
    return db.select(sql).rows.value(0).value(0).toInt();
}

/** A list of one table as the editors store it: every column, its rows found by ID. */
void declare(CachedList &list, Connection &db, const QString &table, const QString &where)
{
    list.setConnection(&db);
    // The condition goes into the statement as it is, so callers pass fixed text or numbers. The
    // list is left closed; the caller opens it once the condition can be met.
    list.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where));
    list.setUpdateTable(table);
}

// Asks a stored procedure for the next key, so that workers on separate attachments draw from the
// database and not from a count of their own.
QVariant newKey(Connection &db, const QString &proc)
{
    return db.executeProcedure(proc).value(0, QStringLiteral("ID"));
}

// Like newKey(), but for procedures that return their value in the column NPP.
QVariant newNpp(Connection &db, const QString &proc)
{
    return db.executeProcedure(proc).value(0, QStringLiteral("NPP"));
}

/** One repair order with an item and two service lines, stored with its write-off. */
void storeOrder(Connection &db, int service, int product, Tally &t)
{
    CachedList docu, items, services;
    // A condition meant to match no order: the list opens with the table's columns and no rows,
    // ready for the new document.
    declare(docu, db, QStringLiteral("DOCU"), QStringLiteral("ID = -1"));
    docu.open();
    const QDate date = DocumentDate(QDate::currentDate(), GL.PeriodDate1, GL.PeriodDate2);
    // The ID and the number are handed to the callback, which fills the row with them; nothing
    // here picks a number itself.
    StoreNewDocument(db, docu, DocuNumbering(),
                     [&](int id, int number) { FillNewDocu(docu, id, 1, number, date); });
    // Read back from the row, as the callback's own id is out of reach here. Both line lists below
    // select by it, so they can't be declared earlier.
    const int id = docu.fieldByName(QStringLiteral("ID")).asInt();

    declare(items, db, QStringLiteral("PMOVES"), QStringLiteral("DOC_ID = %1").arg(id));
    declare(services, db, QStringLiteral("UMOVES"), QStringLiteral("DOC_ID = %1").arg(id));
    items.open();
    services.open();
    items.append();
    items.fieldByName(QStringLiteral("ID")).setValue(newKey(db, QStringLiteral("GET_PMOVES_ID")));
    items.fieldByName(QStringLiteral("DOC_ID")).setValue(id);
    items.fieldByName(QStringLiteral("NUM")).setValue(1);
    items.fieldByName(QStringLiteral("PRODUCT_ID")).setValue(product);
    items.fieldByName(QStringLiteral("PROCIZN")).setValue(50);
    items.fieldByName(QStringLiteral("NPP")).setValue(newNpp(db, QStringLiteral("GET_PMOVES_NPP")));
    items.post();
    // Both service lines carry this one price, so the total below is 15000 + 15000 = 30000 in
    // units of the money scale. A change to the number of lines must change the total as well.
    const Decimal price(15000, corv::MoneyScale);
    for (int n = 1; n <= 2; ++n) {
        services.append();
        services.fieldByName(QStringLiteral("ID"))
            .setValue(newKey(db, QStringLiteral("GET_UMOVES_ID")));
        services.fieldByName(QStringLiteral("DOC_ID")).setValue(id);
        services.fieldByName(QStringLiteral("NUM")).setValue(n);
        services.fieldByName(QStringLiteral("USLUGA_ID")).setValue(service);
        services.fieldByName(QStringLiteral("SUMMA")).setValue(QVariant::fromValue(price));
        services.fieldByName(QStringLiteral("NPP"))
            .setValue(newNpp(db, QStringLiteral("GET_UMOVES_NPP")));
        services.post();
    }
    // The head is edited again after the lines, as its three sums depend on them; the item line
    // adds nothing to the total.
    docu.edit();
    const QVariant total = QVariant::fromValue(price + price);
    docu.fieldByName(QStringLiteral("TOTAL")).setValue(total);
    docu.fieldByName(QStringLiteral("TOTAL_WOTKL")).setValue(total);
    docu.fieldByName(QStringLiteral("DEBT")).setValue(total);
    docu.post();

    // Taken before the store and captured by value along with the ID, date and period, so the
    // write-off does not read the lists or the globals while it runs.
    const QList<int> serviceIds = ServiceIds(services);
    const int period = GL.PeriodId;
    // The write-off runs inside the transaction StoreDocu() hands to the callback. Its failure
    // comes back as a value instead of being thrown, which lets the order count as stored while
    // the failure is counted apart.
    const std::exception_ptr writeOffError =
        StoreDocu(db, docu, items, services, [&](corv::db::Transaction &tx) {
            SaveSoputTovar(db, tx, id, date, period, serviceIds);
        });
    // Reached when nothing above has thrown. An order whose write-off failed raises both counters,
    // and report() relies on that when it compares orders without a write-off with the errors
    // told.
    ++t.orders;
    if (writeOffError)
        ++t.writeOffErrors;
}

/** One incoming stock document with one goods line. */
void storeStockDocument(Connection &db, int tovar, Tally &t)
{
    CachedList docs, moves;
    declare(docs, db, QStringLiteral("DOCS"), QStringLiteral("ID = -1"));
    docs.open();
    const QDate date = DocumentDate(QDate::currentDate(), GL.PeriodDate1, GL.PeriodDate2);
    // 101 is the kind report() counts as stock documents; the write-offs of the orders are counted
    // there under 102.
    StoreNewDocument(db, docs, DocsNumbering(),
                     [&](int id, int number) { FillNewDocs(docs, id, 101, number, date); });
    const int id = docs.fieldByName(QStringLiteral("ID")).asInt();
    declare(moves, db, QStringLiteral("MOVES"), QStringLiteral("DOC_ID = %1").arg(id));
    moves.open();
    const Decimal kolvo(2000, corv::QuantityScale);
    const Decimal cena(1250, corv::MoneyScale);
    moves.append();
    moves.fieldByName(QStringLiteral("ID")).setValue(newKey(db, QStringLiteral("GET_MOVES_ID")));
    moves.fieldByName(QStringLiteral("DOC_ID")).setValue(id);
    moves.fieldByName(QStringLiteral("TOVAR_ID")).setValue(tovar);
    moves.fieldByName(QStringLiteral("KOLVO")).setValue(QVariant::fromValue(kolvo));
    moves.fieldByName(QStringLiteral("CENA")).setValue(QVariant::fromValue(cena));
    moves.fieldByName(QStringLiteral("SUMMA")).setValue(QVariant::fromValue(LineSum(kolvo, cena)));
    moves.fieldByName(QStringLiteral("NPP")).setValue(newNpp(db, QStringLiteral("GET_MOVES_NPP")));
    moves.post();
    docs.edit();
    // The document has a single line, so its sum is that line's sum, worked out by the same
    // LineSum() call.
    docs.fieldByName(QStringLiteral("SUMMA")).setValue(QVariant::fromValue(LineSum(kolvo, cena)));
    docs.post();
    // A refusal is returned, not thrown. It is passed on to ThrowDocsRefusal() so that it ends in
    // the worker's handlers, and the document is not counted.
    if (const auto refused = StoreDocs(docs, moves, db))
        ThrowDocsRefusal(*refused);
    ++t.stockDocs;
}

// One workstation: opens its own attachment, sets up the session and stores documents in turn. The
// exit code is 0 even after conflicts or errors, since those travel to the driver in the printed
// line.
int worker(const QString &database, int seconds)
{
    Connection db;
    corv::db::ConnectParams params;
    params.database = database;
    params.password = corv::db::databasePassword();
    db.open(params);
    // Of the periods marked active, the one with the highest ID is used.
    const corv::db::ResultSet period = db.select(
        QStringLiteral("SELECT FIRST 1 ID, DATE_2 FROM RPERIOD WHERE ACT = '*' ORDER BY ID DESC"));
    // These globals stand in for the session an operator would have. storeOrder() and
    // storeStockDocument() read the period from them, so they must be set before the loop.
    GL.PeriodId = period.value(0, QStringLiteral("ID")).toInt();
    GL.PeriodDate2 = period.value(0, QStringLiteral("DATE_2")).toDate();
    GL.OperatorId = 1;
    MyUchetOptions.SerDef = QStringLiteral("АА");
    MyUchetOptions.VremDef = QStringLiteral("после 17:00");
    MyUchetOptions.DVDelta = 5;
    // Picked from USLTOV, the table report() looks in for services that consume goods, so that the
    // orders stored here are due a write-off. Every worker picks the same lowest IDs, which makes
    // them meet on the same goods.
    const int service = scalar(db, QStringLiteral("SELECT MIN(USLUGA_ID) FROM USLTOV"));
    const int product = scalar(db, QStringLiteral("SELECT MIN(ID) FROM PRODUCT"));
    const int tovar = scalar(db, QStringLiteral("SELECT MIN(ID) FROM TOVAR"));

    Tally t;
    QTextStream err(stderr);
    // Tested between documents, not during one: a document begun just before the end is still
    // finished, and the worker runs a little over.
    const QDeadlineTimer deadline(seconds * 1000);
    for (int i = 0; !deadline.hasExpired(); ++i) {
        try {
            // Two orders, then one stock document: i = 0 and 1 store orders, 2 a stock document, 3
            // and 4 orders again. A failed attempt uses up its turn too.
            if (i % 3 == 2)
                storeStockDocument(db, tovar, t);
            else
                storeOrder(db, service, product, t);
        } catch (const corv::db::DatabaseError &e) {
            // A conflict that remains is told to the operator in Russian; anything else is a
            // failure of the program.
            if (e.message() == corv::db::conflictMessage()) {
                ++t.conflicts;
            } else {
                // Every error is counted but the first three alone are written out, the count
                // being shared with the handler below. This keeps a fault that repeats on each
                // turn from flooding the output.
                if (++t.errors <= 3)
                    err << e.message() << '\n';
            }
        } catch (const corv::AppError &e) {
            if (++t.errors <= 3)
                err << e.message() << '\n';
        }
    }
    t.retries = corv::db::conflictRetries();
    // The driver reads standard output as the tally, so nothing else may be printed there;
    // messages go to standard error.
    QTextStream(stdout) << t.line() << '\n';
    return 0;
}

/** The figures of the run from the database; false when any of them is off. */
bool report(Connection &db, const Tally &t, int maxDocu, int maxDocs, QTextStream &out)
{
    // Rows above the IDs noted before the start belong to this run; whatever the database held
    // earlier is left out.
    const int orders =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE ID > %1").arg(maxDocu));
    const int stock =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE ID > %1 AND KINDDOC_ID = 101")
                       .arg(maxDocs));
    const int writeOffs =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE ID > %1 AND KINDDOC_ID = 102")
                       .arg(maxDocs));
    // Numbers stored twice anywhere, series and periods aside.
    const int docuDuplicates = scalar(
        db, QStringLiteral("SELECT COALESCE(SUM(N - 1), 0) FROM (SELECT COUNT(*) AS N FROM DOCU "
                           "GROUP BY NUMBER HAVING COUNT(*) > 1)"));
    // A number held by three documents counts as 2, the surplus over one. With no duplicates the
    // sum is NULL, which COALESCE turns into 0. Unlike the counts above, this covers older
    // documents as well.
    const int docsDuplicates = scalar(
        db, QStringLiteral("SELECT COALESCE(SUM(N - 1), 0) FROM (SELECT COUNT(*) AS N FROM DOCS "
                           "GROUP BY NUMBER HAVING COUNT(*) > 1)"));
    // Orders whose services consume goods, stored without any write-off.
    const int missing = scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM DOCU D WHERE D.ID > %1 "
                           "AND EXISTS (SELECT 1 FROM UMOVES U JOIN USLTOV T ON T.USLUGA_ID = "
                           "U.USLUGA_ID WHERE U.DOC_ID = D.ID) "
                           "AND NOT EXISTS (SELECT 1 FROM DOCS S WHERE S.DOCU_ID = D.ID "
                           "AND S.KINDDOC_ID = 102)")
                .arg(maxDocu));
    using corv::db::schema::periodCountSql;
    // Must run before the folding below: it compares the counts as periodCountSql() words them
    // with the documents, while the second query reads the plain columns once they are folded.
    const int countersOff = scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM RPERIOD P WHERE %1 <> (SELECT COUNT(*) FROM DOCU "
                           "D WHERE D.RPERIOD_ID = P.ID) OR %2 <> (SELECT COUNT(*) FROM DOCS D "
                           "WHERE D.RPERIOD_ID = P.ID)")
                .arg(periodCountSql(QStringLiteral("DOCU_CNT"), QStringLiteral("P")),
                     periodCountSql(QStringLiteral("DOCS_CNT"), QStringLiteral("P"))));
    corv::db::schema::foldPeriodCounts(db);
    const int columnsOff = scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM RPERIOD P WHERE P.DOCU_CNT <> (SELECT COUNT(*) "
                           "FROM DOCU D WHERE D.RPERIOD_ID = P.ID) OR P.DOCS_CNT <> (SELECT "
                           "COUNT(*) FROM DOCS D WHERE D.RPERIOD_ID = P.ID)"));

    out << "orders stored                 " << orders << " (workers counted " << t.orders << ")\n"
        << "write-offs stored             " << writeOffs << "\n"
        << "stock documents stored        " << stock << " (workers counted " << t.stockDocs << ")\n"
        << "duplicate receipt numbers     " << docuDuplicates << "\n"
        << "duplicate stock numbers       " << docsDuplicates << "\n"
        << "conflicts tried again         " << t.retries << "\n"
        << "conflicts told to the operator " << t.conflicts << "\n"
        << "write-off errors told         " << t.writeOffErrors << "\n"
        << "orders without their write-off " << missing << "\n"
        << "other errors                  " << t.errors << "\n"
        << "periods with counts off       " << countersOff << " (columns after folding "
        << columnsOff << ")\n";
    // An order without its write-off is accepted if the failure was told: 3 missing and 3 errors
    // pass, 3 missing and 2 errors do not. Conflicts and retries are printed but not judged. The
    // last condition fails a run that stored no orders, where all the other figures could agree at
    // zero.
    return docuDuplicates == 0 && docsDuplicates == 0 && missing == t.writeOffErrors &&
           t.errors == 0 && countersOff == 0 && columnsOff == 0 && orders == t.orders &&
           stock == t.stockDocs && orders > 0;
}

bool isLocal(const QString &database)
{
    // "host/port:path" or "host:path" name a server; "C:..." a drive is not ours to serve.
    const qsizetype colon = database.indexOf(u':');
    // "load.fdb" has no colon and is local; "host/3050:/data/a.fdb" has one and is not. The second
    // test keeps an absolute path local even if a colon occurs in it.
    return colon < 0 || database.startsWith(u'/');
}

} // namespace

// Driver and worker share this entry. The driver returns 2 when it could not begin (wrong
// arguments, no server), which sets that apart from the 1 of a failed check.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Tested before anything else: a worker's command line also has four entries and would pass
    // the count below with "--worker" taken as the database.
    if (args.size() == 4 && args.at(1) == QLatin1String("--worker"))
        return worker(args.at(2), args.at(3).toInt());
    // The options are taken out of the list wherever they stand, so the count and the positions
    // below concern the three plain arguments alone.
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    // --scratch: DATABASE is a file name in a temporary folder that goes at the end (the suite).
    const bool scratch = args.removeAll(QStringLiteral("--scratch")) > 0;
    // Declared before the server and the connection, and so destroyed after both: the folder goes
    // when nothing here uses the file any more.
    QTemporaryDir scratchDir;
    QTextStream out(stdout);
    if (args.size() != 4) {
        out << "usage: bench_load DATABASE WORKERS SECONDS [--check]\n";
        return 2;
    }
    QString database = scratch ? scratchDir.filePath(args.at(1)) : args.at(1);
    const int workers = args.at(2).toInt();
    const int seconds = args.at(3).toInt();

    std::unique_ptr<FirebirdServer> server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (isLocal(database)) {
        // Made absolute because the file is about to be named to another process, the server.
        database = QFileInfo(database).absoluteFilePath();
        if (!QFileInfo::exists(database)) {
            CreateDatabase(database, true, QString());
            out << "created " << database << " with the demo workshop\n";
        }
        server = std::make_unique<FirebirdServer>();
        const QString password = QStringLiteral("load-%1").arg(QCoreApplication::applicationPid());
        if (!server->start(password)) {
            out << "the loopback server did not start: " << server->why() << '\n';
            return 2;
        }
        // From here on the name is the server's address and no longer a file path; the driver and
        // the workers both connect through it.
        database = server->address(database);
        // Two steps are needed: env was copied before the password existed, so qputenv() alone
        // would not reach the workers, and env alone would not reach this process, which asks for
        // the password below.
        env.insert(PasswordVariable, password);
        qputenv(PasswordVariable.toLatin1(), password.toLatin1());
    }

    Connection db;
    corv::db::ConnectParams params;
    params.database = database;
    params.password = corv::db::databasePassword();
    db.open(params);
    // Noted before any worker starts, as report() takes each higher ID for a document of this run.
    // An empty table gives 0.
    const int maxDocu = scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM DOCU"));
    const int maxDocs = scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM DOCS"));

    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < workers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Workers' messages appear at once on the driver's standard error, while their standard
        // output stays captured for the tally.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), database, QString::number(seconds)});
        procs.push_back(std::move(p));
    }
    Tally total;
    bool workersOk = true;
    for (auto &p : procs) {
        // The limit is the run plus two minutes for starting up and finishing the last document:
        // 20 seconds give 140 000 ms. The workers run side by side, so waiting for one uses up the
        // others' time too.
        if (!p->waitForFinished((seconds + 120) * 1000) || p->exitCode() != 0) {
            workersOk = false;
            p->kill();
            p->waitForFinished();
        }
        // Done for a failed worker as well: what it managed to print is counted, and empty output
        // adds nothing.
        total.add(QString::fromLocal8Bit(p->readAllStandardOutput()).trimmed());
    }
    out << workers << " workstations for " << seconds << " s on " << database << '\n';
    // report() stands first so that the figures are printed even when a worker has failed; the
    // other way round, && would skip it.
    const bool ok = report(db, total, maxDocu, maxDocs, out) && workersOk;
    if (!workersOk)
        out << "a workstation failed\n";
    db.close();
    return check && !ok ? 1 : 0;
}
