/*
 * Tests the conversion of workshop databases from version to version, and the completion that
 * brings a database at the last version to the full current schema. A test builds its database
 * files from scripts, spoils or fills them with SQL, runs conversion::RunStep() or
 * RunStepAndComplete() on an open connection, and then checks the outcome, the metadata, the rows
 * and the log. Hooks passed to a run record its progress and choose what follows a failed command.
 * The log path is shared by the tests and its file is removed before each of them, so the commands
 * in it can be counted. A database made straight from cm_1.1.6.sql serves as the measure of a
 * correct result.
 */
#include "Conversion.h"
#include "ConvertFixture.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "core/CodePage.h"
#include "db/SchemaCompleteness.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace corv::db;
using namespace basemover;

namespace {

// Asks the database's own procedure P_VERSION, so it works on any version that has it. The
// procedure must return a row, because first() on an empty list is not allowed.
QString version(Connection &db)
{
    return db.executeProcedure(QStringLiteral("P_VERSION")).rows.first().first().toString();
}

// Meant for queries that surely return a row, such as counts: first() needs one. A NULL in the
// cell comes out as 0.
int scalar(Connection &db, const QString &sql)
{
    return db.select(sql).rows.first().first().toInt();
}

/** The command numbers of the log's head lines, in order. */
QList<int> loggedCommands(const QString &logPath)
{
    QFile f(logPath);
    // A log that does not exist gives an empty list, so a comparison with expected numbers fails
    // instead of the test breaking here.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<int> out;
    const QString marker = QStringLiteral(" - Команда ");
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = corv::fromCp1251(raw).trimmed();
        // The number is whatever follows the marker up to the line's end: "... - Команда 12" gives
        // 12. Text that is not a plain number would give 0, which still counts as an entry. The
        // position must be above 0, so a line that begins with the marker is not taken.
        const qsizetype at = line.indexOf(marker);
        if (!line.startsWith(u'\t') && at > 0)
            out << line.mid(at + marker.size()).toInt();
    }
    return out;
}

// Both ends are included: range(12, 27) has 16 entries, and a start above the end gives an empty
// list.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int k = from; k <= to; ++k)
        r << k;
    return r;
}

// The index counts from 0 and is not checked. Step 0 leaves CM_1.0.0, step 2 leaves CM_1.1.0, step
// 4 arrives at CM_1.1.3 and step 5 leaves it.
const tVerInfo &step(int i)
{
    return Chain()[i];
}

/** The stored bodies of the stock procedures and the period locks, blanks squeezed: the
    figures of two databases agree when these do. */
QStringList stockBodies(Connection &db)
{
    // Five procedures and six triggers, so a complete database gives 11 rows; a missing object
    // leaves its row out and makes the lists differ in length. This covers the code that
    // fixture::metadata() does not look at.
    const ResultSet rs = db.select(QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
        "WHERE RDB$PROCEDURE_NAME IN ('P_NALICHD1', 'P_NALICHD', 'P_NALICHALL', "
        "'P_PERIOD_CLOSE', 'P_PERIOD_LOCK') "
        "UNION ALL SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
        "WHERE RDB$TRIGGER_NAME IN ('DOCS_LOCK', 'MOVES_LOCK', 'DOCU_LOCK', 'PMOVES_LOCK', "
        "'UMOVES_LOCK', 'RPERIOD_LOCK') ORDER BY 1"));
    QStringList out;
    // Squeezing the blanks keeps line breaks and indentation from counting as a difference; any
    // other change of the text still does.
    for (const QVariantList &row : rs.rows)
        out << row.at(0).toString() + QStringLiteral(": ") + row.at(1).toString().simplified();
    return out;
}

/** Foreign keys by what they are: "DOCU.RPERIOD_ID -> RPERIOD CASCADE", one line each. */
QStringList foreignKeys(Connection &db)
{
    QStringList out;
    // The key's own index supplies the column and the referenced constraint supplies the target
    // table. The key's name is read but not printed, so two keys that do the same under different
    // names give the same line twice, which a count can reveal.
    const auto rs = db.select(QStringLiteral(
        "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME), "
        "TRIM(P.RDB$RELATION_NAME), TRIM(R.RDB$DELETE_RULE) FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"));
    for (const QVariantList &row : rs.rows)
        out << QStringLiteral("%1.%2 -> %3 %4")
                   .arg(row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString());
    out.sort();
    return out;
}

/** The metadata with every foreign key (and its index) named by what it is, not its name. */
QStringList metadataByMeaning(Connection &db)
{
    // Maps a foreign key's name, and the name of its index, to a description built from table,
    // column and target.
    QHash<QString, QString> meaning;
    const auto rs = db.select(QStringLiteral(
        "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$RELATION_NAME) || '.' || "
        "TRIM(S.RDB$FIELD_NAME) || '->' || TRIM(P.RDB$RELATION_NAME), TRIM(C.RDB$INDEX_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"));
    for (const QVariantList &row : rs.rows) {
        meaning.insert(row[0].toString(), QStringLiteral("FK ") + row[1].toString());
        // The index needs an entry of its own: it appears in the "index" lines, and its name need
        // not equal that of the constraint.
        meaning.insert(row[2].toString(), QStringLiteral("FK ") + row[1].toString());
    }
    QStringList out;
    for (const QString &line : fixture::metadata(db)) {
        const qsizetype space = line.indexOf(u' ');
        const qsizetype bar = line.indexOf(u'|', space);
        // The name is the first cell, between the space after the tag and the first bar. With
        // FK_DOCU_2 on the customer column, "index FK_DOCU_2|DOCU|..." becomes "index FK
        // DOCU.ZAKAZCH_ID->ZAKAZCH|DOCU|...". Lines whose first cell is not a known key or index
        // name pass unchanged.
        const QString name = line.mid(space + 1, bar - space - 1);
        out << (meaning.contains(name) ? line.left(space + 1) + meaning.value(name) + line.mid(bar)
                                       : line);
    }
    // The lines came in sorted by their old names; after the replacement that order no longer
    // holds, so they are sorted again.
    out.sort();
    return out;
}

