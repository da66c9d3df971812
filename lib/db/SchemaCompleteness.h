#pragma once

#include <QStringList>

namespace corv::db {

class Connection;

/**
 * What the programs need of a CM_1.1.6 database beyond the tables of the version itself.
 * Workshops' databases reached that version through earlier converters and lack these;
 * Basemover2's completion adds each one where it is missing.
 */
namespace schema {

/** Width of PRIEMSCHIK.PASSWD that holds the protected form of a password. */
inline constexpr int PasswordWidth = 128;

/**
 * The missing objects, named for the user ("процедура P_PERIOD_CLOSE"), in the order the
 * completion adds them; empty when the database is complete. With programOnly, only what
 * Corvimend cannot work without (indexes and the password width left out: the one costs
 * speed only, the other Corvimend widens itself).
 */
QStringList missingObjects(Connection &db, bool programOnly = false);

/** Characters PRIEMSCHIK.PASSWD holds (0 when the column is missing). */
int passwordColumnWidth(Connection &db);

/**
 * Widens PRIEMSCHIK.PASSWD to PasswordWidth when it is narrower, in a transaction of its
 * own. Widening keeps every stored value. Returns true when it changed the column.
 */
bool widenPasswordColumn(Connection &db);

/**
 * Moves the documents counted per period since the last time into RPERIOD.DOCU_CNT and
 * DOCS_CNT (P_RPERIOD_CNT_FOLD), so that the columns themselves are current for whoever reads
 * them alone. Best effort: when another workstation does the same at that moment, the counts
 * simply wait for the next time; they are exact either way (periodCountSql).
 */
void foldPeriodCounts(Connection &db);

/** DOCU_CNT or DOCS_CNT (`column`) of the period row `alias` as the documents count it. */
QString periodCountSql(const QString &column, const QString &alias);

} // namespace schema
} // namespace corv::db
