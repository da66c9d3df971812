#include "Conversion.h"
#include "ConvertFixture.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "core/CodePage.h"
#include "db/SchemaCompleteness.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corv::db;

namespace {

QString version(Connection &db)
{
    return db.executeProcedure(QStringLiteral("P_VERSION")).rows.first().first().toString();
}

int scalar(Connection &db, const QString &sql)
{
    return db.select(sql).rows.first().first().toInt();
}

/** The command numbers of the log's head lines, in order. */
QList<int> loggedCommands(const QString &logPath)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<int> out;
    const QString marker = QStringLiteral(" - Команда ");
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = corv::fromCp1251(raw).trimmed();
        const qsizetype at = line.indexOf(marker);
        if (!line.startsWith(u'\t') && at > 0)
            out << line.mid(at + marker.size()).toInt();
    }
    return out;
}

QList<int> range(int from, int to)
{
    QList<int> r;
    for (int k = from; k <= to; ++k)
        r << k;
    return r;
}

const tVerInfo &step(int i)
{
    return Chain()[i];
}

/** The stored bodies of the stock procedures and the period locks, blanks squeezed: the
    figures of two databases agree when these do. */
QStringList stockBodies(Connection &db)
{
    const ResultSet rs = db.select(QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
        "WHERE RDB$PROCEDURE_NAME IN ('P_NALICHD1', 'P_NALICHD', 'P_NALICHALL', "
        "'P_PERIOD_CLOSE', 'P_PERIOD_LOCK') "
        "UNION ALL SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
        "WHERE RDB$TRIGGER_NAME IN ('DOCS_LOCK', 'MOVES_LOCK', 'DOCU_LOCK', 'PMOVES_LOCK', "
        "'UMOVES_LOCK', 'RPERIOD_LOCK') ORDER BY 1"));
    QStringList out;
    for (const QVariantList &row : rs.rows)
        out << row.at(0).toString() + QStringLiteral(": ") + row.at(1).toString().simplified();
    return out;
}

} // namespace

class tst_Conversion : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString log;

