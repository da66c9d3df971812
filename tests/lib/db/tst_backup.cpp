/*
 * Runs real Firebird backups and restores in temporary folders and judges them by what is left on
 * disk. A test builds its source with makeDatabase, calls backupDatabase or restoreDatabase, then
 * compares row counts, file bytes and folder listings taken before and after. Calls expected to
 * fail go through errorOf, which turns the exception into text to match. The databases belong to
 * one test at a time, but the current folder is shared by the whole process, so a test that
 * changes it must put it back. Tests that need root, isql-fb or a Firebird server skip themselves
 * where that is absent.
 */
#include "basemover2/FirebirdServer.h"
#include "db/Backup.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>

using namespace corv;
using namespace corv::db;

namespace {

// The order matters: DOC comes before LINE, which refers to it, and the procedure comes last, so
// makeDatabase can cut the text at the first SET TERM and still have a valid script. The name
// returned by P_VERSION is what the tests expect back as the version of a backup or restore.
const char *const Schema = R"(
CREATE TABLE DOC (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));
CREATE TABLE LINE (ID INTEGER NOT NULL PRIMARY KEY,
                   DOC_ID INTEGER NOT NULL REFERENCES DOC(ID), QTY NUMERIC(15,3));
CREATE GENERATOR G;
SET TERM ^ ;
CREATE PROCEDURE P_VERSION RETURNS (VER_NAME VARCHAR(20))
AS
BEGIN
    VER_NAME = 'CM_1.1.6';
    SUSPEND;
END^
SET TERM ; ^
)";

// The password stays empty for files opened on this machine; overTheServer passes one.
ConnectParams paramsFor(const QString &database, const QString &password = QString())
{
    ConnectParams p;
    p.database = database;
    p.password = password;
    return p;
}

/** A database with the fixture's tables and `docs` documents of two lines each. */
void makeDatabase(const ConnectParams &p, int docs, bool withVersion = true)
{
    Connection::createDatabase(p);
    Connection db;
    db.open(p);
    QString schema = QString::fromUtf8(Schema);
    // The cut drops the procedure and keeps both tables and the generator, which gives a sound
    // database that cannot tell its version.
    if (!withVersion)
        schema = schema.left(schema.indexOf(QStringLiteral("SET TERM")));
    executeScript(db, schema);
    // One transaction covers all the rows, and each document goes in before its lines because of
    // the foreign key.
    Transaction tx(db);
    for (int i = 1; i <= docs; ++i) {
        db.execute(tx, QStringLiteral("INSERT INTO DOC VALUES (:ID, :NAME)"),
                   {{QStringLiteral("ID"), i},
                    {QStringLiteral("NAME"), QStringLiteral("Заказ %1").arg(i)}});
        for (int k = 0; k < 2; ++k)
            db.execute(tx, QStringLiteral("INSERT INTO LINE VALUES (:ID, :DOC, 1.5)"),
                       {{QStringLiteral("ID"), i * 2 + k}, {QStringLiteral("DOC"), i}});
    }
    // Other connections, the one a backup opens included, see the rows only after this commit.
    tx.commit();
}

// Counts through a connection of its own, so it also proves that the file opens as a database. The
// callers rely on the order of the result: DOC is entry 0 and LINE is entry 1.
TableCounts countsOf(const ConnectParams &p)
{
    Connection db;
    db.open(p);
    return countTables(db);
}

// Gives the message of an AppError, or a null string when f returns normally, so an empty result
// is read as success. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Files of a folder, hidden ones included: no temporary file may stay behind. */
QStringList filesIn(const QString &dir)
{
    // Subfolders are not listed. The result is sorted by name, so a list compared with it has to
    // be in the same order.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Qt Test runs a slot ending in _data before the test of the same name, then runs that test once
// for each row. Each test that needs files makes its own QTemporaryDir, which is deleted with its
// contents when the test returns.
class tst_Backup : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestoreWhileTheDatabaseIsOpen();
    void cyrillicNames();
    void restoreNeverOverwrites_data();
    void restoreNeverOverwrites();
    void failedBackupKeepsThePreviousOne_data();
    void failedBackupKeepsThePreviousOne();
    void damagedBackupIsRefused();
    void nothingLeftAnywhere_data();
    void nothingLeftAnywhere();
    void leftoversOfKilledRunsGo();
    void fullDisk();
    void heldByAnotherProgram();
    void readCheck();
    void backupWhileAnotherConnectionWrites();
    void overTheServer();
    void fileNames_data();
    void fileNames();
    void serverNames_data();
    void serverNames();
};

