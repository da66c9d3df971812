/*
 * Checks that checkDatabaseFile() reports a vanished or write-protected database file as a
 * DatabaseError while the connection stays open. The main test takes one temporary database
 * through a sequence of states, and its steps depend on their order: each fault is undone before
 * the next is tried. The second test classifies a hand-made error and needs no database.
 */
#include "db/ConnectFailure.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace corv::db;

/** A local database file that went away or cannot be written is named before any store. */
class TestDatabaseFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static ConnectParams local(const QString &path)
    {
        ConnectParams p;
        p.database = path;
        return p;
    }

    // Turns the throw into a value, so a test can compare several outcomes in a row; nullopt means
    // the check passed.
    static std::optional<DatabaseError> errorOf(const Connection &c)
    {
        try {
            checkDatabaseFile(c);
        } catch (const DatabaseError &e) {
            return e;
        }
        return std::nullopt;
    }

private slots:
    void goneOrReadOnly()
    {
        const QString path = m_dir.filePath(QStringLiteral("shop.fdb"));
        Connection::createDatabase(local(path));
        Connection c;
        c.open(local(path));
        QVERIFY(!errorOf(c));

        // Renamed (or deleted) while open: the engine would still take changes into it.
        const QString moved = m_dir.filePath(QStringLiteral("moved.fdb"));
        QVERIFY(QFile::rename(path, moved));
        std::optional<DatabaseError> e = errorOf(c);
        QVERIFY(e);
        QCOMPARE(classifyConnectFailure(*e), ConnectFailure::FileNotFound);
        QVERIFY(e->message().contains(QStringLiteral("Изменения не сохранены")));
        QVERIFY(connectFailureHeadline(*e, path).startsWith(QStringLiteral("Файл базы данных")));
        // The same open connection must pass again once the name is back: an earlier failure must
        // not stick.
        QVERIFY(QFile::rename(moved, path));
        QVERIFY(!errorOf(c));

        // Root is not held back by permission bits, so the expected error would not come.
        if (geteuid() != 0) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
            e = errorOf(c);
            QVERIFY(e);
            QCOMPARE(classifyConnectFailure(*e), ConnectFailure::NoPermission);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        }
        c.close();
        // Nothing to check for a closed connection or a server's database.
        QVERIFY(!errorOf(c));
    }

    void engineTextOfAReadOnlyFile()
    {
        // The message "x" says nothing about permissions, so NoPermission has to come from the
        // engine's text in the list.
        DatabaseError e(DatabaseError::Kind::Connect, QStringLiteral("x"),
                        {QStringLiteral("no permission for read-write access to database /a.fdb")});
        QCOMPARE(classifyConnectFailure(e), ConnectFailure::NoPermission);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFile)

#include "tst_databasefile.moc"
