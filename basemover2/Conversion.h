#pragma once

#include "Steps.h"

#include <QString>
#include <functional>

namespace corv::db {
class Connection;
}

/**
 * The run of one conversion step. Every command commits in a transaction of its own together
 * with the number of the last command done, kept as the comment of P_VERSION (a procedure
 * every version has); a run after a failed or killed one therefore starts at the command that
 * failed, and no command ever runs twice. The step's last command clears the comment in its
 * own commit. No table is created or dropped per run: dropping a table is not safe against a
 * kill in this engine.
 */
namespace basemover::conversion {

/** The progress table of earlier converters; a leftover one is taken over and removed. */
inline constexpr QLatin1String ProgressTable("BM_PROGRESS");

/**
 * A generator that feeds a key: its value and the table's largest key when that is past it
 * (the value otherwise: finding the largest key costs a scan, finding one past the value an
 * index lookup).
 */
struct GeneratorState
{
    QString generator;
    QString table;
    qint64 value = 0;
    qint64 largestKey = 0;
};

/**
 * Every generator that feeds a key: one named GEN_<table>_ID, or one that a trigger of a
 * table puts into the primary key (NEW.<key> = GEN_ID(...)), or that GET_<table>_ID returns.
 */
QList<GeneratorState> KeyGenerators(corv::db::Connection &connection);

/** Moves every generator behind its table's largest key up to it; returns those moved. */
QList<GeneratorState> AdvanceGenerators(corv::db::Connection &connection);

/** What the user chose for a failed command: try it again, or end the run. */
enum class ErrorChoice { Retry, Abort };

struct Hooks
{
    /** Text for the info label, shown at once. */
    std::function<void(const QString &)> info;
    /** Commands done of all. */
    std::function<void(int done, int count)> progress;
    /** A command failed (nothing of it stayed); absent means Abort. */
    std::function<ErrorChoice(const tVerInfo &step, int k, const QString &command,
                              const QString &error)>
        failed;
};

struct Outcome
{
    /** Every command of the step has committed. */
    bool completed = false;
    /** Failed attempts, retried ones included. */
    int errors = 0;
    /** The command a resumed run started at (1 for a fresh one). */
    int firstCommand = 1;
};

/** The last command of step already done in the database (0 when none). */
int CommandsDone(corv::db::Connection &connection, const tVerInfo &step);

/** A trigger or procedure the completion writes whose body in the database is not ours. */
struct ForeignBody
{
    QString kind; // "PROCEDURE" or "TRIGGER"
    QString name;
    QString source; // the stored body (its first 8000 characters), for the log
};

/**
 * Our triggers and procedures (those the completion writes) that the database holds under
 * their names with another body. Bodies are compared without comments and blank space.
 */
QList<ForeignBody> ForeignBodies(corv::db::Connection &connection);

/**
 * Triggers of the workshop's that are ours under another name: the same table, the same
 * events and our body. With ours beside them they would act twice (a counter counts twice).
 */
QStringList DuplicateTriggers(corv::db::Connection &connection);

/**
 * Runs step on an open connection, from the first command not yet done. Log failures and
 * failures outside a command (the bookkeeping, reconnecting) throw; the database's refusal of
 * a command goes to hooks.failed.
 */
Outcome RunStep(corv::db::Connection &connection, const tVerInfo &step, const Hooks &hooks);

/**
 * The database is at the last version and lacks some of what the completion adds, or still
 * holds an earlier converter's progress table, or a generator stands behind its table.
 */
bool NeedsCompletion(corv::db::Connection &connection, const QString &version);

/**
 * Runs step; when that brings the database to the last version and it is not complete, the
 * completion follows in the same run (its errors added, completed only when both are).
 */
Outcome RunStepAndComplete(corv::db::Connection &connection, const tVerInfo &step,
                           const Hooks &hooks);

} // namespace basemover::conversion