void tst_Backup::backupAndRestoreWhileTheDatabaseIsOpen()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("workshop.fdb"));
    makeDatabase(paramsFor(db), 25);
    // The program keeps its connection while it backs up, as Basemover2 does.
    Connection open;
    open.open(paramsFor(db));

    const QString file = dir.filePath(QStringLiteral("copy.fbk"));
    const BackupOutcome outcome = backupDatabase(paramsFor(db), file);
    QCOMPARE(outcome.file, QFileInfo(file).absoluteFilePath());
    QCOMPARE(outcome.version, QStringLiteral("CM_1.1.6"));
    // Two lines for each document: 25 documents give 50 lines.
    const TableCounts expected{{QStringLiteral("DOC"), 25}, {QStringLiteral("LINE"), 50}};
    QCOMPARE(outcome.counts, expected);
    // The customers' data is no more readable than the database is.
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());
    // The exact listing shows that neither the unfinished backup nor a database used to check it
    // stays behind.
    QCOMPARE(filesIn(dir.path()),
             QStringList({QStringLiteral("copy.fbk"), QStringLiteral("workshop.fdb")}));

    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    // The version comes from the restored data, and the counts below are read from the new file,
    // not from the source.
    QCOMPARE(restoreDatabase(file, paramsFor(restored)), QStringLiteral("CM_1.1.6"));
    QCOMPARE(countsOf(paramsFor(restored)), expected);
    QCOMPARE(filesIn(dir.path()).size(), 3);

    // A second backup under the same name replaces the first one once it is good.
    open.execute(QStringLiteral("DELETE FROM LINE WHERE DOC_ID = 1"));
    // The lines of document 1 had to go first, because LINE refers to DOC and the engine refuses
    // to delete a document still in use.
    open.execute(QStringLiteral("DELETE FROM DOC WHERE ID = 1"));
    const BackupOutcome again = backupDatabase(paramsFor(db), file);
    // 24 instead of 25 shows that the file now holds the later state; the folder still having
    // three files shows that it was replaced and not added to.
    QCOMPARE(again.counts.value(0).second, 24);
    QCOMPARE(filesIn(dir.path()).size(), 3);
}

void tst_Backup::cyrillicNames()
{
    QTemporaryDir dir;
    // Names outside ASCII, with a space and the letter ё below, must survive the way through the
    // engine for the database, the backup and the restored file alike.
    const QString db = dir.filePath(QStringLiteral("Мастерская.fdb"));
    makeDatabase(paramsFor(db), 2);
    const QString file = dir.filePath(QStringLiteral("копия ёЁ.fbk"));
    QCOMPARE(backupDatabase(paramsFor(db), file).counts.value(0).second, 2);
    const QString restored = dir.filePath(QStringLiteral("Восстановленная.fdb"));
    QCOMPARE(restoreDatabase(file, paramsFor(restored)), QStringLiteral("CM_1.1.6"));
    QStringList files = filesIn(dir.path());
    // Both lists are sorted by the same method, since the order QDir gives to Cyrillic names need
    // not match that of QStringList::sort.
    files.sort();
    QStringList expected{QStringLiteral("Восстановленная.fdb"), QStringLiteral("копия ёЁ.fbk"),
                         QStringLiteral("Мастерская.fdb")};
    expected.sort();
    QCOMPARE(files, expected);
}

void tst_Backup::restoreNeverOverwrites_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("an existing database") << true;
    QTest::newRow("an existing other file") << false;
}

