/*
 * Runs the SQL commands of a conversion step against a Firebird database one at a time, so that a
 * stopped run can be resumed. RunStep takes over an old progress table, lifts lagging generators,
 * reads how many commands are done and executes the rest, committing each together with its new
 * count. For the completion step it also logs orphan orders beforehand and replaces foreign bodies
 * afterwards. The system-table queries behind those repairs also serve NeedsCompletion, by which
 * RunStepAndComplete decides whether the completion follows. What carries over between runs is the
 * comment on P_VERSION.
 */
#include "Conversion.h"

#include "RoutsLog.h"
#include "db/Connection.h"
#include "db/SchemaCompleteness.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace basemover::conversion {

using corv::db::Connection;
using corv::db::DatabaseError;
using corv::db::Transaction;

namespace {

/** Progress is kept as "<marker> <VerFrom> <commands done>" in the comment of P_VERSION. */
const QString ProgressMarker = QStringLiteral("Basemover2:");

bool progressTableExists(Connection &db)
{
    // COUNT(*) yields one row even when the table is absent, so first() below has a row to read.
    const auto rs = db.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                             "WHERE RDB$RELATION_NAME = :NAME"),
                              {{QStringLiteral("NAME"), QString(ProgressTable)}});
    return rs.rows.first().first().toInt() > 0;
}

