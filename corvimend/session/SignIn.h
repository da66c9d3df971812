#pragma once

#include <QString>
#include <QVariant>

namespace corv::data {
class CachedList;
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