void tst_Backup::restoreNeverOverwrites()
{
    QFETCH(bool, database);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.fdb"));
    makeDatabase(paramsFor(db), 3);
    const QString file = dir.filePath(QStringLiteral("a.fbk"));
    backupDatabase(paramsFor(db), file);

    const QString target = dir.filePath(QStringLiteral("b.fdb"));
    if (database) {
        makeDatabase(paramsFor(target), 1);
    } else {
        // The file object ends with this block, which closes it and writes the text out before
        // contents() reads the target.
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notes");
    }
    // Taken after the target is filled and before the restore, so that a changed byte or an extra
    // file shows up below.
    const QByteArray before = contents(target);
    const QStringList filesBefore = filesIn(dir.path());
    const QString error = errorOf([&] { restoreDatabase(file, paramsFor(target)); });
    QVERIFY2(error.contains(QStringLiteral("уже существует")), qPrintable(error));
    QCOMPARE(contents(target), before);
    QCOMPARE(filesIn(dir.path()), filesBefore);
    // The database is opened only after its bytes were compared, because connecting to a Firebird
    // file and starting transactions can change its header page. One document means the target
    // still has its own data and not the three from the backup.
    if (database)
        QCOMPARE(countsOf(paramsFor(target)).value(0).second, 1);
}

void tst_Backup::failedBackupKeepsThePreviousOne_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such database")
        << QStringLiteral("missing.fdb") << QStringLiteral("не найден");
    // The copy restores but cannot say its version: not a backup anybody could work with.
    QTest::newRow("no P_VERSION") << QStringLiteral("noversion.fdb") << QStringLiteral("P_VERSION");
    // A null message is contained in every string, so this row checks just the common beginning of
    // the error and leaves the engine's own wording open.
    QTest::newRow("not a database") << QStringLiteral("text.fdb") << QString();
}

void tst_Backup::failedBackupKeepsThePreviousOne()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.fdb"));
    makeDatabase(paramsFor(good), 4);
    // The sources that must fail lie next to the good one, so the folder listing taken later
    // already includes them.
    makeDatabase(paramsFor(dir.filePath(QStringLiteral("noversion.fdb"))), 2, false);
    {
        // The inner scope closes the file, so its bytes are on disk before a backup tries to open
        // it as a database.
        QFile f(dir.filePath(QStringLiteral("text.fdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    const QString file = dir.filePath(QStringLiteral("daily.fbk"));
    // This good backup is the one at risk: the failing call below is given the same file name, and
    // must leave its bytes as they are.
    backupDatabase(paramsFor(good), file);
    const QByteArray previous = contents(file);
    const QStringList filesBefore = filesIn(dir.path());

    const QString error = errorOf([&] { backupDatabase(paramsFor(dir.filePath(source)), file); });
    QVERIFY(error.startsWith(QStringLiteral("Не удалось сделать резервную копию")));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(contents(file), previous);
    QCOMPARE(filesIn(dir.path()), filesBefore);
}

void tst_Backup::nothingLeftAnywhere_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("a backup") << QStringLiteral("a.fdb") << QStringLiteral("a.fbk") << true;
    // The target itself begins with a dot here, so it must be told apart from hidden temporary
    // files and kept.
    QTest::newRow("a hidden backup") << QStringLiteral("a.fdb") << QStringLiteral(".a.fbk") << true;
    QTest::newRow("a failed check")
        << QStringLiteral("noversion.fdb") << QStringLiteral("a.fbk") << false;
}

/** Only the backup appears, in its own folder and nowhere else, also after a failed check. */
void tst_Backup::nothingLeftAnywhere()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, succeeds);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
    const QString sub = root.filePath(QStringLiteral("sub"));
    makeDatabase(paramsFor(sub + QStringLiteral("/a.fdb")), 3);
    makeDatabase(paramsFor(sub + QStringLiteral("/noversion.fdb")), 2, false);
    // The root holds just the folder "sub", which filesIn does not list, so this is empty. A
    // temporary file put in the current folder instead of next to the target would appear here.
    const QStringList rootBefore = filesIn(root.path());
    QStringList subExpected = filesIn(sub);

    // As the command line gets it: a name relative to the current folder.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the process, not to this test. The relative names below
    // resolve against root while it is set.
    QDir::setCurrent(root.path());
    const QString error = errorOf([&] {
        backupDatabase(paramsFor(QStringLiteral("sub/") + source), QStringLiteral("sub/") + target);
    });
    // Put back before the first comparison, because a failed QCOMPARE returns at once and would
    // leave later tests in a folder that is about to be deleted.
    QDir::setCurrent(previous);
    QCOMPARE(error.isEmpty(), succeeds);
    if (succeeds) {
        subExpected << target;
        subExpected.sort();
        // The restore proves that the backup under this name is usable. Its result lands in the
        // folder being checked, so it is removed again before the listing is compared.
        const QString restored = sub + QStringLiteral("/restored.fdb");
        QCOMPARE(restoreDatabase(sub + u'/' + target, paramsFor(restored)),
                 QStringLiteral("CM_1.1.6"));
        QVERIFY(QFile::remove(restored));
    }
    QCOMPARE(filesIn(sub), subExpected);
    QCOMPARE(filesIn(root.path()), rootBefore);
}

