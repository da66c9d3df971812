/*
 * Checks that completing a database which lacks the audit log brings it to the same structure as a
 * fresh one. Two databases come from the same schema; the audit objects are dropped from one, the
 * completion step is run on it, and its metadata is compared with the other's. One change is then
 * recorded and the completion repeated, to show that a second run leaves both structure and
 * records alone.
 */
#include "Conversion.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "basemover2/ConvertFixture.h"
#include "db/SchemaCompleteness.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace basemover;

using corv::db::Connection;

class TestAuditCompletion : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Set before any step runs, so the conversion's log goes to the temporary folder. The folder
    // is a member and lasts as long as the test object.
    void initTestCase() { SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), 1); }

    /**
     * A workshop's database completed before the audit log existed gets all of it, the same
     * as a fresh one; running the completion again changes nothing and keeps the records.
     */
    void completionAddsTheAuditLog()
    {
        const QString path = dir.filePath(QStringLiteral("noaudit.fdb"));
        const QString freshPath = dir.filePath(QStringLiteral("fresh.fdb"));
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        fixture::create(freshPath, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(path));
        // The triggers go first: Firebird refuses to drop an object that another still depends on,
        // and the triggers use the procedure, table and exception dropped next.
        for (const char *t : {"AUDIT_LOG_RO", "DOCU_AUDIT", "PMOVES_AUDIT", "UMOVES_AUDIT",
                              "DOCS_AUDIT", "MOVES_AUDIT", "RPERIOD_AUDIT", "PRIEMSCHIK_AUDIT",
                              "PAYMENT_AUDIT", "DOCU_STATUS_AUDIT"})
            db.execute(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        for (const char *sql :
             {"DROP PROCEDURE P_AUDIT", "DROP FUNCTION AUDIT_COL", "DROP TABLE AUDIT_LOG",
              "DROP SEQUENCE GEN_AUDIT_LOG_ID", "DROP EXCEPTION E_AUDIT_READONLY"})
            db.execute(QString::fromLatin1(sql));
        const QStringList missing = corv::db::schema::missingObjects(db, true);
        QVERIFY(missing.contains(QStringLiteral("столбец AUDIT_LOG.CHANGES")));
        QVERIFY(missing.contains(QStringLiteral("триггер DOCU_AUDIT")));
        QVERIFY(missing.contains(QStringLiteral("триггер PAYMENT_AUDIT")));
        QVERIFY(missing.contains(QStringLiteral("триггер DOCU_STATUS_AUDIT")));
        // The version already reads 1.1.6, so the version number alone would not show that
        // anything is missing. The need is found from the objects themselves.
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));

        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        Connection fresh;
        fresh.open(fixture::local(freshPath));
        QCOMPARE(fixture::metadata(db), fixture::metadata(fresh));

        // The triggers work: a change by this (unnamed) client is recorded.
        db.execute(QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                                  "VALUES (1, '2024-01-01', '2024-01-31', '*')"));
        // 'F' marks a client that did not name itself as the program, as this connection did not.
        // The INSERT above is the one such record.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM AUDIT_LOG WHERE PROGRAM = 'F'");
        QCOMPARE(db.select(count).rows.first().first().toInt(), 1);
        // The count stays at 1: the table was neither emptied nor made anew, and the completion
        // added no such record of its own.
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QCOMPARE(db.select(count).rows.first().first().toInt(), 1);
        QCOMPARE(fixture::metadata(db), fixture::metadata(fresh));
    }
};

QTEST_GUILESS_MAIN(TestAuditCompletion)
#include "tst_auditcompletion.moc"
