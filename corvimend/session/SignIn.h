#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
}

/** How checking the chosen operator ended. */
enum class SignInResult { Ok, NotFound, WrongPassword };

/**
 * The rule behind the sign-in dialog's Ok. Finds operator `id` in `operators` (the list of
 * DM->cdsPriemschikLU) and checks the entered password against its PASSWD; on success sets
 * GL's operator (`name` is the text the list showed), role and ten rights. NotFound and
 * WrongPassword change nothing in GL. The password is never logged or shown.
 */
SignInResult SignInOperator(corv::data::CachedList &operators, int id, const QString &name,
                            const QString &password);

/** A rights column grants the right when its text begins with T, t, Y or y. */
bool RightGranted(const QVariant &value);

/**
 * The wait after a wrong password, longer after each one: `failures` recent wrong passwords
 * of the operator (this one included) give 0.5, 1, 2, 4 and at most 5 seconds.
 */
int SignInDelayMs(int failures);

/**
 * The lockout: this many wrong passwords of one operator within the last SignInWindowMinutes,
 * at any workstation, refuse that operator's sign-in until fewer than this many are left there.
 */
constexpr int SignInLockFailures = 10;
constexpr int SignInWindowMinutes = 15;

/**
 * Until when sign-in is refused, given the times of the operator's wrong passwords (any order)
 * and the time now on the same clock; invalid when it is not refused. Refused tries are not
 * noted, so the lockout ends by itself even while someone keeps trying.
 */
QDateTime SignInLockedUntil(const QList<QDateTime> &failures, const QDateTime &now);

/**
 * SignInLockedUntil for operator `id` from SIGNIN_FAIL, on the database server's clock (the one
 * that stamps FAILED_AT). Without the table (a database not yet completed) it is never locked.
 */
QDateTime SignInLockedUntil(corv::db::Connection &db, int id);

/** The refusal during a lockout; the time is rounded up to the minute, so that it is true. */
QString SignInLockedText(const QString &name, const QDateTime &until);

/**
 * Notes a wrong password of operator `id` in SIGNIN_FAIL (with this computer's name) and
 * returns the operator's wrong passwords of the last SignInWindowMinutes, this one included;
 * the notes of every workstation count. Without the table (a database not yet completed)
 * nothing is noted and 1 is returned.
 */
int NoteFailedSignIn(corv::db::Connection &db, int id);

/**
 * For the administrator: the wrong passwords noted since an administrator last saw them,
 * as a text to show ("" when there are none); they count as seen from then on.
 */
QString FailedSignInsReport(corv::db::Connection &db);