/** Temporary files of killed runs go with the next backup or restore there; a live run's stay. */
void tst_Backup::leftoversOfKilledRunsGo()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.fdb"));
    makeDatabase(paramsFor(db), 3);
    // A process that has already ended supplies the number of a dead run. QProcess reports 0 once
    // nothing is running, and then 999999 is used.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForFinished());
    const qint64 dead = gone.processId() ? gone.processId() : 999999;
    // The parent of this test is a living process other than the test itself, so files tagged with
    // its number must count as in use.
    const qint64 alive = qint64(::getppid());
    // The tag joins a process number and a fixed suffix: process 4321 gives "4321-0123abcd", and
    // the first leftover is then ".a.fbk.4321-0123abcd.partial".
    const QString deadTag = QStringLiteral("%1-0123abcd").arg(dead);
    const QString liveTag = QStringLiteral("%1-0123abcd").arg(alive);
    const QStringList leftovers = {
        QStringLiteral(".a.fbk.%1.partial").arg(deadTag),
        QStringLiteral(".a.fbk.%1.check.fdb").arg(deadTag),
        QStringLiteral(".b.fdb.%1.restoring").arg(deadTag),
    };
    // The second name has the ending of a temporary file but no process tag, so it is somebody's
    // own file and must stay.
    const QStringList living = {QStringLiteral(".a.fbk.%1.partial").arg(liveTag),
                                QStringLiteral("notes.partial")};
    for (const QString &name : leftovers + living) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // All three leftovers must go, also the one named after b.fdb: the cleaning covers the folder,
    // not just names made from this backup's target.
    backupDatabase(paramsFor(db), dir.filePath(QStringLiteral("a.fbk")));
    QStringList expected = living + QStringList{QStringLiteral("a.fbk"), QStringLiteral("a.fdb")};
    expected.sort();
    QCOMPARE(filesIn(dir.path()), expected);

    // A restore clears its folder the same way.
    QFile(dir.filePath(leftovers.last())).open(QIODevice::WriteOnly);
    // The empty ".restoring" file just created must go, while the files in "living" stay through
    // this second cleaning too.
    restoreDatabase(dir.filePath(QStringLiteral("a.fbk")),
                    paramsFor(dir.filePath(QStringLiteral("b.fdb"))));
    expected << QStringLiteral("b.fdb");
    expected.sort();
    QCOMPARE(filesIn(dir.path()), expected);
}

/**
 * A backup onto a full disk (a small tmpfs) keeps the earlier one whole and says why in
 * Russian. Mounting needs root: skipped otherwise.
 */
