/*
 * Runs the SQL commands of a conversion step one by one and records in BM_PROGRESS how many have
 * committed, so that a broken run can resume. RunStep asks CommandsDone where to start, resets the
 * table for a fresh start, then executes each command together with its count. RunStepAndComplete
 * wraps RunStep and may append the completion step. Both work on the caller's connection, which
 * RunStep closes and reopens along the way.
 */
#include "Conversion.h"

#include "RoutsLog.h"
#include "db/Connection.h"
#include "db/SchemaCompleteness.h"

namespace conversion {

using corv::db::Connection;
using corv::db::DatabaseError;
using corv::db::Transaction;

namespace {

bool progressTableExists(Connection &db)
{
    // Firebird stores unquoted identifiers in upper case, so the name compared here has to be
    // upper case too.
    const auto rs = db.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                             "WHERE RDB$RELATION_NAME = :NAME"),
                              {{QStringLiteral("NAME"), QString(ProgressTable)}});
    return rs.rows.first().first().toInt() > 0;
}

/** Makes the table hold exactly one row for step with 0 commands done. */
void startProgress(Connection &db, const tVerInfo &step)
{
    // The table is created ahead of tx because Firebird cannot use a new table inside the
    // transaction that creates it.
    if (!progressTableExists(db))
        db.execute(QStringLiteral("CREATE TABLE BM_PROGRESS ("
                                  "VER_FROM VARCHAR(20) NOT NULL, CMD_DONE INTEGER NOT NULL)"));
    Transaction tx(db);
    db.execute(tx, QStringLiteral("DELETE FROM BM_PROGRESS"));
    db.execute(tx, QStringLiteral("INSERT INTO BM_PROGRESS (VER_FROM, CMD_DONE) VALUES (:V, 0)"),
               {{QStringLiteral("V"), step.VerFrom}});
    tx.commit();
}

void reopen(Connection &db)
{
    const corv::db::ConnectParams params = db.params();
    db.close();
    db.open(params);
}

} // namespace

int CommandsDone(Connection &db, const tVerInfo &step)
{
    if (!progressTableExists(db))
        return 0;
    const auto rs = db.select(QStringLiteral("SELECT MAX(CMD_DONE) FROM BM_PROGRESS "
                                             "WHERE VER_FROM = :V"),
                              {{QStringLiteral("V"), step.VerFrom}});
    // MAX without a matching row still yields one row holding NULL, which toInt() turns into 0. A
    // row left by another step therefore counts as nothing done.
    return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toInt();
}

Outcome RunStep(Connection &db, const tVerInfo &step, const Hooks &hooks)
{
    const QStringList &script = *step.Script;
    const int n = CommandCount(script);
    Outcome out;
    auto info = [&](const QString &text) {
        if (hooks.info)
            hooks.info(text);
    };
    auto progress = [&](int k) {
        if (hooks.progress)
            hooks.progress(k, n);
    };

    progress(0);
    info(QStringLiteral("Подождите, идет процесс преобразования..."));

    const int done = CommandsDone(db, step);
    if (done == 0)
        startProgress(db, step);
    // With 2 of 5 commands done the loop runs 3, 4 and 5. With 5 of 5 done, as when only the final
    // drop failed, it runs none and goes straight to the cleanup.
    out.firstCommand = done + 1;
    progress(done);

    QStringList command;
    for (int k = done + 1; k <= n; ++k) {
        info(QStringLiteral("Выполняется команда %1 из %2").arg(k).arg(n));
        ExtractCommand(script, k, command);
        const QString text = CommandText(command);
        for (;;) {
            LogLine(QStringLiteral("Команда %1").arg(k));
            LogLines(command);
            try {
                // A DatabaseError from reconnecting lands in the same catch as one from the
                // command and gets the same retry choice.
                reopen(db);
                Transaction tx(db);
                db.execute(tx, text);
                // No WHERE is needed, as startProgress left exactly one row. Sharing tx with the
                // command keeps the count from diverging from the work done.
                db.execute(tx, QStringLiteral("UPDATE BM_PROGRESS SET CMD_DONE = :K"),
                           {{QStringLiteral("K"), k}});
                tx.commit();
                break;
            } catch (const DatabaseError &e) {
                ++out.errors;
                const ErrorChoice choice =
                    hooks.failed ? hooks.failed(step, k, text, e.message()) : ErrorChoice::Abort;
                if (choice == ErrorChoice::Abort) {
                    // Leave the window connected when the server lets us.
                    try {
                        if (!db.isOpen())
                            reopen(db);
                    } catch (const DatabaseError &) {
                    }
                    return out;
                }
            }
        }
        progress(k);
    }

    reopen(db);
    // The step is done; its bookkeeping must not outlive it.
    db.execute(QStringLiteral("DROP TABLE BM_PROGRESS"));
    reopen(db);
    out.completed = true;
    return out;
}

bool NeedsCompletion(Connection &db, const QString &version)
{
    return IsLastVersion(version) && !corv::db::schema::missingObjects(db).isEmpty();
}

Outcome RunStepAndComplete(Connection &db, const tVerInfo &step, const Hooks &hooks)
{
    Outcome out = RunStep(db, step, hooks);
    // Compared by address: the completion is recognised only if the caller passes the very object
    // that CompletionStep() returns.
    if (!out.completed || &step == &CompletionStep())
        return out;
    const auto rs = db.executeProcedure(QStringLiteral("P_VERSION"));
    const QString version = rs.rows.isEmpty() ? QString() : rs.rows.first().first().toString();
    if (!NeedsCompletion(db, version))
        return out;
    const Outcome more = RunStep(db, CompletionStep(), hooks);
    // firstCommand stays that of the first run.
    out.completed = more.completed;
    out.errors += more.errors;
    return out;
}

} // namespace conversion