// An unreadable log gives an empty string. A check that some text is absent would then pass, so
// such a check needs another one beside it that proves the log was written.
QString logText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? corv::fromCp1251(f.readAll()) : QString();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. Tests share the folder and the log path but
// no open connection.
class tst_Conversion : public QObject
{
    Q_OBJECT
private:
    // One folder for the whole run, so a file left by one data row is still there for the next;
    // tests that use a path again remove the file before creating it.
    QTemporaryDir dir;
    QString log;

private slots:
    // Qt Test calls this before each test and before each data row. Setting the log path again
    // also undoes the change made by the test that points the log at a folder that does not exist.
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
        // The index in the chain of the step that leaves the starting version. It has to agree
        // with the version in the same row, which the test checks against VerFrom.
        QTest::addColumn<int>("firstStep");
        // SQL run on the old database first: keys named as designer tools name them.
        QTest::addColumn<QString>("keys");
        QTest::newRow("CM_1.0.0") << QStringLiteral("CM_1.0.0") << 0 << QString();
        QTest::newRow("CM_1.1.0 of an earlier converter")
            << QStringLiteral("CM_1.1.0") << 2 << QString();
        QTest::newRow("CM_1.1.3 of an earlier converter")
            << QStringLiteral("CM_1.1.3") << 5 << QString();
        // In the current schema FK_DOCU_2 is the key from orders to periods. Here the customer key
        // holds that name, so the conversion must bring the period key in although its usual name
        // is taken.
        QTest::newRow("CM_1.1.3, the customer key named FK_DOCU_2")
            << QStringLiteral("CM_1.1.3") << 5
            << QStringLiteral("ALTER TABLE DOCU DROP CONSTRAINT FK_DOCU_3;\n"
                              "ALTER TABLE DOCU ADD CONSTRAINT FK_DOCU_2 FOREIGN KEY (ZAKAZCH_ID) "
                              "REFERENCES ZAKAZCH (ID);\n");
        // BaseData puts order 2 in period 7, which would make Firebird refuse the new key, so the
        // orders are moved to period 1 first. The key already does what the current schema wants,
        // under another name, and must not be doubled.
        QTest::newRow("CM_1.1.3, the cascade named FK_DOCU_RP")
            << QStringLiteral("CM_1.1.3") << 5
            << QStringLiteral("UPDATE DOCU SET RPERIOD_ID = 1;\n"
                              "ALTER TABLE DOCU ADD CONSTRAINT FK_DOCU_RP FOREIGN KEY (RPERIOD_ID) "
                              "REFERENCES RPERIOD (ID) ON DELETE CASCADE ON UPDATE CASCADE;\n");
        // This key points to the right table but lacks the cascade. The test later demands exactly
        // one cascading key from orders to periods and the same list of keys as in a fresh
        // database, so it may not simply stay beside a new one.
        QTest::newRow("CM_1.1.3, a key to the periods without the cascade")
            << QStringLiteral("CM_1.1.3") << 5
            << QStringLiteral(
                   "UPDATE DOCU SET RPERIOD_ID = 1;\n"
                   "ALTER TABLE DOCU ADD CONSTRAINT FK_DOCU_PER FOREIGN KEY (RPERIOD_ID) "
                   "REFERENCES RPERIOD (ID);\n");
    }

    void fullConversionEqualsCurrentSchema()
    {
        QFETCH(QString, start);
        QFETCH(int, firstStep);
        QFETCH(QString, keys);
        const QString oldPath = dir.filePath(QStringLiteral("old.fdb"));
        const QString newPath = dir.filePath(QStringLiteral("new.fdb"));
        // Rows of this test use the same two paths, so the files of the row before have to go
        // first.
        QFile::remove(oldPath);
        QFile::remove(newPath);
        fixture::createOld(oldPath, start);
        fixture::create(newPath, QStringLiteral("cm_1.1.6.sql"));

        Connection db;
        db.open(fixture::local(oldPath));
        if (!keys.isEmpty())
            executeScript(db, keys);
        // Starts at -1, a value no count of finished commands has, so a hook that is never called
        // is noticed.
        int progressLast = -1;
        conversion::Hooks hooks;
        hooks.progress = [&](int done, int) { progressLast = done; };
        QString failure;
        // Aborts at the first failure and keeps the step, the command number and the message,
        // which QVERIFY2 prints when the outcome is not complete.
        hooks.failed = [&](const tVerInfo &s, int k, const QString &, const QString &error) {
            failure = QStringLiteral("%1, command %2: %3").arg(s.StepCaption).arg(k).arg(error);
            return conversion::ErrorChoice::Abort;
        };
        // Firebird gives each attachment a number of its own. Asking again after the run shows
        // whether the session was replaced, as happens when a refused command is tried again on a
        // new connection.
        const int attachment = scalar(db, QStringLiteral("SELECT CURRENT_CONNECTION FROM "
                                                         "RDB$DATABASE"));
        int expectedLog = 0;
        // The chain ends with step 7. From CM_1.1.3 the loop therefore runs steps 5, 6 and 7, and
        // from CM_1.0.0 all eight.
        for (int i = firstStep; i < 8; ++i) {
            // Checks before each step that the one before it left the version this one starts
            // from.
            QCOMPARE(version(db), step(i).VerFrom);
            const conversion::Outcome out = conversion::RunStepAndComplete(db, step(i), hooks);
            QVERIFY2(out.completed, qPrintable(failure));
            QCOMPARE(out.errors, 0);
            // Adds up the commands of the steps run, since the log must hold one head line per
            // command; a repeated or skipped command would change the total.
            expectedLog += CommandCount(*step(i).Script);
        }
        // The run that reached the last version went on with the completion.
        const int completion = CommandCount(*CompletionStep().Script);
        // The completion reported last, so the final progress figure is its own command count, not
        // that of the last step.
        QCOMPARE(progressLast, completion);
        expectedLog += completion;
        QCOMPARE(version(db), QStringLiteral("CM_1.1.6"));
        QCOMPARE(loggedCommands(log).size(), expectedLog);
        // Every command ran on the session's one connection, none needed a fresh one.
        QCOMPARE(scalar(db, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")),
                 attachment);
        QVERIFY(!logText(log).contains(QStringLiteral("Повтор команды")));
        QVERIFY(!conversion::NeedsCompletion(db, version(db)));

        Connection fresh;
        fresh.open(fixture::local(newPath));
        const QStringList want = metadataByMeaning(fresh);
        const QStringList got = metadataByMeaning(db);
        // A floor under the list, so that two empty or badly shortened results cannot pass as
        // equal.
        QVERIFY(want.size() > 300);
        // QCOMPARE on lists stops at the first difference, while these loops print the lines found
        // on one side only, which shows the whole gap in one run.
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
        QCOMPARE(foreignKeys(db), foreignKeys(fresh));
        // Equality with the fresh database would also hold if both had the key twice or not at
        // all, so the single cascade is checked by itself.
        QCOMPARE(foreignKeys(db).count(QStringLiteral("DOCU.RPERIOD_ID -> RPERIOD CASCADE")), 1);

        // No generator behind its table: the next keys are free.
        for (const conversion::GeneratorState &g : conversion::KeyGenerators(db))
            QVERIFY2(g.value >= g.largestKey, qPrintable(g.generator));
        // The loop above passes on an empty list too, so the names are collected to make sure that
        // the period and order generators were examined.
        const QStringList names = [&] {
            QStringList n;
            for (const conversion::GeneratorState &g : conversion::KeyGenerators(db))
                n << g.generator;
            return n;
        }();
        QVERIFY(names.contains(QStringLiteral("GEN_RPERIOD_ID")));
        QVERIFY(names.contains(QStringLiteral("GEN_DOCU_ID")));
        // The data went along: periods, counters, roles, rights, passwords, parameters.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID = 1")), 3);
        // Both orders count under period 1, although BaseData stored order 2 with period 7.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = 1")), 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT DOCS_CNT FROM RPERIOD WHERE ID = 1")), 3);
        QCOMPARE(scalar(db, QStringLiteral("SELECT DOCU_CNT FROM RPERIOD WHERE ID = 1")), 2);
        // BaseData has two staff rows, and both must come out with the rights that were added on
        // the way.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRIEMSCHIK WHERE ZAK_VIEW = 'T' "
                                           "AND DOSTUP_BOOK = 'T' AND DOSTUP_BOOKUSER = 'T'")),
                 2);
        QCOMPARE(
            db.select(QStringLiteral("SELECT NAME FROM ROLETAB ORDER BY ID")).rows,
            (QList<QVariantList>{{QStringLiteral("Приемщик")}, {QStringLiteral("Администратор")}}));
        // The expected staff rights depend on the start. From CM_1.0.0 both rows get role 2 with
        // the rights to edit and delete; from later versions, staff row 2 must keep its role 1,
        // its refusals and its password.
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
            // A run from CM_1.0.0 ends with 5 here, so putting that figure over the value already
            // stored would show.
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
        // Only order 1 has money received, 100 on 2014-02-03, so one payment is expected and none
        // for order 2. A completion that did not notice its earlier work would add a second row.
        // The sum is cast to text to compare its two decimals exactly.
        QCOMPARE(
            db.select(QStringLiteral(
                          "SELECT DOCU_ID, CAST(MOMENT AS DATE), CAST(SUMMA AS VARCHAR(20)), KIND, "
                          "PRIEMSCHIK_ID, RPERIOD_ID FROM PAYMENT"))
                .rows,
            (QList<QVariantList>{{1, QDate(2014, 2, 3), QStringLiteral("100.00"),
                                  QStringLiteral("Наличные"), 1, 1}}));
        // Recording the payment must leave the order's own figures alone: 100 received and no debt
        // for order 1, nothing received and 50 owed for order 2.
        QCOMPARE(db.select(QStringLiteral("SELECT STATUS, CAST(RECEIVED AS VARCHAR(20)), "
                                          "CAST(DEBT AS VARCHAR(20)) FROM DOCU ORDER BY ID"))
                     .rows,
                 (QList<QVariantList>{{0, QStringLiteral("100.00"), QStringLiteral("0.00")},
                                      {0, QStringLiteral("0.00"), QStringLiteral("50.00")}}));
        // The period procedures that the converted database gained work on its data.
        db.execute(QStringLiteral("UPDATE RPERIOD SET DATE_2 = '2014-02-28' WHERE ID = 1"));
        db.execute(QStringLiteral("EXECUTE PROCEDURE P_PERIOD_CLOSE(1, NULL)"));
        // Document 1 brought in 10 pieces and document 2, of a kind with OPER -1, took out 2;
        // document 3 has no moves. That leaves 8, carried over as the opening stock of period 2.
        QCOMPARE(scalar(db, QStringLiteral(
                                "SELECT CAST(KOLVO AS INTEGER) FROM OSTATOK WHERE RPERIOD_ID = 2")),
                 8);
        // A new repair order is counted by the trigger the completion brought.
        db.execute(QStringLiteral(
            "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
            "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
            "VALUES (3, 1, 2, 'A', 3, '2014-03-01', 1, 1, 0, 0, 0, 0, 0, 0, 0)"));
        // The count is taken through the expression the schema code supplies; its second argument
        // must be the alias the query gives to RPERIOD, here P.
        QCOMPARE(scalar(db, QStringLiteral("SELECT %1 FROM RPERIOD P WHERE ID = 2")
                                .arg(corv::db::schema::periodCountSql(QStringLiteral("DOCU_CNT"),
                                                                      QStringLiteral("P")))),
                 1);
        // The orders now have the numbers 1, 2 and 3, so the next one is 4.
        QCOMPARE(db.executeProcedure(QStringLiteral("GET_DOCU_NUMBER"))
                     .value(0, QStringLiteral("NUM"))
                     .toInt(),
                 4);
        // Deleting a period deletes its orders.
        db.execute(QStringLiteral("DELETE FROM RPERIOD WHERE ID = 2"));
        // Order 3 was the one placed in period 2, so it must go with it through the cascade.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE ID = 3")), 0);
        // The next keys are free: "Создать период" works at the first press.
        QVERIFY(db.executeProcedure(QStringLiteral("GET_RPERIOD_ID")).rows.first().first().toInt() >
                scalar(db, QStringLiteral("SELECT MAX(ID) FROM RPERIOD")));
        QVERIFY(db.executeProcedure(QStringLiteral("GET_DOCU_ID")).rows.first().first().toInt() >
                scalar(db, QStringLiteral("SELECT MAX(ID) FROM DOCU")));
    }

    /** Orders of periods that are gone go to the period of their date, else to the earliest;
     *  the log says how many went where. */
    void orphanOrdersGoToThePeriodOfTheirDate()
    {
        const QString path = dir.filePath(QStringLiteral("orphans.fdb"));
        QFile::remove(path);
        // The orders below refer to a document kind, a customer and a staff row with ID 1, which
        // the initial data has to supply.
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"),
                        fixture::readText(fixture::schemaPath(QStringLiteral("initial_data.sql"))));
        Connection db;
        db.open(fixture::local(path));
        // While the key from orders to periods stands, Firebird refuses an order of period 9 or 0,
        // so it is dropped before the rows go in. Its absence is also something for the completion
        // to restore, and it can do so only once the orders have valid periods.
        executeScript(db, QString::fromUtf8(R"(
ALTER TABLE DOCU DROP CONSTRAINT FK_DOCU_2;
INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) VALUES (5, '2014-03-01', '2014-03-31', '*');
INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) VALUES (3, '2014-02-01', '2014-02-28', '#');
)"));
        const struct
        {
            int id, period;
            const char *date;
            int expected;
        } orders[] = {
            {1, 9, "2014-03-05", 5}, // a gone period, the date in March
            {2, 9, "2014-02-10", 3}, // in February
            {3, 0, "2015-06-01", 3}, // no period has the date: the earliest
            {4, 5, "2014-02-11", 5}, // a period that exists: stays
        };
        // One parameter fills both ID and NUMBER, which keeps the pair of series and number
        // different from order to order.
        for (const auto &o : orders)
            db.execute(
                QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, "
                               "DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, "
                               "OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) VALUES (:ID, 1, :P, "
                               "'A', :ID, :D, 1, 1, 0, 0, 0, 0, 0, 0, 0)"),
                {{QStringLiteral("ID"), o.id},
                 {QStringLiteral("P"), o.period},
                 {QStringLiteral("D"), QDate::fromString(QLatin1String(o.date), Qt::ISODate)}});
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        // The key could be restored with the orders in any existing period, so the choice of
        // period is checked order by order.
        for (const auto &o : orders)
            QCOMPARE(
                scalar(db, QStringLiteral("SELECT RPERIOD_ID FROM DOCU WHERE ID = %1").arg(o.id)),
                o.expected);
        // The log counts the moved orders by target. Order 1 alone goes to period 5; order 4 is
        // already there and must not be counted.
        const QString text = logText(log);
        QVERIFY2(text.contains(QStringLiteral(
                     "Квитанций несуществующих периодов: 1, переносятся в период 5 (01.03.2014 - "
                     "31.03.2014)")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Квитанций несуществующих периодов: 2, переносятся в "
                                             "период 3 (01.02.2014 - 28.02.2014)")));
        // Orders 2 and 3 ended in period 3, one by its date and one for want of a matching period,
        // so its count has to be 2 after the move.
        QCOMPARE(scalar(db, QStringLiteral("SELECT %1 FROM RPERIOD P WHERE ID = 3")
                                .arg(corv::db::schema::periodCountSql(QStringLiteral("DOCU_CNT"),
                                                                      QStringLiteral("P")))),
                 2);
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
    }

    /** An earlier converter's progress table, whole or not, is taken over and removed. */
    void leftoverProgressTable_data()
    {
        QTest::addColumn<QString>("table");
        // The number of commands the converter should believe finished. A table without a row, or
        // with other columns, tells nothing and counts as 0.
        QTest::addColumn<int>("done");
        QTest::newRow("mid-step, 11 commands done")
            << QStringLiteral("CREATE TABLE BM_PROGRESS (VER_FROM VARCHAR(20) NOT NULL, "
                              "CMD_DONE INTEGER NOT NULL);\n"
                              "INSERT INTO BM_PROGRESS VALUES ('CM_1.0.0', 11);\n")
            << 11;
        QTest::newRow("created, killed before its row")
            << QStringLiteral("CREATE TABLE BM_PROGRESS (VER_FROM VARCHAR(20) NOT NULL, "
                              "CMD_DONE INTEGER NOT NULL);\n")
            << 0;
        QTest::newRow("of another shape")
            << QStringLiteral("CREATE TABLE BM_PROGRESS (X INTEGER);\n") << 0;
    }

    void leftoverProgressTable()
    {
        QFETCH(QString, table);
        QFETCH(int, done);
        const QString path = dir.filePath(QStringLiteral("leftover.fdb"));
        QFile::remove(path);
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        Connection db;
        db.open(fixture::local(path));
        // The progress table only claims that commands ran. Unless they really did, the step would
        // start at command 12 on a database without the results of the first eleven.
        if (done > 0) {
            // The commands that the table says are done, done as an earlier converter did.
            QStringList command;
            for (int k = 1; k <= done; ++k) {
                // Commands are numbered from 1 and written into the list passed in; CommandText()
                // turns that list into the SQL to run.
                ExtractCommand(*step(0).Script, k, command);
                db.execute(CommandText(command));
            }
        }
        executeScript(db, table);
        QCOMPARE(conversion::CommandsDone(db, step(0)), done);
        const conversion::Outcome out = conversion::RunStep(db, step(0), {});
        QVERIFY(out.completed);
        // The step goes on right after the finished part: command 12 for the row with 11 done,
        // command 1 for the other two.
        QCOMPARE(out.firstCommand, done + 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                           "WHERE RDB$RELATION_NAME = 'BM_PROGRESS'")),
                 0);
        QCOMPARE(version(db), QStringLiteral("CM_1.0.0A"));
        QVERIFY(logText(log).contains(QStringLiteral("Удалена таблица BM_PROGRESS")));
    }

    /** A finished database that kept the table is offered the completion, which removes it. */
    void leftoverProgressTableOnAFinishedDatabase()
    {
        const QString path = dir.filePath(QStringLiteral("finished.fdb"));
        QFile::remove(path);
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(path));
        // Taken before the table is added, so equality at the end proves two things: the table is
        // gone and the completion changed nothing else in the metadata.
        const QStringList before = fixture::metadata(db);
        db.execute(QStringLiteral("CREATE TABLE BM_PROGRESS (VER_FROM VARCHAR(20) NOT NULL, "
                                  "CMD_DONE INTEGER NOT NULL)"));
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QCOMPARE(fixture::metadata(db), before);
    }

    /** Our counter under another name would count twice beside ours: it goes. */
    void ourTriggerUnderAnotherName()
    {
        const QString path = dir.filePath(QStringLiteral("twice.fdb"));
        QFile::remove(path);
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"),
                        fixture::readText(fixture::schemaPath(QStringLiteral("initial_data.sql"))));
        Connection db;
        db.open(fixture::local(path));
        // The trigger's source is a text blob; the cast brings it as an ordinary string that can
        // be put into a new statement.
        QString body = db.select(QStringLiteral("SELECT CAST(RDB$TRIGGER_SOURCE AS VARCHAR(8000)) "
                                                "FROM RDB$TRIGGERS "
                                                "WHERE RDB$TRIGGER_NAME = 'DOCU_AIUD'"))
                           .rows.first()
                           .first()
                           .toString()
                           .trimmed();
        // The stored source may or may not begin with AS, but CREATE TRIGGER needs it exactly
        // once.
        if (!body.startsWith(QLatin1String("AS")))
            body.prepend(QStringLiteral("AS\n"));
        // The copy has the same code under another name and at position 1, so it can be recognised
        // by its body and not by its name.
        db.execute(QStringLiteral("CREATE TRIGGER DOCU_COUNT_OLD FOR DOCU ACTIVE AFTER INSERT OR "
                                  "UPDATE OR DELETE POSITION 1 ") +
                   body);
        QCOMPARE(conversion::DuplicateTriggers(db), QStringList{QStringLiteral("DOCU_COUNT_OLD")});
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QVERIFY(conversion::DuplicateTriggers(db).isEmpty());
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        // The initial data decides which periods exist, so the order below goes into the one with
        // the highest ID instead of a fixed number.
        const int period =
            scalar(db, QStringLiteral("SELECT FIRST 1 ID FROM RPERIOD ORDER BY ID DESC"));
        db.execute(
            QStringLiteral(
                "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, "
                "RECEIVED, DEBT) VALUES (1, 1, %1, 'A', 1, CURRENT_DATE, 1, 1, 0, 0, 0, 0, "
                "0, 0, 0)")
                .arg(period));
        // Counted once, not by both triggers.
        QCOMPARE(scalar(db, QStringLiteral("SELECT %1 FROM RPERIOD P WHERE ID = %2")
                                .arg(corv::db::schema::periodCountSql(QStringLiteral("DOCU_CNT"),
                                                                      QStringLiteral("P")))
                                .arg(period)),
                 1);
        QVERIFY(logText(log).contains(QStringLiteral("Триггер DOCU_COUNT_OLD делает то же")));
    }

    /** A generator behind its table (keys given explicitly) is moved up; one ahead stays. */
    void generatorsBehindAreMovedUp()
    {
        const QString path = dir.filePath(QStringLiteral("generators.fdb"));
        QFile::remove(path);
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(path));
        // The keys 7 and 40 are given outright, which leaves their generators behind at 0, while
        // GEN_SDOCS_ID is put at 100, ahead of its table. A run must raise the first two and leave
        // the third.
        executeScript(db, QString::fromUtf8(R"(
INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) VALUES (7, '2014-03-01', '2014-03-31', '*');
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (0, -1, 'Товары', 0);
INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES (40, 0, 'Набойка', 10);
CREATE SEQUENCE SEQ_TOVAR_KEY;
ALTER SEQUENCE GEN_SDOCS_ID RESTART WITH 100;
)"));
        // A trigger of the workshop's own that feeds the key from a generator of another name.
        db.execute(QStringLiteral("CREATE TRIGGER TOVAR_BI_OWN FOR TOVAR ACTIVE BEFORE INSERT "
                                  "POSITION 5 AS BEGIN IF (NEW.ID IS NULL) THEN "
                                  "NEW.ID = GEN_ID(SEQ_TOVAR_KEY, 1); END"));
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QHash<QString, qint64> value;
        for (const conversion::GeneratorState &g : conversion::KeyGenerators(db))
            value.insert(g.generator, g.value);
        // value() gives 0 for a name that is not in the hash, so these comparisons also prove that
        // the generators were listed.
        QCOMPARE(value.value(QStringLiteral("GEN_RPERIOD_ID")), 7);
        QCOMPARE(value.value(QStringLiteral("GEN_TOVAR_ID")), 40);
        // The product key has two sources, its usual generator and the one in the workshop's
        // trigger. Both must reach 40, or the trigger would hand out a key already in use.
        QCOMPARE(value.value(QStringLiteral("SEQ_TOVAR_KEY")), 40);
        QCOMPARE(value.value(QStringLiteral("GEN_SDOCS_ID")), 100);
        // This generator does not count as a source of keys, so the completion has no table key to
        // measure it against.
        QVERIFY(!value.contains(QStringLiteral("GEN_MOVES_NPP")));
        QVERIFY(logText(log).contains(QStringLiteral("Генератор GEN_RPERIOD_ID поднят с 0 до 7")));
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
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
        // The second file is never altered and shows what the completion has to arrive at.
        fixture::create(freshPath, QStringLiteral("cm_1.1.6.sql"));
        Connection db;
        db.open(fixture::local(path));
        // The lock triggers go before the procedure P_PERIOD_LOCK, because Firebird does not drop
        // a procedure that something still uses.
        for (const char *t : {"DOCS_LOCK", "MOVES_LOCK", "DOCU_LOCK", "PMOVES_LOCK", "UMOVES_LOCK",
                              "RPERIOD_LOCK", "PAYMENT_LOCK"})
            db.execute(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        db.execute(QStringLiteral("DROP PROCEDURE P_PERIOD_LOCK"));
        // Name and parameters are given as a caller would expect them and just the body is
        // emptied, so the procedure is present but does the wrong thing. A check for missing
        // objects alone would not notice that.
        db.execute(QStringLiteral("ALTER PROCEDURE P_NALICHD1 (DATENAL DATE) RETURNS (TOVAR_ID "
                                  "INTEGER, KOLVO DECIMAL(18,3), SUMMA DECIMAL(18,2)) AS "
                                  "BEGIN EXIT; END"));
        db.execute(QStringLiteral("ALTER PROCEDURE P_PERIOD_CLOSE (RP_ID INTEGER, DATE_2 DATE) "
                                  "AS BEGIN UPDATE RPERIOD SET ACT = '#' WHERE ID = :RP_ID; END"));
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        // The second argument asks for the narrower list, which still has to name a missing
        // trigger.
        QVERIFY(corv::db::schema::missingObjects(db, true).contains(
            QStringLiteral("триггер DOCS_LOCK")));

        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        Connection fresh;
        fresh.open(fixture::local(freshPath));
        // Bodies and metadata are compared separately, since the metadata lines do not hold the
        // code of procedures and triggers.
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
        // The starting point must count as complete; otherwise the findings below could stem from
        // the schema script and not from the objects dropped here.
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        db.execute(QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                                  "VALUES (1, '2024-01-01', '2024-01-31', '*')"));

        db.execute(QStringLiteral("DROP PROCEDURE P_PERIOD_CLOSE"));
        db.execute(QStringLiteral("DROP TRIGGER DOCS_AIUD"));
        db.execute(QStringLiteral("DROP INDEX IDX_DOCS_DATEDOC"));
        // As old converters left it; a column cannot be narrowed in place.
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK DROP PASSWD"));
        // The current schema wants 128 characters, so the column is dropped and made again with
        // 16, and then put back at its place in the table.
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ADD PASSWD VARCHAR(16)"));
        db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ALTER PASSWD POSITION 3"));
        // Procedures the programs call, gone from a database that lost them.
        db.execute(QStringLiteral("DROP PROCEDURE GET_DOCS_ID"));
        db.execute(QStringLiteral("DROP PROCEDURE GET_MAX_COLOR_ID"));
        // The list has a fixed order: column widths, indexes, triggers, procedures. The exact
        // comparison also proves that nothing else is reported.
        QCOMPARE(corv::db::schema::missingObjects(db),
                 (QStringList{QStringLiteral("ширина столбца PRIEMSCHIK.PASSWD (128 символов)"),
                              QStringLiteral("индекс IDX_DOCS_DATEDOC"),
                              QStringLiteral("триггер DOCS_AIUD"),
                              QStringLiteral("процедура GET_DOCS_ID"),
                              QStringLiteral("процедура GET_MAX_COLOR_ID"),
                              QStringLiteral("процедура P_PERIOD_CLOSE")}));
        // With true the column width and the index drop out and the trigger and the procedures
        // remain.
        QCOMPARE(corv::db::schema::missingObjects(db, true),
                 (QStringList{QStringLiteral("триггер DOCS_AIUD"),
                              QStringLiteral("процедура GET_DOCS_ID"),
                              QStringLiteral("процедура GET_MAX_COLOR_ID"),
                              QStringLiteral("процедура P_PERIOD_CLOSE")}));
        // The same gaps do not call for the completion at CM_1.1.5: it is offered at the last
        // version, which an older database first reaches through its steps.
        QVERIFY(!conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.5")));
        // An object that is missing has no body to differ, so it must not be reported here; the
        // changed P_PERIOD_OPEN below must be.
        QVERIFY(conversion::ForeignBodies(db).isEmpty());
        QVERIFY(conversion::NeedsCompletion(db, QStringLiteral("CM_1.1.6")));
        // An object of ours with a body of the workshop's own.
        db.execute(QStringLiteral("ALTER PROCEDURE P_PERIOD_OPEN (RP_ID INTEGER) AS "
                                  "BEGIN UPDATE RPERIOD SET ACT = 'x' WHERE ID = :RP_ID; END"));
        QCOMPARE(conversion::ForeignBodies(db).size(), 1);
        QCOMPARE(conversion::ForeignBodies(db).first().name, QStringLiteral("P_PERIOD_OPEN"));

        // A number procedure in a weaker form, which a stock number beyond INTEGER breaks,
        // and stock numbers stored twice, as concurrent workstations of old left them.
        db.execute(QStringLiteral("ALTER PROCEDURE GET_MAX_DOCS_NUMBER RETURNS (MAXNUM INTEGER) AS "
                                  "BEGIN SELECT MAX(CAST(NUMBER AS INTEGER)) FROM DOCS "
                                  "INTO :MAXNUM; SUSPEND; END"));
        // With the unique constraint in place, number 17 could not be stored twice.
        db.execute(QStringLiteral("ALTER TABLE DOCS DROP CONSTRAINT UNQ_DOCS_NUMBER"));
        db.execute(QStringLiteral("INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) "
                                  "VALUES (101, 'Приход', 2, 1)"));
        // The generator is set to 0 and the rows below get the keys 1 to 3 outright, so it stands
        // behind its table when the completion runs.
        db.execute(QStringLiteral("ALTER SEQUENCE GEN_DOCS_ID RESTART WITH 0"));
        // Each string holds a key and a quoted number, split at the comma into the two
        // placeholders: "2, '17'" gives ID 2 and NUMBER '17'.
        for (const char *values : {"1, '99999999999'", "2, '17'", "3, '17'"})
            db.execute(QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, "
                                      "NUMBER, SUMMA) VALUES (%1, 101, 1, '2024-01-02', %2, 0)")
                           .arg(QString::fromLatin1(values).section(u',', 0, 0),
                                QString::fromLatin1(values).section(u',', 1)));
        // 99999999999 is beyond 2147483647, the largest INTEGER, so the weak form of the procedure
        // fails on its cast. This shows the fault is there before the completion replaces it.
        QVERIFY_THROWS_EXCEPTION(corv::db::DatabaseError,
                                 db.executeProcedure(QStringLiteral("GET_MAX_DOCS_NUMBER")));

        const conversion::Outcome out = conversion::RunStep(db, CompletionStep(), {});
        QVERIFY(out.completed);
        QVERIFY(corv::db::schema::missingObjects(db).isEmpty());
        QCOMPARE(version(db), QStringLiteral("CM_1.1.6"));
        // 18 follows the stored 17; the number too large for INTEGER is passed over and neither
        // raises an error nor sets the maximum.
        QCOMPARE(db.executeProcedure(QStringLiteral("GET_DOCS_NUMBER"))
                     .value(0, QStringLiteral("NUM"))
                     .toInt(),
                 18);
        // A key generator left behind the stored keys is brought past them.
        QCOMPARE(db.executeProcedure(QStringLiteral("GET_DOCS_ID"))
                     .value(0, QStringLiteral("ID"))
                     .toInt(),
                 4);
        // The numbers stored twice stay; the constraint waits until they are told apart.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                           "WHERE RDB$CONSTRAINT_NAME = 'UNQ_DOCS_NUMBER'")),
                 0);
        // Holding one constraint back for the doubled stock numbers must not affect the other one,
        // on the order numbers.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                           "WHERE RDB$CONSTRAINT_NAME = 'UNQ_DOCU_NUMBER'")),
                 1);
        // A body of ours that the workshop changed is ours again; the log keeps the old one.
        QVERIFY(conversion::ForeignBodies(db).isEmpty());
        // The period is marked '#' first, so the result tells the bodies apart: the restored
        // procedure writes '*', the workshop's would write 'x'.
        db.execute(QStringLiteral("UPDATE RPERIOD SET ACT = '#' WHERE ID = 1"));
        db.execute(QStringLiteral("EXECUTE PROCEDURE P_PERIOD_OPEN(1)"));
        QCOMPARE(db.select(QStringLiteral("SELECT ACT FROM RPERIOD WHERE ID = 1"))
                     .rows.first()
                     .first()
                     .toString(),
                 QStringLiteral("*"));
        QVERIFY(logText(log).contains(QStringLiteral("SET ACT = 'x'")));

        // Run again on a complete database, every command finds its object and does nothing.
        const QStringList before = fixture::metadata(db);
        // The doubled numbers are still there, so this run also shows that the constraint held
        // back stays out without making the completion fail.
        QVERIFY(conversion::RunStep(db, CompletionStep(), {}).completed);
        QCOMPARE(fixture::metadata(db), before);
    }

    void failedCommandThenResumed()
    {
        const QString path = dir.filePath(QStringLiteral("resume.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        Connection db;
        // The same connection serves the three runs below, so a failed run must leave it usable.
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
        // The hook gets the command as it stands in the script, with its trailing line breaks.
        QCOMPARE(failedCommand, QStringLiteral("CREATE GENERATOR GEN_SDOCS_ID\n\n"));
        QVERIFY(failedError.startsWith(DatabaseError::serverPrefix()));
        // Progress counts finished commands: with command 12 refused, the last report is 11, the
        // same figure that the database keeps for resuming.
        QCOMPARE(progressLast, 11);
        QVERIFY(db.isOpen());
        QCOMPARE(version(db), QStringLiteral("CM_1.0.0"));
        // The progress is read from the database itself, so it outlives the run; the version stays
        // the old one until the step is through.
        QCOMPARE(conversion::CommandsDone(db, step(0)), 11);
        QCOMPARE(loggedCommands(log), range(1, 12)); // the failed command is the last entry
        // Refused on the session's connection, it was tried once more on a fresh one.
        QVERIFY(logText(log).contains(
            QStringLiteral("Повтор команды 12 на новом подключении после ошибки:")));

        // A run with the cause still there fails at the same command, having done nothing.
        out = conversion::RunStep(db, step(0), hooks);
        QVERIFY(!out.completed);
        // Starts at 12 and not at 1, because the eleven finished commands would fail if they were
        // run over their own results.
        QCOMPARE(out.firstCommand, 12);
        QCOMPARE(conversion::CommandsDone(db, step(0)), 11);

        // The cause removed, the next run starts at the failed command and completes.
        db.execute(QStringLiteral("DROP GENERATOR GEN_SDOCS_ID"));
        // The earlier runs also logged command 12. With the file removed, the log shows just the
        // last run, commands 12 to 27, the rest of the step.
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
        // The next step must not inherit the finished step's count, or it would skip commands of
        // its own.
        QCOMPARE(conversion::CommandsDone(db, step(1)), 0);
    }

    void retriedAfterTheCauseIsFixed()
    {
        const QString path = dir.filePath(QStringLiteral("retry.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        Connection db;
        db.open(fixture::local(path));
        // Runs steps 0 to 3 to bring the database to where step 4, the fifth, begins.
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
            // The column is dropped over a second connection, as a user with another program would
            // do it, while the run waits for the hook's answer. Retry then runs the same command
            // again.
            Connection other;
            other.open(fixture::local(path));
            other.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK DROP ZAK_VIEW"));
            return conversion::ErrorChoice::Retry;
        };
        const conversion::Outcome out = conversion::RunStep(db, step(4), hooks);
        QVERIFY(out.completed);
        // A failure put to the hook stays counted even though the retry succeeded, so a completed
        // run may have errors above 0.
        QCOMPARE(out.errors, 1);
        QCOMPARE(calls, 1);
        // Command 1 is in the log twice, for the refused attempt and the successful one, followed
        // by 2 to 10: eleven entries for ten commands.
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
        // The folders in this path do not exist, so the log cannot be opened for writing.
        SetLogFile(dir.filePath(QStringLiteral("no/such/dir/Basemover.log")), 1);
        // The failure leaves RunStep() as an exception. No hook is passed here, since this is not
        // a refused command that someone could answer with a retry.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, conversion::RunStep(db, step(0), {}));
        // The entry is written before the command runs, so without a log neither the progress nor
        // the schema may have moved.
        QCOMPARE(conversion::CommandsDone(db, step(0)), 0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                           "WHERE RDB$GENERATOR_NAME = 'GEN_RPERIOD_ID'")),
                 0);
    }
};

// Runs the tests under an application object without a graphical interface, so no display is
// needed. The moc file is included below because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_Conversion)
#include "tst_conversion.moc"