void tst_Backup::fullDisk()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.fdb"));
    makeDatabase(paramsFor(db), 300);
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    // A result other than 0 covers both a refused mount and a mount program that could not be
    // started.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=2m"), QStringLiteral("tmpfs"), disk}) != 0)
        QSKIP("mounting a tmpfs needs root");
    // Declared after dir, so it is destroyed before it: the disk is unmounted first and the
    // temporary folder can then be deleted. It also runs when a check below fails.
    auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
    const QString file = disk + QStringLiteral("/daily.fbk");
    // The first backup has to fit in the 2 MB disk, since it is the earlier copy the failed one
    // must not harm.
    backupDatabase(paramsFor(db), file);
    const QByteArray previous = contents(file);
    {
        // Fill what is left.
        QFile filler(disk + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // QFile buffers what it is given, so write() alone could report success on a full disk.
        // The flush after each 4096 bytes brings the failure out and ends the loop.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QString error = errorOf([&] { backupDatabase(paramsFor(db), file); });
    QVERIFY2(error.contains(QStringLiteral("На диске нет места")), qPrintable(error));
    QCOMPARE(contents(file), previous);
    // The failed attempt must also remove its partial file, or the disk would stay full because of
    // it.
    QCOMPARE(filesIn(disk), (QStringList{QStringLiteral("daily.fbk"), QStringLiteral("filler")}));
}

/** The lighter check: the engine's own count of every table's rows, a file that restores,
 *  with no wider access than the owner's group. */
void tst_Backup::readCheck()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.fdb"));
    makeDatabase(paramsFor(db), 40);
    const QString file = dir.filePath(QStringLiteral("a.fbk"));
    // Collects the progress in thousandths, to check below that it does not go backwards and ends
    // at 1000.
    QList<int> steps;
    const BackupOutcome outcome = backupDatabase(
        paramsFor(db), file, [&](int permille, const QString &) { steps << permille; }, 0,
        BackupCheck::Read);
    const TableCounts expected{{QStringLiteral("DOC"), 40}, {QStringLiteral("LINE"), 80}};
    QCOMPARE(outcome.counts, expected);
    QCOMPARE(outcome.version, QStringLiteral("CM_1.1.6"));
    // With no progress reported the index is -1, for which value() gives 0, so the comparison
    // fails without reading outside the list.
    QCOMPARE(steps.value(steps.size() - 1), 1000);
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther),
             QFileDevice::Permissions());
    // Checked before the restore below adds r.fdb to the folder.
    QCOMPARE(filesIn(dir.path()), (QStringList{QStringLiteral("a.fbk"), QStringLiteral("a.fdb")}));
    const QString restored = dir.filePath(QStringLiteral("r.fdb"));
    QCOMPARE(restoreDatabase(file, paramsFor(restored)), QStringLiteral("CM_1.1.6"));
    QCOMPARE(countsOf(paramsFor(restored)), expected);
}

/** A database file another process has open says so in Russian; the engine's text follows. */
void tst_Backup::heldByAnotherProgram()
{
    if (!QFileInfo(QStringLiteral("/usr/bin/isql-fb")).isExecutable())
        QSKIP("isql-fb is not installed.");
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.fdb"));
    makeDatabase(paramsFor(db), 2);
    QProcess other;
    other.start(QStringLiteral("/usr/bin/isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), db});
    QVERIFY(other.waitForStarted());
    other.write("SELECT COUNT(*) FROM DOC;\n");
    // The answer to the query shows that isql-fb has the database open. Without this wait the
    // backup could start first and succeed.
    QVERIFY(other.waitForReadyRead(10000));
    const QString error =
        errorOf([&] { backupDatabase(paramsFor(db), dir.filePath(QStringLiteral("a.fbk"))); });
    // The end of its input makes isql-fb quit. This is done before the error is checked, so a
    // failed check does not leave the program holding the file.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QVERIFY2(error.contains(QStringLiteral("База данных открыта другой программой")),
             qPrintable(error));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.fdb")});
}

void tst_Backup::damagedBackupIsRefused()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.fdb"));
    makeDatabase(paramsFor(db), 200);
    const QString file = dir.filePath(QStringLiteral("a.fbk"));
    backupDatabase(paramsFor(db), file);

    // Neither a backup cut short nor a database file restores into anything.
    const QString cut = dir.filePath(QStringLiteral("cut.fbk"));
    {
        QFile f(cut);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first half of a good backup: its beginning is valid, so the damage shows only when
        // the data runs out.
        f.write(contents(file).left(int(QFileInfo(file).size() / 2)));
    }
    for (const QString &bad : {cut, db}) {
        // Taken anew for each bad file, so a target left by the first attempt cannot pass
        // unnoticed into the second.
        const QStringList filesBefore = filesIn(dir.path());
        const QString target = dir.filePath(QStringLiteral("restored.fdb"));
        const QString error = errorOf([&] { restoreDatabase(bad, paramsFor(target)); });
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось восстановить")), qPrintable(error));
        QCOMPARE(filesIn(dir.path()), filesBefore);
    }

    // A backup never goes over a database, the source itself least of all.
    const QByteArray before = contents(db);
    // With source and target the same file the wording is left open; for another database the
    // message must say that the target is one.
    QVERIFY(!errorOf([&] { backupDatabase(paramsFor(db), db); }).isEmpty());
    const QString other = dir.filePath(QStringLiteral("other.fdb"));
    makeDatabase(paramsFor(other), 1);
    QVERIFY(errorOf([&] {
                backupDatabase(paramsFor(db), other);
            }).contains(QStringLiteral("это база данных")));
    QCOMPARE(contents(db), before);
    QCOMPARE(countsOf(paramsFor(other)).value(0).second, 1);
}

