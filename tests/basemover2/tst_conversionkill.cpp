// A conversion killed at any moment leaves a database that backs up, resumes and ends as an
// uninterrupted one. The run is a child process (this program with --child), killed by
// SIGKILL a few milliseconds after the log shows a given command.
#include "Conversion.h"
#include "ConvertFixture.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "core/CodePage.h"
#include "db/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

using namespace corv::db;
using namespace basemover;

namespace {

/**
 * The child: runs the steps of `scope` ("first" = step 1; "last" = step 8 and completion), or
 * with "backup" the backup before a run (into `log`, which names the backup file then).
 */
int runChild(const QString &database, const QString &log, const QString &scope)
{
    // With "backup" the third argument is the backup file's path, so no run log is set and the
    // database is not opened here.
    if (scope == QLatin1String("backup")) {
        backupDatabase(fixture::local(database), log);
        return 0;
    }
    // The log is set before the step starts: the parent learns how far the child has come by
    // polling this file.
    SetLogFile(log, QCoreApplication::applicationPid());
    Connection db;
    db.open(fixture::local(database));
    const tVerInfo &step = scope == QLatin1String("first") ? Chain().first() : Chain().last();
    // With no hooks nothing outside the log hears of errors. For the last step the call goes on
    // into the completion, which is why the parent adds up the commands of both scripts.
    return conversion::RunStepAndComplete(db, step, {}).completed ? 0 : 1;
}

/** Head lines "Команда k" the log holds so far. */
int commandsLogged(const QString &log)
{
    // A log that cannot be opened counts as zero, so the parent may poll before the child has
    // created it.
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    // Lines beginning with a tab are passed over, so that text inside a logged command cannot
    // count as a head line. The rest is decoded from CP1251 before the Cyrillic word is looked
    // for. The file is read afresh at each call.
    for (const QByteArray &raw : f.readAll().split('\n'))
        if (!raw.startsWith('\t') && corv::fromCp1251(raw).contains(QStringLiteral(" - Команда ")))
            ++n;
    return n;
}

// P_VERSION must answer with at least one row and column: first() on an empty list is not allowed.
QString version(Connection &db)
{
    return db.executeProcedure(QStringLiteral("P_VERSION")).rows.first().first().toString();
}

/** Runs the chain to its end on db, the completion included; fails the test on an error. */
bool convertToTheEnd(Connection &db, QString *failure)
{
    conversion::Hooks hooks;
    // An error is kept in *failure with its step and command number, and Abort then makes
    // RunStepAndComplete report an unfinished run, so convertToTheEnd returns false with the text
    // filled in.
    hooks.failed = [&](const tVerInfo &s, int k, const QString &, const QString &error) {
        *failure = QStringLiteral("%1, command %2: %3").arg(s.StepCaption).arg(k).arg(error);
        return conversion::ErrorChoice::Abort;
    };
    // Eight steps and the pass that finds nothing left make nine, so twelve suffice from any
    // starting version. The bound turns a version that does not advance into a failure instead of
    // an endless loop; *failure is empty then.
    for (int guard = 0; guard < 12; ++guard) {
        // The database is asked for its version on each pass, so a step cut short is found again
        // and resumed instead of being taken for done.
        const QString v = version(db);
        const tVerInfo *step = nullptr;
        FindStep(v, &step);
        if (!step && conversion::NeedsCompletion(db, v))
            step = &CompletionStep();
        // Nothing to run is success only at the last version. A version that no step starts from
        // ends here too, as false.
        if (!step)
            return IsLastVersion(v);
        if (!conversion::RunStepAndComplete(db, *step, hooks).completed)
            return false;
    }
    return false;
}

} // namespace

