#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

struct TGL;

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
}

/** The state texts of a working period in the period windows. */
inline const QString PeriodOpenText = QStringLiteral("--- ОТКРЫТ ---");
inline const QString PeriodClosedText = QStringLiteral("<< ЗАКРЫТ >>");
/** "--- ОТКРЫТ ---" for ACT "*", "<< ЗАКРЫТ >>" for "#", empty for anything else. */
QString PeriodStatusText(const QVariant &act);
/** Whether ACT marks an open period ("*"). */
bool IsPeriodOpen(const QVariant &act);

/** Periods of the chooser and of the manager, in the order they follow one another. */
QString ChoosePeriodSql();
QString PeriodManSql();
/** Fields of the chooser's list: the dates and the state, ID and ACT hidden. */
void DeclareChoosePeriodFields(corv::data::CachedList &list);
/** Fields of the manager's list, which also stores new and deleted periods in RPERIOD. */
void DeclarePeriodManFields(corv::data::CachedList &list);

struct PeriodDates
{
    QDate date1;
    QDate date2;
};

/** The last day of the month that contains `date`. */
QDate LastDayOfMonth(const QDate &date);
/** The whole month of `today`: what the new period dialog offers. */
PeriodDates MonthOf(const QDate &today);
/**
 * The end date passed to P_PERIOD_CLOSE for a period ending `date2`: the last day of the
 * month that contains the following day (31 January → 29 February in a leap year).
 */
QDate CloseEndDate(const QDate &date2);
/**
 * The period created after a last period ending `lastDate2`: from the following day to the
 * end of that day's month. Starting on the following day keeps periods from sharing days
 * (10–20 March is followed by 21–31 March), so no document date is counted twice.
 */
PeriodDates NextPeriodDates(const QDate &lastDate2);
/**
 * Why the dates cannot make a period; empty when they can. With `lastDate2`, the end of the
 * last period, the new one must start after it: shared days would count documents twice.
 */
QString CheckPeriodDates(const QDate &date1, const QDate &date2, const QDate &lastDate2 = QDate());

/** The delete rights a period's deletion needs: it deletes both kinds of documents. */
bool MayDeletePeriod(const TGL &gl);
/**
 * Closes period `id` through P_PERIOD_CLOSE with `endDate` (CloseEndDate of its end) unless
 * it is closed already or an earlier period is still open: closing out of order would form
 * the opening balances from balances that are not final. Checks and closing run in one
 * transaction. Returns why it was refused; empty when the period was closed.
 */
QString ClosePeriod(corv::db::Connection &db, int id, const QDate &endDate);
/** Reopens period `id` through P_PERIOD_OPEN. */
void OpenPeriod(corv::db::Connection &db, int id);
/** A new period's key from GET_RPERIOD_ID. */
int NewPeriodId(corv::db::Connection &db);

/** Appends a new open period to the manager's list (not yet stored). */
void AppendPeriod(corv::data::CachedList &list, int id, const PeriodDates &dates, bool first);
/**
 * Stores the list's pending insert or delete. A refusal rereads the list as the database
 * holds it, back on the period `keepId`, and is thrown for the error windows.
 */
void ApplyPeriodChanges(corv::data::CachedList &list, const QVariant &keepId);
/**
 * Deletes the list's current period with its documents. Refused, as ApplyPeriodChanges
 * refuses, when the period holds other documents than the list shows: another workstation
 * added or deleted some since it was read.
 */
void DeletePeriod(corv::data::CachedList &list);

/** The chooser's Ok: the selected period becomes current; an empty list leaves none. */
void ChooseCurrentPeriod(TGL &gl, const corv::data::CachedList &list);
/**
 * Reads the current period's row (dates and state) again into `gl`: another workstation may
 * have closed, reopened or deleted it since it was read. A period that is gone leaves none
 * current. Returns whether the period still exists.
 */
bool ReloadCurrentPeriod(TGL &gl, corv::db::Connection &db);
/** Why a document cannot be created in the current period; empty when it can. */
QString NewDocumentRefusal(const TGL &gl);
