// A whole conversion CM_1.0.0 -> CM_1.1.6 by the converter's own code (its one backup of the
// session included) against the same commands run by isql-fb plus one gbak -b, on a generated
// workshop database of N orders. Prints bench/run.sh's table lines (medians of ROUNDS runs,
// default 3). Not run by ctest.
//
//   bench_convert [ORDERS]
#include "BenchTable.h"
#include "Conversion.h"
#include "RoutsLog.h"
#include "RunBackup.h"
#include "Steps.h"
#include "core/CodePage.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace corv::db;
using namespace basemover;

namespace {

// main takes the password for gbak from here too, so the converter and gbak sign in with the same
// one.
ConnectParams local(const QString &path)
{
    ConnectParams p;
    p.database = path;
    p.password = qEnvironmentVariable("CORVIMEND_DB_PASSWORD", QStringLiteral("masterkey"));
    return p;
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

/** A CM_1.0.0 workshop: the base schema, its few directory rows and `orders` orders. */
void makeBase(const QString &path, int orders)
{
    Connection::createDatabase(local(path));
    Connection db;
    db.open(local(path));
    executeScript(db, readText(QStringLiteral(CORV_SOURCE_DIR "/database/cm_1.0.0.sql")));
    // These rows come before the orders because the block below refers to their keys: kinds 1 and
    // 101, customer 1, receiver 1 and goods 1.
    executeScript(db, QStringLiteral(R"(
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (1, 'Квитанция (обувь)', 1, NULL);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (101, 'Приход на склад', 2, 1);
INSERT INTO ZAKAZCH (ID, NAME) VALUES (1, 'Частное лицо');
INSERT INTO PRIEMSCHIK (ID, FIO) VALUES (1, 'Иванова');
INSERT INTO UCHINFO (NAMEORG, AUTOSKLAD) VALUES ('Мастерская', 'F');
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (0, -1, 'Товары', 0);
INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES (1, 0, 'Набойка', 10);
)"));
    // One block makes all the orders inside the server, without a round trip for each. MOD(I, 365)
    // spreads the dates over 2013: order 364 falls on 31 December, order 365 on 1 January again.
    // Every fifth order also brings a stock document with one goods line, so 100000 orders give
    // 20000 of them.
    db.execute(QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                   "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                   "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, "
                   "RECEIVED, DEBT) VALUES (:I, 1, 1, 'АА', :I, DATEADD(MOD(:I, 365) DAY TO "
                   "DATE '2013-01-01'), 1, 1, 100, 0, 0, 0, 100, 100, 0); "
                   "IF (MOD(:I, 5) = 0) THEN BEGIN "
                   "INSERT INTO DOCS (ID, KINDDOC_ID, DATEDOC, NUMBER, SUMMA) VALUES (:I, 101, "
                   "DATE '2013-06-01', :I, 100); "
                   "INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) VALUES "
                   "(:I, :I, 1, 10, 10, 100, 1); END "
                   "I = I + 1; END END")
                   .arg(orders));
    db.close();
}

/** The converter's session: one backup, then every step and the completion. */
void convert(const QString &path, const QString &folder, double *backupMs)
{
    Connection db;
    db.open(local(path));
    QElapsedTimer t;
    t.start();
    // Timed apart from the steps, since main reports the backup on a line of its own; opening the
    // connection counts only towards the whole run.
    conversion::BackupBeforeRun(db, QStringLiteral("CM_1.0.0"), folder);
    *backupMs = t.nsecsElapsed() / 1e6;
    // Chain order matters: a step starts from the version that the one before it produced. A
    // stopped step ends the benchmark, because a partial conversion would give too short a time.
    for (const tVerInfo &step : Chain())
        if (!conversion::RunStepAndComplete(db, step, {}).completed)
            qFatal("the conversion stopped at %s", qPrintable(step.StepCaption));
    db.close();
}

/** The same commands as one isql-fb script, each committed on its own. */
QString isqlScript(const QString &path)
{
    // Commands can hold semicolons of their own, as procedure bodies do, so ^ becomes the
    // terminator.
    QString s = QStringLiteral("SET NAMES WIN1251;\nCONNECT '%1' USER 'SYSDBA';\n"
                               "SET AUTODDL ON;\nSET TERM ^ ;\n")
                    .arg(path);
    QList<const tVerInfo *> steps;
    for (const tVerInfo &step : Chain())
        steps << &step;
    // Last, because it completes the version that the chain ends at.
    steps << &CompletionStep();
    QStringList command;
    for (const tVerInfo *step : steps) {
        for (int k = 1; k <= CommandCount(*step->Script); ++k) {
            // ExtractCommand clears the list first, so one list serves all the commands.
            ExtractCommand(*step->Script, k, command);
            // The terminator gets its own line: after a closing "--" comment on the same line it
            // would be read as part of that comment.
            s += CommandText(command).trimmed() + QStringLiteral("\n^\nCOMMIT^\n");
        }
    }
    return s;
}

void run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Merged channels put the program's error output into the message below. The -1 lifts
    // QProcess's default limit of 30 seconds, which a big database can exceed.
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAll().constData());
}