// initTestCase prepares two starting databases and the metadata to compare with, once for all
// rows. The tests copy these files and never run on them directly, so one kill cannot affect the
// next row.
class tst_ConversionKill : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    // base100 stands before step 1 and base115 before step 8, matching the scopes "first" and
    // "last" of the child.
    QString base100, base115;
    QStringList fresh;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Preparation has its own log, since the tests count commands in the child's log.
        SetLogFile(path(QStringLiteral("prepare.log")), 1);
        base100 = path(QStringLiteral("base100.fdb"));
        fixture::createOld(base100, QStringLiteral("CM_1.0.0"));
        base115 = path(QStringLiteral("base115.fdb"));
        // Copied before any connection to it is opened here; seven steps then bring the copy to
        // the start of step 8.
        QVERIFY(QFile::copy(base100, base115));
        {
            Connection db;
            db.open(fixture::local(base115));
            // Indexes 0 to 6 are run, which leaves Chain().last() for the child.
            for (int i = 0; i < 7; ++i)
                QVERIFY(conversion::RunStep(db, Chain()[i], {}).completed);
        }
        const QString freshPath = path(QStringLiteral("fresh.fdb"));
        fixture::create(freshPath, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(freshPath));
        // Metadata of a database created directly from the last schema: the result that a killed
        // and resumed conversion must equal.
        fresh = fixture::metadata(db);
    }

    /** Moments: the n-th logged command, then a pause; around the ends of both runs. */
    void killedAnywhereEndsWhole_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("pauseMs");
        const int first = CommandCount(*Chain().first().Script);
        // commandsLogged counts head lines over the whole log, whatever number each carries, so
        // the end of the second run is the sum of both scripts.
        const int last =
            CommandCount(*Chain().last().Script) + CommandCount(*CompletionStep().Script);
        // These rows aim just before the end of step 1: with its 27 commands, the kill follows the
        // 26th head line.
        for (int pause : {0, 20, 45})
            QTest::addRow("step 1, command %d + %d ms", first - 1, pause)
                << QStringLiteral("first") << first - 1 << pause;
        // From the last command on the pauses are closer together, to hit different moments
        // between that command and the end of the run.
        for (int pause : {0, 10, 20, 30, 45, 80})
            QTest::addRow("step 1, command %d + %d ms", first, pause)
                << QStringLiteral("first") << first << pause;
        for (int pause : {5, 30})
            QTest::addRow("step 8, command 3 + %d ms", pause)
                << QStringLiteral("last") << 3 << pause;
        for (int pause : {0, 15, 30, 45, 80})
            QTest::addRow("completion, last command + %d ms", pause)
                << QStringLiteral("last") << last << pause;
    }

    void killedAnywhereEndsWhole()
    {
        QFETCH(QString, scope);
        QFETCH(int, command);
        QFETCH(int, pauseMs);
        // The row's name becomes a file name: "step 1, command 27 + 20 ms" gives
        // "step_1_command_27_20_ms". Rows need distinct names because QFile::copy does not
        // overwrite.
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QRegularExpression(QStringLiteral("\\W+")), "_");
        const QString db = path(tag + QStringLiteral(".fdb"));
        const QString log = path(tag + QStringLiteral(".log"));
        QVERIFY(QFile::copy(scope == QLatin1String("first") ? base100 : base115, db));

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), db, log, scope});
        QVERIFY(child.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // The log is polled every 200 microseconds so that the pause is measured from close to the
        // wanted command; two minutes is the upper limit for reaching it.
        while (commandsLogged(log) < command && child.state() == QProcess::Running &&
               clock.elapsed() < 120000)
            QThread::usleep(200);
        QThread::msleep(pauseMs);
        const bool killed = child.state() == QProcess::Running;
        if (killed)
            ::kill(pid_t(child.processId()), SIGKILL);
        // The child must be gone before the database is opened here, otherwise the checks would
        // meet a process still at work on the file.
        QVERIFY(child.waitForFinished(30000));
        qInfo("%s", killed ? "killed while running" : "ended before the kill");

        // Whole: it backs up, the next runs finish, and it equals a fresh database.
        const QString backup = path(tag + QStringLiteral(".fbk"));
        // The backup comes before the resumed run, so it is tried on the database just as the kill
        // left it.
        const BackupOutcome outcome = backupDatabase(fixture::local(db), backup);
        QVERIFY(!outcome.version.isEmpty());
        QFile::remove(backup);
        // The resumed run writes elsewhere, leaving the child's log as it was at the kill.
        SetLogFile(path(QStringLiteral("resume.log")), 1);
        Connection c;
        c.open(fixture::local(db));
        QString failure;
        QVERIFY2(convertToTheEnd(c, &failure), qPrintable(failure));
        QCOMPARE(version(c), QStringLiteral("CM_1.1.6"));
        QVERIFY(!conversion::NeedsCompletion(c, version(c)));
        // Zero commands done shows that no progress record of the completion stays behind to
        // mislead a later run.
        QCOMPARE(conversion::CommandsDone(c, CompletionStep()), 0);
        QCOMPARE(fixture::metadata(c), fresh);
        // A generator below the largest key would hand out a key in use: at 4 with key 5 present,
        // the next value is 5 again.
        for (const conversion::GeneratorState &g : conversion::KeyGenerators(c))
            QVERIFY2(g.value >= g.largestKey, qPrintable(g.generator));
        // Closed before its file is removed.
        c.close();
        QFile::remove(db);
        QFile::remove(log);
    }

    /** A backup killed during its check leaves its copy and check database; the next backup
     *  in that folder removes them, and nothing else stays. */
    void killedBackupIsClearedByTheNext()
    {
        // A folder of its own, because the test compares the complete list of files in it.
        QTemporaryDir folder;
        const QString db = folder.filePath(QStringLiteral("shop.fdb"));
        QVERIFY(QFile::copy(base115, db));
        {
            Connection c;
            c.open(fixture::local(db));
            // Enough rows for the check to take a moment.
            c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN "
                                     "WHILE (I < 60000) DO BEGIN INSERT INTO ZAKAZCH (ID, NAME) "
                                     "VALUES (:I, 'Заказчик ' || :I); I = I + 1; END END"));
        }
        const QString file = folder.filePath(QStringLiteral("shop.fbk"));
        bool caught = false;
        // Catching the check depends on timing, so up to five backups are tried.
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), db, file, QStringLiteral("backup")});
            QVERIFY(child.waitForStarted());
            QElapsedTimer clock;
            clock.start();
            // The check database's appearance is the signal. QDir::Hidden is needed to see a name
            // that starts with a dot.
            while (child.state() == QProcess::Running && clock.elapsed() < 60000 &&
                   QDir(folder.path())
                       .entryList({QStringLiteral("*.check.fdb")}, QDir::Files | QDir::Hidden)
                       .isEmpty())
                QThread::usleep(200);
            if (child.state() == QProcess::Running) {
                QThread::msleep(20);
                ::kill(pid_t(child.processId()), SIGKILL);
                caught = true;
            }
            QVERIFY(child.waitForFinished(30000));
            // A backup that did finish is removed, so each attempt, and the last backup below,
            // starts with the name free.
            QFile::remove(file);
        }
        // Without a kill during the check there is nothing to test, which is no failure of the
        // backup.
        if (!caught)
            QSKIP("every backup ended before its check could be caught");
        const QStringList left =
            QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // First proves that the kill left something; otherwise the final comparison would pass
        // without any clearing.
        QVERIFY2(left.filter(QStringLiteral(".partial")).size() == 1, qPrintable(left.join(' ')));
        backupDatabase(fixture::local(db), file);
        // An exact list, hidden files included and sorted by name, so any leftover fails it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("shop.fbk"), QStringLiteral("shop.fdb")}));
    }
};

int main(int argc, char **argv)
{
    // Five arguments are the program, "--child", the database, the log and the scope. They are
    // taken before QTest sees them, since it would refuse an option it does not know.
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    tst_ConversionKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_conversionkill.moc"
