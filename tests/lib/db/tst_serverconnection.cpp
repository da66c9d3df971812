#include "basemover2/FirebirdServer.h"
#include "db/ConnectFailure.h"
#include "db/Connection.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace corv::db;

namespace {

ConnectParams paramsFor(const QString &database, const QString &password)
{
    ConnectParams p;
    p.database = database;
    p.password = password;
    return p;
}

template <typename F> DatabaseError errorOf(F &&f)
{
    try {
        f();
    } catch (const DatabaseError &e) {
        return e;
    }
    return DatabaseError(DatabaseError::Kind::Client, QStringLiteral("<no error was thrown>"));
}

} // namespace

/** Two workstations on one database of a real server on the loopback interface. */
class TestServerConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!FirebirdServer::available())
            QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
    }

    void workstationsAndAStoppedServer()
    {
        const QString password = QStringLiteral("Srv-two-7");
        FirebirdServer server;
        QVERIFY2(server.start(password), qPrintable(server.why()));
        const QString file = server.filePath(QStringLiteral("мастерская.fdb"));
        const QString remote = server.address(file);
        Connection::createDatabase(paramsFor(remote, password));

        // A wrong password is named as such, in Russian, with the server's words kept.
        Connection stranger;
        const DatabaseError refused =
            errorOf([&] { stranger.open(paramsFor(remote, QStringLiteral("wrong"))); });
        QCOMPARE(classifyConnectFailure(refused), ConnectFailure::WrongPassword);
        QVERIFY(connectFailureHeadline(refused, remote)
                    .startsWith(QStringLiteral("Сервер базы данных не принял")));
        QVERIFY(!refused.message().contains(password));

        // Two workstations: what one commits the other reads.
        Connection first, second;
        first.open(paramsFor(remote, password));
        second.open(paramsFor(remote, password));
        first.execute(QStringLiteral("CREATE TABLE DOC (ID INTEGER NOT NULL PRIMARY KEY, "
                                     "NOTE VARCHAR(40))"));
        first.execute(QStringLiteral("INSERT INTO DOC VALUES (1, 'Сапоги')"));
        QCOMPARE(second.select(QStringLiteral("SELECT NOTE FROM DOC")).rows.value(0).value(0),
                 QVariant(QStringLiteral("Сапоги")));

        // The server stops in the middle of a save: the next step fails at once, named as a
        // lost connection, and nothing hangs.
        Transaction saving(second);
        second.execute(saving, QStringLiteral("INSERT INTO DOC VALUES (2, 'Туфли')"));
        second.execute(saving, QStringLiteral("UPDATE DOC SET NOTE = 'Ботинки' WHERE ID = 1"));
        server.stop();
        QElapsedTimer clock;
        clock.start();
        const DatabaseError lost = errorOf([&] {
            second.execute(saving, QStringLiteral("INSERT INTO DOC VALUES (3, 'Босоножки')"));
            saving.commit();
        });
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(classifyConnectFailure(lost) == ConnectFailure::ConnectionLost,
                 qPrintable(lost.message()));
        QVERIFY(connectFailureHeadline(lost, remote)
                    .startsWith(QStringLiteral("Соединение с базой данных")));
        saving.rollback();
        first.close();
        second.close();

        // The file holds what was committed and nothing of the interrupted save.
        Connection local;
        local.open(paramsFor(file, QString()));
        const ResultSet rows = local.select(QStringLiteral("SELECT ID, NOTE FROM DOC ORDER BY ID"));
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("NOTE")).toString(), QStringLiteral("Сапоги"));
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
