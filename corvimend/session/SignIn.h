#pragma once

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
 * Notes a wrong password of operator `id` in SIGNIN_FAIL (with this computer's name) and
 * returns the operator's wrong passwords of the last quarter of an hour, this one included;
 * the notes of every workstation count. Without the table (a database not yet completed)
 * nothing is noted and 1 is returned.
 */
int NoteFailedSignIn(corv::db::Connection &db, int id);

/**
 * For the administrator: the wrong passwords noted since an administrator last saw them,
 * as a text to show ("" when there are none); they count as seen from then on.
 */
QString FailedSignInsReport(corv::db::Connection &db);