void tst_Backup::backupWhileAnotherConnectionWrites()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("busy.fdb"));
    makeDatabase(paramsFor(db), 500);

    // A document and its two lines go in one transaction: a consistent copy has exactly
    // twice as many lines as documents, whatever moment it shows.
    std::atomic<bool> stop{false};
    // Counts committed transactions, so a value read here stands for documents that other
    // connections can already see.
    std::atomic<int> written{0};
    // A plain string shared between threads: the writer sets it, and it is read only after wait()
    // has returned.
    QString writerError;
    QThread *writer = QThread::create([&] {
        try {
            Connection w;
            w.open(paramsFor(db));
            for (int id = 1000; !stop; ++id) {
                Transaction tx(w);
                w.execute(tx, QStringLiteral("INSERT INTO DOC VALUES (:ID, 'x')"),
                          {{QStringLiteral("ID"), id}});
                w.execute(tx, QStringLiteral("INSERT INTO LINE VALUES (:ID, :DOC, 1)"),
                          {{QStringLiteral("ID"), id * 2}, {QStringLiteral("DOC"), id}});
                w.execute(tx, QStringLiteral("INSERT INTO LINE VALUES (:ID, :DOC, 2)"),
                          {{QStringLiteral("ID"), id * 2 + 1}, {QStringLiteral("DOC"), id}});
                tx.commit();
                ++written;
            }
        } catch (const AppError &e) {
            writerError = e.message();
        }
    });
    writer->start();
    // Waits until the writer is well under way. A writer that failed also ends the loop, and its
    // error is reported further down.
    while (written < 20 && writer->isRunning())
        QThread::msleep(5);
    const int before = written;
    BackupOutcome outcome;
    const QString error = errorOf(
        [&] { outcome = backupDatabase(paramsFor(db), dir.filePath(QStringLiteral("busy.fbk"))); });
    const int after = written;
    stop = true;
    // The thread uses local variables by reference, so it must end before a failed check can
    // return from this function. That is why the checks come after this point.
    writer->wait();
    delete writer;
    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(after > before, "the writer was not writing during the backup");

    const qint64 docs = outcome.counts.value(0).second;
    const qint64 lines = outcome.counts.value(1).second;
    QCOMPARE(lines, docs * 2);
    // Documents committed before the backup began must be in it. With 20 written by then, the copy
    // has at least 520; those added during the backup may or may not appear.
    QVERIFY(docs >= 500 + before);
}