// Takes a copy, so sorting leaves the caller's list in run order. The list must not be empty. An
// even count gives the upper of the two middle values: of 10 and 20, 20.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // An unset, non-numeric, zero or negative ROUNDS gives 3, so the medians below have at least
    // one value.
    const int rounds =
        qEnvironmentVariableIntValue("ROUNDS") > 0 ? qEnvironmentVariableIntValue("ROUNDS") : 3;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.fdb"));
    makeBase(base, orders);
    // Needed before the first convert, whose backup writes to the log.
    SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), QCoreApplication::applicationPid());
    const QString password = local(base).password;

    QList<double> program, reference, backups, gbaks;
    for (int i = 0; i < rounds; ++i) {
        const QString a = dir.filePath(QStringLiteral("a%1.fdb").arg(i));
        // A conversion changes its database, so both sides start each round from a fresh copy of
        // the base. The copying is done before the clock starts and counts for neither side.
        QFile::copy(base, a);
        QElapsedTimer t;
        t.start();
        double backupMs = 0;
        convert(a, dir.path(), &backupMs);
        program << t.nsecsElapsed() / 1e6;
        backups << backupMs;

        const QString b = dir.filePath(QStringLiteral("b%1.fdb").arg(i));
        QFile::copy(base, b);
        const QString script = dir.filePath(QStringLiteral("convert.sql"));
        {
            // The inner block closes the file, which writes out its buffer before isql-fb reads
            // it.
            QFile f(script);
            f.open(QIODevice::WriteOnly);
            // The script says SET NAMES WIN1251: its bytes must be that code page.
            f.write(corv::toCp1251(isqlScript(b)));
        }
        // Restarted only now, so that writing the script is not charged to the reference.
        t.restart();
        run(QStringLiteral("gbak"), {QStringLiteral("-b"), QStringLiteral("-user"),
                                     QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                     password, b, dir.filePath(QStringLiteral("b%1.fbk").arg(i))});
        // The clock runs on after this reading. If gbak takes 400 ms and isql-fb 600 ms, gbaks
        // gets 400 and reference 1000, matching program, which includes its backup too.
        gbaks << t.nsecsElapsed() / 1e6;
        // Here -b makes isql-fb stop at the first error with a failing exit code, which run turns
        // into a fatal message.
        run(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), script});
        reference << t.nsecsElapsed() / 1e6;
        // Frees the disk of both databases, their backups and the log before the next round; only
        // the base is needed again.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            if (name != QLatin1String("base.fdb"))
                QFile::remove(dir.filePath(name));
    }
    bench::line(QStringLiteral("Conversion %1 orders vs isql + gbak -b (ms)").arg(orders),
                median(program), median(reference));
    bench::line(QStringLiteral("  of which its backup (checked) vs gbak -b (ms)"), median(backups),
                median(gbaks));
    return 0;
}