// Doubles each quote and adds the outer ones: O'K becomes 'O''K'. Needed because COMMENT ON takes
// a literal and no parameter.
QString sqlLiteral(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

/** Records k commands of step as done, in the caller's transaction (k 0 clears it). */
void recordProgress(Connection &db, Transaction &tx, const tVerInfo &step, int k)
{
    // With VerFrom X and 7 commands done the comment reads "Basemover2: X 7". CommandsDone splits
    // it at blanks and wants exactly three parts, so a VerFrom with a blank in it would not be
    // read back.
    const QString comment =
        k == 0 ? QStringLiteral("NULL")
               : sqlLiteral(QStringLiteral("%1 %2 %3").arg(ProgressMarker, step.VerFrom).arg(k));
    db.execute(tx, QStringLiteral("COMMENT ON PROCEDURE P_VERSION IS ") + comment);
}

/** The commands of step done by an earlier converter's table; -1 when it cannot be read. */
int progressFromTable(Connection &db, const tVerInfo &step)
{
    try {
        const auto rs = db.select(QStringLiteral("SELECT MAX(CMD_DONE) FROM BM_PROGRESS "
                                                 "WHERE VER_FROM = :V"),
                                  {{QStringLiteral("V"), step.VerFrom}});
        // MAX over no matching rows gives one row holding NULL, which toInt() turns into 0: a
        // readable table that knows nothing of this step counts as nothing done.
        return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toInt();
    } catch (const DatabaseError &) {
        // Keeps an unreadable table apart from an empty one without throwing. Both callers treat
        // -1 as nothing to resume from.
        return -1;
    }
}

// Replaces the attachment by a new one with the same parameters. An exception from open() can
// leave the connection closed, which is why the error paths that use this test isOpen() first.
void reopen(Connection &db)
{
    // A copy, taken before close(), so that open() does not depend on what the closed connection
    // still keeps.
    const corv::db::ConnectParams params = db.params();
    db.close();
    db.open(params);
}

/**
 * An earlier converter's progress table: its count moves into the comment first (so that a
 * kill while the table goes loses nothing), then its rows go and the table is dropped, once in
 * the database's life. A table that cannot be read or dropped is logged and left for the next
 * run; the count it would hold is then unknown and the step starts where the comment says.
 */
void takeOverProgressTable(Connection &db, const tVerInfo &step)
{
    if (!progressTableExists(db))
        return;
    const int done = progressFromTable(db, step);
    // A count of 0 or -1 is not recorded: recordProgress would write NULL for 0 and wipe a count
    // the comment may already hold.
    if (done > 0) {
        Transaction tx(db);
        recordProgress(db, tx, step, done);
        tx.commit();
    }
    try {
        {
            // The inner block ends the Transaction object before reopen() closes the connection it
            // was made on.
            Transaction tx(db);
            db.execute(tx, QStringLiteral("DELETE FROM BM_PROGRESS"));
            tx.commit();
        }
        // The server refuses to drop a table that is in use, so the attachment that read and
        // emptied it is replaced before the DROP. The second reopen() gives the step's commands an
        // attachment that took no part in the drop.
        reopen(db);
        db.execute(QStringLiteral("DROP TABLE BM_PROGRESS"));
        reopen(db);
        LogLine(QStringLiteral("Удалена таблица BM_PROGRESS прежнего конвертора"));
    } catch (const DatabaseError &e) {
        LogLine(QStringLiteral("Таблицу BM_PROGRESS прежнего конвертора удалить не удалось"));
        LogLines(e.message().split(u'\n'));
        // The failure may have come from reopen() itself. The rest of the run needs an open
        // connection, so it is tried again here, and a failure of this attempt leaves the function
        // as an exception.
        if (!db.isOpen())
            reopen(db);
    }
}

/** Orders whose period does not exist, by the period they are about to move to. */
void logOrphanOrders(Connection &db)
{
    // The target is the earliest period that contains the order's date, or else the earliest
    // period of all; ordering by DATE_1 and ID settles overlaps. With period 1 for January and
    // period 2 for February, an orphan dated 10 February goes to 2 and one dated in June goes to
    // 1. The query only reports; it moves nothing.
    const auto rs = db.select(QStringLiteral(
        "SELECT T.TARGET, COUNT(*), MIN(P.DATE_1), MIN(P.DATE_2) FROM ("
        "  SELECT COALESCE((SELECT FIRST 1 P.ID FROM RPERIOD P "
        "                   WHERE D.DATEP BETWEEN P.DATE_1 AND P.DATE_2 "
        "                   ORDER BY P.DATE_1, P.ID), "
        "                  (SELECT FIRST 1 P.ID FROM RPERIOD P ORDER BY P.DATE_1, P.ID)) AS TARGET"
        "  FROM DOCU D "
        "  WHERE NOT EXISTS (SELECT 1 FROM RPERIOD P WHERE P.ID = D.RPERIOD_ID)) T "
        "LEFT JOIN RPERIOD P ON P.ID = T.TARGET "
        "GROUP BY T.TARGET ORDER BY T.TARGET"));
    for (const QVariantList &row : rs.rows) {
        // TARGET is null only when RPERIOD is empty, as the fallback accepts any period. The LEFT
        // JOIN keeps that group in the result, and there are no dates to print for it.
        if (row.at(0).isNull()) {
            LogLine(QStringLiteral("Квитанций без рабочего периода: %1; в базе нет ни одного "
                                   "периода, куда их перенести: создайте период и повторите")
                        .arg(row.at(1).toInt()));
            continue;
        }
        LogLine(QStringLiteral("Квитанций несуществующих периодов: %1, переносятся в период %2 "
                               "(%3 - %4)")
                    .arg(row.at(1).toInt())
                    .arg(row.at(0).toInt())
                    .arg(row.at(2).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                         row.at(3).toDate().toString(QStringLiteral("dd.MM.yyyy"))));
    }
}

// An increment of 0 reads the generator without moving it. The name goes into the text as a quoted
// identifier, because an identifier cannot be a parameter.
qint64 generatorValue(Connection &db, const QString &generator)
{
    return db
        .select(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE")
                    .arg(corv::db::quoteIdentifier(generator)))
        .rows.first()
        .first()
        .toLongLong();
}

/** A trigger or procedure as the completion writes it. */
struct OwnObject
{
    // The word as captured from the script. It is compared case-sensitively with the constants
    // 'PROCEDURE' and 'TRIGGER' that the system-table queries return.
    QString kind;
    QString name;
    QString text; // "CREATE [OR ALTER] ..." as the completion sends it
};

/** Our objects, read from the completion's own EXECUTE STATEMENT texts. */
const QList<OwnObject> &ownObjects()
{
    // Parsed once, on the first call; later calls return the same list. The script stays the
    // single source of these texts, so a body changed there is compared and written in its new
    // form without a change here.
    static const QList<OwnObject> objects = [] {
        QList<OwnObject> out;
        // Captures the whole CREATE text, the kind and the name. The alternative for a doubled
        // quote lets the match run over quotes inside the body, so that it ends at the quote that
        // closes the literal.
        static const QRegularExpression statement(
            QStringLiteral("EXECUTE\\s+STATEMENT\\s+'(CREATE\\s+(?:OR\\s+ALTER\\s+)?"
                           "(PROCEDURE|TRIGGER)\\s+(\\w+)(?:[^']|'')*)'"));
        const QString script = CompletionStep().Script->join(u'\n');
        auto it = statement.globalMatch(script);
        while (it.hasNext()) {
            const auto m = it.next();
            // Inside the script's literal a quote is written twice; here it becomes one again,
            // which is the text the server gets to execute.
            out.append({m.captured(2), m.captured(3),
                        m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"))});
        }
        return out;
    }();
    return objects;
}

/** A body for comparing: from its first DECLARE or BEGIN on, without comments or blanks. */
QString normalBody(QString text)
{
    // The dot matches line breaks too, so a block comment over several lines is found whole. The
    // lazy repeat stops at the first closing mark, which keeps the code between two comments.
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/|--[^\\n]*"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression start(QStringLiteral("\\b(DECLARE|BEGIN)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Comments go first, since a BEGIN or DECLARE inside one would otherwise be taken for the
    // start of the body.
    text.remove(comments);
    // The script's text begins with a CREATE header that the stored source does not have; cutting
    // both at the same word makes them comparable.
    const auto m = start.match(text);
    if (m.hasMatch())
        text = text.mid(m.capturedStart());
    // simplified() turns tabs and line breaks into single blanks, which are then removed: "BEGIN",
    // a line break and "X = 1;" give "BEGINX=1;". Letter case still counts as a difference.
    return text.simplified().remove(u' ');
}

/** Replaces the foreign bodies by ours; the old body goes to the log, so nothing is lost. */
void replaceForeignBodies(Connection &db)
{
    for (const ForeignBody &f : ForeignBodies(db)) {
        for (const OwnObject &o : ownObjects()) {
            if (o.kind != f.kind || o.name != f.name)
                continue;
            QString text = o.text;
            // The object exists, so a plain CREATE would be refused: CREATE TRIGGER X becomes
            // CREATE OR ALTER TRIGGER X. The lookahead is there for texts that already say OR
            // ALTER.
            static const QRegularExpression create(QStringLiteral("^CREATE\\s+(?!OR\\s)"));
            text.replace(create, QStringLiteral("CREATE OR ALTER "));
            const bool procedure = f.kind == QLatin1String("PROCEDURE");
            const QString what =
                procedure ? QStringLiteral("Процедура") : QStringLiteral("Триггер");
            // The participle follows the gender of the Russian noun chosen above, feminine for the
            // procedure and masculine for the trigger.
            const QString replaced =
                procedure ? QStringLiteral("заменена") : QStringLiteral("заменён");
            try {
                // One transaction for each object, so that a refusal undoes no other replacement.
                // A refusal is logged and does not change the step's outcome; ForeignBodies keeps
                // listing the object, and NeedsCompletion therefore offers the completion again.
                Transaction tx(db);
                db.execute(tx, text);
                tx.commit();
                LogLine(QStringLiteral("%1 %2 с другим телом %3 телом программы; прежнее тело:")
                            .arg(what, f.name, replaced));
            } catch (const DatabaseError &e) {
                LogLine(QStringLiteral("%1 %2 с другим телом не %3:").arg(what, f.name, replaced));
                LogLines(e.message().split(u'\n'));
            }
            LogLines(f.source.split(u'\n'));
        }
    }
    // Ours under another name acts twice beside ours: it goes, its body in the log.
    for (const QString &name : DuplicateTriggers(db)) {
        // Read before the drop, because afterwards the trigger has no row in the system table to
        // read the body from.
        const auto old = db.select(
            QStringLiteral("SELECT CAST(SUBSTRING(RDB$TRIGGER_SOURCE FROM 1 FOR 8000) "
                           "AS VARCHAR(8000)) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N"),
            {{QStringLiteral("N"), name}});
        try {
            db.execute(QStringLiteral("DROP TRIGGER ") + corv::db::quoteIdentifier(name));
            LogLine(QStringLiteral("Триггер %1 делает то же, что триггер программы, и удалён; "
                                   "его тело:")
                        .arg(name));
        } catch (const DatabaseError &e) {
            LogLine(QStringLiteral("Триггер %1 делает то же, что триггер программы, и не удалён:")
                        .arg(name));
            LogLines(e.message().split(u'\n'));
        }
        LogLines(old.rows.value(0).value(0).toString().split(u'\n'));
    }
}

} // namespace

// Reads the stored sources in one query and then looks up each of our objects among them. An
// object the database lacks is left out: it is missing, not foreign.
QList<ForeignBody> ForeignBodies(Connection &db)
{
    const auto rs = db.select(QStringLiteral(
        "SELECT 'PROCEDURE', TRIM(RDB$PROCEDURE_NAME), "
        "CAST(SUBSTRING(RDB$PROCEDURE_SOURCE FROM 1 FOR 8000) AS VARCHAR(8000)) FROM "
        "RDB$PROCEDURES "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'TRIGGER', TRIM(RDB$TRIGGER_NAME), "
        "CAST(SUBSTRING(RDB$TRIGGER_SOURCE FROM 1 FOR 8000) AS VARCHAR(8000)) FROM RDB$TRIGGERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Keyed by kind and name, such as "TRIGGER:X", so that a procedure and a trigger of the same
    // name stay apart.
    QHash<QString, QString> source;
    for (const QVariantList &row : rs.rows)
        source.insert(row.at(0).toString() + u':' + row.at(1).toString(), row.at(2).toString());
    QList<ForeignBody> out;
    for (const OwnObject &o : ownObjects()) {
        const auto it = source.constFind(o.kind + u':' + o.name);
        if (it != source.cend() && normalBody(*it) != normalBody(o.text))
            out.append({o.kind, o.name, *it});
    }
    return out;
}

// Gives every table trigger a string of table, type and normalised body, and returns those not
// named as ours whose string equals one of ours. Ours are taken as the database stores them, not
// from the script, so replaceForeignBodies calls this after it has put our bodies in place.
QStringList DuplicateTriggers(Connection &db)
{
    // Triggers without a relation belong to no table and cannot double one of ours, so they are
    // left out.
    const auto rs = db.select(QStringLiteral(
        "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
        "CAST(SUBSTRING(RDB$TRIGGER_SOURCE FROM 1 FOR 8000) AS VARCHAR(8000)) FROM RDB$TRIGGERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IS NOT NULL"));
    QHash<QString, QString> meaningOfOurs; // name -> table|type|body
    // Filled in a first pass and judged in a second: the rows come in no set order, and a
    // duplicate may be read before the trigger of ours that it repeats.
    QList<std::pair<QString, QString>> all;
    QSet<QString> ours;
    for (const OwnObject &o : ownObjects())
        if (o.kind == QLatin1String("TRIGGER"))
            ours.insert(o.name);
    for (const QVariantList &row : rs.rows) {
        const QString name = row.at(0).toString();
        const QString meaning = row.at(1).toString() + u'|' + row.at(2).toString() + u'|' +
                                normalBody(row.at(3).toString());
        all.append({name, meaning});
        if (ours.contains(name))
            meaningOfOurs.insert(name, meaning);
    }
    QStringList out;
    const QList<QString> meanings = meaningOfOurs.values();
    for (const auto &[name, meaning] : all)
        if (!ours.contains(name) && meanings.contains(meaning))
            out << name;
    out.sort();
    return out;
}

// The comment on P_VERSION takes precedence over an old table. A comment written for another step
// does not match VerFrom and is passed over, so this step counts as not begun.
int CommandsDone(Connection &db, const tVerInfo &step)
{
    const auto rs = db.select(
        QStringLiteral("SELECT CAST(SUBSTRING(RDB$DESCRIPTION FROM 1 FOR 200) AS VARCHAR(200)) "
                       "FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_VERSION'"));
    if (!rs.rows.isEmpty()) {
        // "Basemover2: X 7" splits into three parts and gives 7 for the step from X. A null
        // comment gives no parts, and a text without the marker in first place is not taken for
        // progress.
        const QStringList parts =
            rs.rows.first().first().toString().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[0] == ProgressMarker && parts[1] == step.VerFrom)
            return parts[2].toInt();
    }
    // An earlier converter's table not taken over yet.
    if (progressTableExists(db))
        return qMax(0, progressFromTable(db, step));
    return 0;
}

// Collects pairs of generator and table from two sources, the generators' names and the code of
// triggers and procedures, and then measures each pair. Every call queries the tables themselves,
// so the cost grows with the number of pairs.
QList<GeneratorState> KeyGenerators(Connection &db)
{
    // Single-column integer primary keys: the keys a generator can feed.
    const auto keys = db.select(QStringLiteral(
        "SELECT TRIM(C.RDB$RELATION_NAME), TRIM(MIN(S.RDB$FIELD_NAME)) "
        "FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
        "  AND RF.RDB$FIELD_NAME = S.RDB$FIELD_NAME "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND F.RDB$FIELD_TYPE IN (7, 8, 16) "
        "GROUP BY C.RDB$RELATION_NAME HAVING COUNT(*) = 1"));
    // Table name to key column. A table without an entry here is passed over by both searches
    // below.
    QHash<QString, QString> keyOf;
    for (const QVariantList &row : keys.rows)
        keyOf.insert(row.at(0).toString(), row.at(1).toString());

    const auto generators =
        db.select(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // The generators that exist. Code may mention a name that does not, and reading its value
    // would fail.
    QSet<QString> known;
    for (const QVariantList &row : generators.rows)
        known.insert(row.at(0).toString());

    // A set, so a pair found by its name and again in code is measured once. One generator that
    // feeds two tables makes two pairs.
    QSet<std::pair<QString, QString>> pairs;
    for (const QString &g : std::as_const(known)) {
        if (g.startsWith(QLatin1String("GEN_")) && g.endsWith(QLatin1String("_ID"))) {
            // The prefix and suffix together take 7 characters: GEN_DOCU_ID has 11, so mid(4, 4)
            // gives DOCU.
            const QString table = g.mid(4, g.size() - 7);
            if (keyOf.contains(table))
                pairs.insert({g, table});
        }
    }
    // By what the code does, under any name.
    static const QRegularExpression assign(
        QStringLiteral("(NEW\\.)?\"?(\\w+)\"?\\s*=\\s*GEN_ID\\s*\\(\\s*\"?(\\w+)\"?\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    // The first column tells the two kinds apart. The second is the table for a trigger but the
    // procedure's own name for a procedure, from which the table has still to be cut.
    const auto code = db.select(
        QStringLiteral("SELECT 'T', TRIM(RDB$RELATION_NAME), "
                       "CAST(SUBSTRING(RDB$TRIGGER_SOURCE FROM 1 FOR 8000) AS VARCHAR(8000)) "
                       "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$RELATION_NAME IS NOT NULL "
                       "UNION ALL SELECT 'P', TRIM(RDB$PROCEDURE_NAME), "
                       "CAST(SUBSTRING(RDB$PROCEDURE_SOURCE FROM 1 FOR 8000) AS VARCHAR(8000)) "
                       "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$PROCEDURE_NAME STARTING WITH 'GET_' "
                       "AND RDB$PROCEDURE_NAME NOT STARTING WITH 'GET_MAX_'"));
    for (const QVariantList &row : code.rows) {
        const bool trigger = row.at(0).toString() == QLatin1String("T");
        QString table = row.at(1).toString();
        if (!trigger) {
            if (!table.endsWith(QLatin1String("_ID")))
                continue;
            // GET_DOCU_ID becomes DOCU by the same arithmetic as the generators' names above.
            table = table.mid(4, table.size() - 7);
        }
        const QString key = keyOf.value(table);
        if (key.isEmpty())
            continue;
        // One body may hold several assignments, so each match is looked at. NEW.ID =
        // GEN_ID(GEN_DOCU_ID, 1) captures "NEW.", "ID" and "GEN_DOCU_ID".
        auto it = assign.globalMatch(row.at(2).toString());
        while (it.hasNext()) {
            const auto m = it.next();
            // The pattern ignores case, while Firebird stores unquoted names in upper case;
            // without this a lower-case body would match no key and no generator.
            const QString target = m.captured(2).toUpper();
            const QString generator = m.captured(3).toUpper();
            // In a trigger the target must be the key column of the NEW row, so an assignment to a
            // variable does not count. In a procedure it must be named ID, whatever the table's
            // key column is called.
            const bool intoKey =
                trigger ? !m.captured(1).isEmpty() && target == key : target == QLatin1String("ID");
            if (intoKey && known.contains(generator))
                pairs.insert({generator, table});
        }
    }

    QList<GeneratorState> out;
    for (const auto &[generator, table] : std::as_const(pairs)) {
        GeneratorState s;
        s.generator = generator;
        s.table = table;
        s.value = generatorValue(db, generator);
        const QString key = corv::db::quoteIdentifier(keyOf.value(table));
        const QString from = corv::db::quoteIdentifier(table);
        // A key past the generator is found through the primary key's index; the largest key
        // (a scan) is read only then.
        const bool behind =
            !db.select(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 > :V").arg(from, key),
                       {{QStringLiteral("V"), s.value}})
                 .isEmpty();
        // With value 40 and keys up to 57 this is 57; with value 60 it stays 60. So value <
        // largestKey holds exactly for a generator that lags. An empty table has no key past the
        // value, and MAX is not asked of it.
        s.largestKey = behind ? db.select(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, from))
                                    .rows.first()
                                    .first()
                                    .toLongLong()
                              : s.value;
        out << s;
    }
    // The set has no fixed order; sorting makes the result and the log lines come out alike from
    // run to run.
    std::sort(out.begin(), out.end(), [](const GeneratorState &a, const GeneratorState &b) {
        return std::pair(a.generator, a.table) < std::pair(b.generator, b.table);
    });
    return out;
}

QList<GeneratorState> AdvanceGenerators(Connection &db)
{
    QList<GeneratorState> moved;
    for (GeneratorState s : KeyGenerators(db)) {
        // Generators level with their keys are left alone. For value 40 and largest key 57 the
        // increment below is 17, after which GEN_ID(..., 1) gives 58, the first unused key.
        if (s.value >= s.largestKey)
            continue;
        // GEN_ID moves at once and outside any transaction: a kill cannot undo it.
        db.select(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                      .arg(corv::db::quoteIdentifier(s.generator))
                      .arg(s.largestKey - s.value));
        LogLine(QStringLiteral("Генератор %1 поднят с %2 до %3 (наибольший ключ %4)")
                    .arg(s.generator)
                    .arg(s.value)
                    .arg(s.largestKey)
                    .arg(s.table));
        // Read back after the log line, which needs the old value, so that the caller gets what
        // the generator really holds now.
        s.value = generatorValue(db, s.generator);
        moved << s;
    }
    return moved;
}

// The preparations come before the count is read, and the generators are moved again after the
// last command. An exception on the way leaves the commits made so far in place, and the next call
// resumes from them.
Outcome RunStep(Connection &db, const tVerInfo &step, const Hooks &hooks)
{
    const QStringList &script = *step.Script;
    const int n = CommandCount(script);
    Outcome out;
    // Hooks are optional, and calling an empty std::function throws, so both lambdas test before
    // they call.
    auto info = [&](const QString &text) {
        if (hooks.info)
            hooks.info(text);
    };
    auto progress = [&](int k) {
        if (hooks.progress)
            hooks.progress(k, n);
    };

    // Gives the display the total at once, before the preparations, which can take time.
    progress(0);
    info(QStringLiteral("Подождите, идет процесс преобразования..."));

    takeOverProgressTable(db, step);
    // A run killed after its last commit but before its generators were moved: the next run
    // (or, at the last version, the completion that this offers) moves them first.
    AdvanceGenerators(db);
    // Steps are told apart by address here, so a caller must pass CompletionStep() itself and not
    // a copy. The orphans are logged now because the commands below are what moves them.
    if (&step == &CompletionStep())
        logOrphanOrders(db);

    // A recorded count above the script's length is held to n, and then the loop has nothing to
    // run. With 12 commands and 5 done, firstCommand is 6 and the loop runs 6 to 12.
    const int done = qMin(CommandsDone(db, step), n);
    out.firstCommand = done + 1;
    progress(done);

    QStringList command;
    for (int k = done + 1; k <= n; ++k) {
        info(QStringLiteral("Выполняется команда %1 из %2").arg(k).arg(n));
        ExtractCommand(script, k, command);
        const QString text = CommandText(command);
        // The commands share the session's connection: a connection each cost more than most
        // commands. A command refused on a connection that has run others is tried once more
        // on a fresh one (as every command used to run), so that what the attachment keeps of
        // earlier commands (objects it still holds in use) never fails a step. A retry the
        // operator asks for runs on a fresh connection too.
        bool fresh = false;
        // True for the automatic retry only, whose command is in the log already. It is reset on
        // each pass, so a retry the operator asks for writes the command again.
        bool logged = false;
        for (;;) {
            if (!logged) {
                LogLine(QStringLiteral("Команда %1").arg(k));
                LogLines(command);
            }
            logged = false;
            try {
                // The reconnect stands inside the try, so a DatabaseError from it is handled like
                // a refusal of the command.
                if (fresh)
                    reopen(db);
                Transaction tx(db);
                db.execute(tx, text);
                // The last command clears the progress with its own commit: nothing is left.
                recordProgress(db, tx, step, k == n ? 0 : k);
                tx.commit();
                break;
            } catch (const DatabaseError &e) {
                // The first failure, on the shared connection, is neither counted in errors nor
                // shown through the hook. From the second on, fresh is true and each failure goes
                // to the operator.
                if (!fresh) {
                    fresh = true;
                    logged = true;
                    LogLine(QStringLiteral("Повтор команды %1 на новом подключении после ошибки:")
                                .arg(k));
                    LogLines(e.message().split(u'\n'));
                    continue;
                }
                ++out.errors;
                const ErrorChoice choice =
                    hooks.failed ? hooks.failed(step, k, text, e.message()) : ErrorChoice::Abort;
                if (choice == ErrorChoice::Abort) {
                    // Leave the window connected when the server lets us.
                    try {
                        // A failed reconnect is swallowed here: the hook has already had the
                        // command's error, and the caller can learn the connection's state from
                        // isOpen().
                        if (!db.isOpen())
                            reopen(db);
                    } catch (const DatabaseError &) {
                    }
                    // completed stays false. The recorded count still stands at the last committed
                    // command, so the next run begins with the one that failed.
                    return out;
                }
            }
        }
        // Reached only after the commit, so the display does not run ahead of the database.
        progress(k);
    }

    // The commands may have added rows with keys of their own, so the generators are compared with
    // the tables once more.
    AdvanceGenerators(db);
    if (&step == &CompletionStep())
        replaceForeignBodies(db);
    out.completed = true;
    return out;
}

bool NeedsCompletion(Connection &db, const QString &version)
{
    if (!IsLastVersion(version))
        return false;
    // Any one of these is enough. A count above 0 for the completion means that an earlier run of
    // it stopped partway.
    if (!corv::db::schema::missingObjects(db).isEmpty() || progressTableExists(db) ||
        CommandsDone(db, CompletionStep()) > 0 || !ForeignBodies(db).isEmpty() ||
        !DuplicateTriggers(db).isEmpty())
        return true;
    // Asked last, since it queries table after table; a lack found above spares that work.
    for (const GeneratorState &s : KeyGenerators(db))
        if (s.value < s.largestKey)
            return true;
    return false;
}

Outcome RunStepAndComplete(Connection &db, const tVerInfo &step, const Hooks &hooks)
{
    Outcome out = RunStep(db, step, hooks);
    // A stopped step must not be followed by anything, and the completion does not follow itself.
    if (!out.completed || &step == &CompletionStep())
        return out;
    // The version is asked of the database after the run, because the step may have changed what
    // P_VERSION returns.
    const auto rs = db.executeProcedure(QStringLiteral("P_VERSION"));
    const QString version = rs.rows.isEmpty() ? QString() : rs.rows.first().first().toString();
    if (!NeedsCompletion(db, version))
        return out;
    const Outcome more = RunStep(db, CompletionStep(), hooks);
    // One outcome stands for both runs: 1 error in the step and 2 in the completion give 3.
    // firstCommand stays that of the step.
    out.completed = more.completed;
    out.errors += more.errors;
    return out;
}

} // namespace basemover::conversion