void tst_Backup::overTheServer()
{
    if (!FirebirdServer::available())
        QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
    const QString password = QStringLiteral("Srv-backup-5");
    FirebirdServer server;
    QVERIFY2(server.start(password), qPrintable(server.why()));

    // filePath() gives a place in the server's own folder, and address() turns it into a name that
    // connects through the server.
    const QString remote = server.address(server.filePath(QStringLiteral("shop.fdb")));
    makeDatabase(paramsFor(remote, password), 30);

    // The backup comes to this machine's file even though the database is the server's.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.fbk"));
    const BackupOutcome outcome = backupDatabase(paramsFor(remote, password), file);
    const TableCounts expected{{QStringLiteral("DOC"), 30}, {QStringLiteral("LINE"), 60}};
    QCOMPARE(outcome.counts, expected);

    // Restored on the server, and on this machine.
    const QString restored = server.address(server.filePath(QStringLiteral("restored.fdb")));
    QCOMPARE(restoreDatabase(file, paramsFor(restored, password)), QStringLiteral("CM_1.1.6"));
    QCOMPARE(countsOf(paramsFor(restored, password)), expected);
    // The same backup file must restore in both places, here without a password since no server is
    // involved.
    const QString local = dir.filePath(QStringLiteral("local.fdb"));
    QCOMPARE(restoreDatabase(file, paramsFor(local)), QStringLiteral("CM_1.1.6"));
    QCOMPARE(countsOf(paramsFor(local)), expected);

    // The server refuses to restore over its existing database, which stays as it was.
    const QString error = errorOf([&] { restoreDatabase(file, paramsFor(remote, password)); });
    QVERIFY2(error.startsWith(QStringLiteral("Не удалось восстановить")), qPrintable(error));
    QCOMPARE(countsOf(paramsFor(remote, password)), expected);

    // A wrong password is refused and no backup appears.
    const QString wrong = dir.filePath(QStringLiteral("wrong.fbk"));
    QVERIFY(
        !errorOf([&] { backupDatabase(paramsFor(remote, QStringLiteral("x")), wrong); }).isEmpty());
    QVERIFY(!QFileInfo::exists(wrong));
}

// The folder, the host and the ending are dropped from the database name. In the odd version the
// angle brackets and spaces each become an underscore, which together with the separators gives
// the double ones. Month, day and time are padded to two digits, so 9:07:02 becomes 09-07-02.
void tst_Backup::fileNames_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("local") << QStringLiteral("/data/Workshop.fdb") << QStringLiteral("CM_1.0.0")
                           << QStringLiteral("Workshop_CM_1.0.0_2026-03-05_09-07-02.fbk");
    QTest::newRow("server") << QStringLiteral("srv/3050:/var/db/base.fdb")
                            << QStringLiteral("CM_1.1.6")
                            << QStringLiteral("base_CM_1.1.6_2026-03-05_09-07-02.fbk");
    QTest::newRow("odd version") << QStringLiteral("/d/a.fdb")
                                 << QStringLiteral("<версия не определена>")
                                 << QStringLiteral(
                                        "a__версия_не_определена__2026-03-05_09-07-02.fbk");
}

void tst_Backup::fileNames()
{
    QFETCH(QString, database);
    QFETCH(QString, version);
    QFETCH(QString, name);
    QCOMPARE(backupFileName(database, version, QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2))), name);
}

// A colon alone does not make a server name. It does not count inside a path, or after a single
// letter that reads as a drive. In "s:d:/data/a.fdb" a drive follows the first colon, so "s" is a
// host, and a slash with a port number may stand before the colon.
void tst_Backup::serverNames_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("server");
    QTest::newRow("absolute path") << QStringLiteral("/data/a.fdb") << false;
    QTest::newRow("relative path") << QStringLiteral("data/a.fdb") << false;
    QTest::newRow("colon in a path") << QStringLiteral("/data/a:b.fdb") << false;
    QTest::newRow("relative with colon") << QStringLiteral("data/sub/a:b.fdb") << false;
    QTest::newRow("Windows drive") << QStringLiteral("C:\\Мастерская\\база.fdb") << false;
    QTest::newRow("Windows drive, slashes") << QStringLiteral("d:/data/a.fdb") << false;
    QTest::newRow("host") << QStringLiteral("server:/data/a.fdb") << true;
    QTest::newRow("host of one letter") << QStringLiteral("s:d:/data/a.fdb") << true;
    QTest::newRow("host and port") << QStringLiteral("127.0.0.1/3052:/data/a.fdb") << true;
}

void tst_Backup::serverNames()
{
    QFETCH(QString, database);
    QFETCH(bool, server);
    QCOMPARE(isServerDatabase(database), server);
}

QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"
