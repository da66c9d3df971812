/*
 * Keeps a list of newly created orders in a text file, so that a later start can delete those a
 * dead process left empty. remember() adds a line, forget() removes it when the editor closes, and
 * removeLeftEmpty() goes through the rest. Each call reads the file anew, and nothing but its path
 * is held in memory. An empty path turns the notes off.
 */
#include "LeftOrders.h"

#include "core/AppError.h"
#include "core/SaveFile.h"
#include "db/Connection.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Note
{
    qint64 pid = 0;
    int id = 0;
    QString database;
};

// One note a line: "pid<TAB>id<TAB>database".
QList<Note> readNotes(const QString &path)
{
    QList<Note> notes;
    if (path.isEmpty())
        return notes;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return notes;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // For example, "4312<TAB>57<TAB>shop" is order 57 of process 4312. The piece after the
        // final line break has one part and is skipped; numbers that do not parse become 0 and
        // fail the check below.
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3)
            continue;
        Note n{parts[0].toLongLong(), parts[1].toInt(), QString::fromUtf8(parts[2])};
        if (n.pid > 0 && n.id > 0)
            notes << n;
    }
    return notes;
}

/** False when the notes could not be written whole; the old file then stays. */
bool writeNotes(const QString &path, const QList<Note> &notes)
{
    if (path.isEmpty())
        return false;
    // With no notes left the file is removed instead of being written empty.
    if (notes.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    QByteArray text;
    for (const Note &n : notes)
        text += QByteArray::number(n.pid) + '\t' + QByteArray::number(n.id) + '\t' +
                n.database.toUtf8() + '\n';
    try {
        corv::writeFileSafely(path, text, QStringLiteral("список новых квитанций"));
        return true;
    } catch (const corv::AppError &) {
        return false;
    }
}

// A process number the system has since given to another program counts as running, so that note
// waits for a later start.
bool running(qint64 pid)
{
    return pid == QCoreApplication::applicationPid() || corv::platform::processExists(pid);
}

} // namespace

LeftOrders::LeftOrders(const QString &iniPath)
{
    // Without a settings file there is nowhere to keep notes: nothing is noted then.
    if (iniPath.isEmpty())
        return;
    const QFileInfo ini(iniPath);
    // completeBaseName drops just the last suffix: "shop.v2.ini" gives "shop.v2.neworders".
    m_path = ini.dir().filePath(ini.completeBaseName() + QStringLiteral(".neworders"));
}

void LeftOrders::remember(const QString &database, int docuId)
{
    QList<Note> notes = readNotes(m_path);
    notes << Note{QCoreApplication::applicationPid(), docuId, database};
    // Without the note the order is only not cleaned up after a crash: nothing to report.
    writeNotes(m_path, notes);
}

void LeftOrders::forget(const QString &database, int docuId)
{
    QList<Note> notes = readNotes(m_path);
    const qsizetype before = notes.size();
    // Only this process's own note goes.
    notes.removeIf([&](const Note &n) {
        return n.id == docuId && n.database == database &&
               n.pid == QCoreApplication::applicationPid();
    });
    if (notes.size() != before)
        writeNotes(m_path, notes);
}

int LeftOrders::removeLeftEmpty(corv::db::Connection &db, const QString &database)
{
    QList<Note> notes = readNotes(m_path);
    QList<Note> keep;
    int removed = 0;
    bool failed = false;
    for (const Note &n : notes) {
        // Notes of other databases cannot be judged through this connection, and a running process
        // may still have its order open.
        if (n.database != database || running(n.pid)) {
            keep << n;
            continue;
        }
        try {
            // An order that is already gone or has been filled in deletes no row; its note is
            // dropped all the same.
            removed += db.execute(
                QStringLiteral("DELETE FROM DOCU D WHERE D.ID = :ID AND D.TOTAL = 0 "
                               "AND D.RECEIVED = 0 "
                               "AND NOT EXISTS (SELECT 1 FROM PMOVES P WHERE P.DOC_ID = D.ID) "
                               "AND NOT EXISTS (SELECT 1 FROM UMOVES U WHERE U.DOC_ID = D.ID) "
                               "AND NOT EXISTS (SELECT 1 FROM DOCS S WHERE S.DOCU_ID = D.ID)"),
                {{QStringLiteral("ID"), n.id}});
        } catch (const corv::db::DatabaseError &) {
            // A closed period or another workstation's lock: tried again next time.
            keep << n;
            failed = true;
        }
    }
    if (keep.size() != notes.size() || failed)
        writeNotes(m_path, keep);
    return removed;
}