private slots:
    void init()
    {
        log = dir.filePath(QStringLiteral("Basemover.log"));
        QFile::remove(log);
        SetLogFile(log, 1);
    }

    /** Databases of several versions, each with rows in every table a step alters. */
    void fullConversionEqualsCurrentSchema_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("firstStep");
        QTest::newRow("CM_1.0.0") << QStringLiteral("CM_1.0.0") << 0;
        QTest::newRow("CM_1.1.0 of an earlier converter") << QStringLiteral("CM_1.1.0") << 2;
        QTest::newRow("CM_1.1.3 of an earlier converter") << QStringLiteral("CM_1.1.3") << 5;
    }

    void fullConversionEqualsCurrentSchema()
    {
        QFETCH(QString, start);
        QFETCH(int, firstStep);
        const QString oldPath = dir.filePath(QStringLiteral("old.fdb"));
        const QString newPath = dir.filePath(QStringLiteral("new.fdb"));
        QFile::remove(oldPath);
        QFile::remove(newPath);
        fixture::createOld(oldPath, start);
        fixture::create(newPath, QStringLiteral("cm_1.1.6.sql"));

        Connection db;
        db.open(fixture::local(oldPath));
        int progressLast = -1;
        conversion::Hooks hooks;
        hooks.progress = [&](int done, int) { progressLast = done; };
        QString failure;
        hooks.failed = [&](const tVerInfo &s, int k, const QString &, const QString &error) {
            failure = QStringLiteral("%1, command %2: %3").arg(s.StepCaption).arg(k).arg(error);
            return conversion::ErrorChoice::Abort;
        };
        int expectedLog = 0;
        for (int i = firstStep; i < 8; ++i) {
            QCOMPARE(version(db), step(i).VerFrom);
            const conversion::Outcome out = conversion::RunStepAndComplete(db, step(i), hooks);
            QVERIFY2(out.completed, qPrintable(failure));
            QCOMPARE(out.errors, 0);
            expectedLog += CommandCount(*step(i).Script);
        }
        // The run that reached the last version went on with the completion.
        const int completion = CommandCount(*CompletionStep().Script);
        QCOMPARE(progressLast, completion);
        expectedLog += completion;
        QCOMPARE(version(db), QStringLiteral("CM_1.1.6"));
        QCOMPARE(loggedCommands(log).size(), expectedLog);
        QVERIFY(!conversion::NeedsCompletion(db, version(db)));

        Connection fresh;
        fresh.open(fixture::local(newPath));
        const QStringList want = fixture::metadata(fresh);
        const QStringList got = fixture::metadata(db);
        QVERIFY(want.size() > 300);
        if (got != want) {
            for (const QString &l : got)
                if (!want.contains(l))
                    qWarning("only converted: %s", qPrintable(l));
            for (const QString &l : want)
                if (!got.contains(l))
                    qWarning("only current: %s", qPrintable(l));
        }
        QCOMPARE(got, want);
        QCOMPARE(stockBodies(db).size(), 11);
        QCOMPARE(stockBodies(db), stockBodies(fresh));

        // The data went along: periods, counters, roles, rights, passwords, parameters.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID = 1")), 3);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 1")), 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT DOCS_CNT FROM RPERIOD WHERE ID = 1")), 3);
        QCOMPARE(scalar(db, QStringLiteral("SELECT DOCU_CNT FROM RPERIOD WHERE ID = 1")), 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRIEMSCHIK WHERE ZAK_VIEW = 'T' "
                                           "AND DOSTUP_BOOK = 'T' AND DOSTUP_BOOKUSER = 'T'")),
                 2);
        QCOMPARE(
            db.select(QStringLiteral("SELECT NAME FROM ROLETAB ORDER BY ID")).rows,
            (QList<QVariantList>{{QStringLiteral("Приемщик")}, {QStringLiteral("Администратор")}}));
        if (start == QLatin1String("CM_1.0.0")) {
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRIEMSCHIK WHERE ROLE_ID = 2 "
                                               "AND ZAK_DELETE = 'T' AND SKL_EDIT = 'T'")),
                     2);
            QCOMPARE(scalar(db, QStringLiteral("SELECT DVDELTA FROM UCHINFO")), 5);
        } else {
            // The receiver keeps a receiver's rights, and a password of the old width stays.
            QCOMPARE(db.select(QStringLiteral("SELECT ROLE_ID, ZAK_EDIT, SKL_DELETE, PASSWD "
                                              "FROM PRIEMSCHIK WHERE ID = 2"))
                         .rows.first(),
                     (QVariantList{1, QStringLiteral("F"), QStringLiteral("F"),
                                   QStringLiteral("секрет")}));
            // A long protected password fits now.
            db.execute(QStringLiteral("UPDATE PRIEMSCHIK SET PASSWD = :P WHERE ID = 1"),
                       {{QStringLiteral("P"), QString(100, u'x')}});
        }
        if (start == QLatin1String("CM_1.1.3")) {
            QCOMPARE(scalar(db, QStringLiteral("SELECT DVDELTA FROM UCHINFO")), 3);
            QCOMPARE(db.select(QStringLiteral("SELECT DTR FROM ZAKAZCH WHERE ID = 1"))
                         .rows.first()
                         .first()
                         .toDate(),
                     QDate(1970, 5, 17));
        }
        // What was received before payments were recorded is the order's first payment, on
        // the day of acceptance; the orders start "Принят"; a second completion adds nothing.
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QCOMPARE(
            db.select(QStringLiteral(
                          "SELECT DOCU_ID, CAST(MOMENT AS DATE), CAST(SUMMA AS VARCHAR(20)), KIND, "
                          "PRIEMSCHIK_ID, RPERIOD_ID FROM PAYMENT"))
                .rows,
            (QList<QVariantList>{{1, QDate(2014, 2, 3), QStringLiteral("100.00"),
                                  QStringLiteral("Наличные"), 1, 1}}));
        QCOMPARE(db.select(QStringLiteral("SELECT STATUS, CAST(RECEIVED AS VARCHAR(20)), "
                                          "CAST(DEBT AS VARCHAR(20)) FROM DOCU ORDER BY ID"))
                     .rows,
                 (QList<QVariantList>{{0, QStringLiteral("100.00"), QStringLiteral("0.00")},
                                      {0, QStringLiteral("0.00"), QStringLiteral("50.00")}}));
        // The period procedures that the converted database gained work on its data.
        db.execute(QStringLiteral("UPDATE RPERIOD SET DATE_2 = '2014-02-28' WHERE ID = 1"));
        db.execute(QStringLiteral("EXECUTE PROCEDURE P_PERIOD_CLOSE(1, NULL)"));
        QCOMPARE(scalar(db, QStringLiteral(
                                "SELECT CAST(KOLVO AS INTEGER) FROM OSTATOK WHERE RPERIOD_ID = 2")),
                 8);
        // A new repair order is counted by the trigger the completion brought.
        db.execute(QStringLiteral(
            "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
            "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
            "VALUES (3, 1, 2, 'A', 3, '2014-03-01', 1, 1, 0, 0, 0, 0, 0, 0, 0)"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT DOCU_CNT FROM RPERIOD WHERE ID = 2")), 1);
    }

    /** A database an earlier converter completed keeps the old stock rule in its procedures
     *  and has no period locks: the completion brings both to what a fresh database has. */
    void completionReplacesTheStockRule()
    {
        const QString path = dir.filePath(QStringLiteral("oldrule.fdb"));
        const QString freshPath = dir.filePath(QStringLiteral("freshrule.fdb"));
        QFile::remove(path);
        QFile::remove(freshPath);
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        fixture::create(freshPath, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(path));
        for (const char *t : {"DOCS_LOCK", "MOVES_LOCK", "DOCU_LOCK", "PMOVES_LOCK", "UMOVES_LOCK",
                              "RPERIOD_LOCK", "PAYMENT_LOCK"})
            db.execute(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        db.execute(QStringLiteral("DROP PROCEDURE P_PERIOD_LOCK"));
        db.execute(QStringLiteral("ALTER PROCEDURE P_NALICHD1 (DATENAL DATE) RETURNS (TOVAR_ID "
                                  "INTEGER, KOLVO DECIMAL(18,3), SUMMA DECIMAL(18,2)) AS "
                                  "BEGIN EXIT; END"));
        db.execute(QStringLiteral("ALTER PROCEDURE P_PERIOD_CLOSE (RP_ID INTEGER, DATE_2 DATE) "
                                  "AS BEGIN UPDATE RPERIOD SET ACT = '#' WHERE ID = :RP_ID; END"));
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(corv::db::schema::missingObjects(db, true).contains(
            QStringLiteral("триггер DOCS_LOCK")));

        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        Connection fresh;
        fresh.open(fixture::local(freshPath));
        QCOMPARE(stockBodies(db), stockBodies(fresh));
        QCOMPARE(fixture::metadata(db), fixture::metadata(fresh));
    }

    /** A database at the last version that lacks some objects gets exactly those; a complete
     *  one is left alone. */
    void completionAddsOnlyWhatIsMissing()
    {
        const QString path = dir.filePath(QStringLiteral("partial.fdb"));
        QFile::remove(path);
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(path));
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        db.execute(QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                                  "VALUES (1, '2024-01-01', '2024-01-31', '*')"));

        db.execute(QStringLiteral("DROP PROCEDURE P_PERIOD_CLOSE"));
        db.execute(QStringLiteral("DROP TRIGGER DOCS_AIUD"));
        db.execute(QStringLiteral("DROP INDEX IDX_DOCS_DATEDOC"));
        // As old converters left it; a column cannot be narrowed in place.
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK DROP PASSWD"));
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ADD PASSWD VARCHAR(16)"));
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ALTER PASSWD POSITION 3"));
        QCOMPARE(corv::db::schema::missingObjects(db),
                 (QStringList{QStringLiteral("ширина столбца PRIEMSCHIK.PASSWD (128 символов)"),
                              QStringLiteral("индекс IDX_DOCS_DATEDOC"),
                              QStringLiteral("триггер DOCS_AIUD"),
                              QStringLiteral("процедура P_PERIOD_CLOSE")}));
        QCOMPARE(corv::db::schema::missingObjects(db, true),
                 (QStringList{QStringLiteral("триггер DOCS_AIUD"),
                              QStringLiteral("процедура P_PERIOD_CLOSE")}));
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.5")));
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        // An object of the same name that the workshop has is not replaced.
        db.execute(QStringLiteral("ALTER PROCEDURE P_PERIOD_OPEN (RP_ID INTEGER) AS "
                                  "BEGIN UPDATE RPERIOD SET ACT = 'x' WHERE ID = :RP_ID; END"));

        const conversion::Outcome out = conversion::RunStep(db, CompletionStep(), {});
        QVERIFY(out.completed);
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        QCOMPARE(version(db), QStringLiteral("CM_1.1.6"));
        db.execute(QStringLiteral("EXECUTE PROCEDURE P_PERIOD_OPEN(1)"));
        QCOMPARE(db.select(QStringLiteral("SELECT ACT FROM RPERIOD WHERE ID = 1"))
                     .rows.first()
                     .first()
                     .toString(),
                 QStringLiteral("x"));

        // Run again on a complete database, every command finds its object and does nothing.
        const QStringList before = fixture::metadata(db);
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QCOMPARE(fixture::metadata(db), before);
    }

    void failedCommandThenResumed()
    {
        const QString path = dir.filePath(QStringLiteral("resume.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        Connection db;
        db.open(fixture::local(path));
        // An object in the way of command 12 of the first step.
        db.execute(QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID"));

        QString failedCommand, failedError;
        int failedAt = 0, progressLast = -1;
        conversion::Hooks hooks;
        hooks.progress = [&](int done, int) { progressLast = done; };
        hooks.failed = [&](const tVerInfo &, int k, const QString &command, const QString &error) {
            failedAt = k;
            failedCommand = command;
            failedError = error;
            return conversion::ErrorChoice::Abort;
        };
        conversion::Outcome out = conversion::RunStep(db, step(0), hooks);
        QVERIFY(!out.completed);
        QCOMPARE(out.errors, 1);
        QCOMPARE(failedAt, 12);
        QCOMPARE(failedCommand, QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID\n\n"));
        QVERIFY(failedError.startsWith(DatabaseError::serverPrefix()));
        QCOMPARE(progressLast, 11);
        QVERIFY(db.isOpen());
        QCOMPARE(version(db), QStringLiteral("CM_1.0.0"));
        QCOMPARE(conversion::CommandsDone(db, step(0)), 11);
        QCOMPARE(loggedCommands(log), range(1, 12)); // the failed command is the last entry

        // A run with the cause still there fails at the same command, having done nothing.
        out = conversion::RunStep(db, step(0), hooks);
        QVERIFY(!out.completed);
        QCOMPARE(out.firstCommand, 12);
        QCOMPARE(conversion::CommandsDone(db, step(0)), 11);

        // The cause removed, the next run starts at the failed command and completes.
        db.execute(QStringLiteral("DROP GENERATOR GEN_SDOCS_ID"));
        QFile::remove(log);
        failedAt = 0;
        out = conversion::RunStep(db, step(0), hooks);
        QVERIFY(out.completed);
        QCOMPARE(out.firstCommand, 12);
        QCOMPARE(out.errors, 0);
        QCOMPARE(failedAt, 0);
        QCOMPARE(loggedCommands(log), range(12, 27));
        QCOMPARE(version(db), QStringLiteral("CM_1.0.0A"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RPERIOD")), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                           "WHERE RDB$RELATION_NAME = 'BM_PROGRESS'")),
                 0);
        QCOMPARE(conversion::CommandsDone(db, step(1)), 0);
    }

    void retriedAfterTheCauseIsFixed()
    {
        const QString path = dir.filePath(QStringLiteral("retry.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        Connection db;
        db.open(fixture::local(path));
        for (int i = 0; i < 4; ++i)
            QVERIFY(conversion::RunStep(db, step(i), {}).completed);
        // Another workstation's rows in the way of command 3 of the fifth step? Here: a
        // column that already exists stops command 1, until the user drops it.
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ADD ZAK_VIEW CHAR(1)"));
        QFile::remove(log);
        int calls = 0;
        conversion::Hooks hooks;
        hooks.failed = [&](const tVerInfo &s, int k, const QString &, const QString &) {
            ++calls;
            Connection other;
            other.open(fixture::local(path));
            other.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK DROP ZAK_VIEW"));
            return conversion::ErrorChoice::Retry;
        };
        const conversion::Outcome out = conversion::RunStep(db, step(4), hooks);
        QVERIFY(out.completed);
        QCOMPARE(out.errors, 1);
        QCOMPARE(calls, 1);
        QCOMPARE(loggedCommands(log), QList<int>{1} + range(1, 10));
        QCOMPARE(version(db), QStringLiteral("CM_1.1.3"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRIEMSCHIK "
                                           "WHERE ZAK_VIEW = 'T' AND SKL_DELETE = 'T'")),
                 2);
    }

    void unwritableLogStopsBeforeTheCommand()
    {
        const QString path = dir.filePath(QStringLiteral("nolog.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"));
        Connection db;
        db.open(fixture::local(path));
        SetLogFile(dir.filePath(QStringLiteral("no/such/dir/Basemover.log")), 1);
        QVERIFY_THROWS_EXCEPTION(corv::AppError, conversion::RunStep(db, step(0), {}));
        QCOMPARE(conversion::CommandsDone(db, step(0)), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                           "WHERE RDB$GENERATOR_NAME = 'GEN_RPERIOD_ID'")),
                 0);
    }
};

QTEST_GUILESS_MAIN(tst_Conversion)
#include "tst_conversion.moc"
