#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
}

// Rules of the directory windows and record dialogs that need no window.

/** Code of a new record from the table's largest code: 1 for an empty table (null). */
int NextCodeAfter(const QVariant &maxId);
/** Runs the GET_MAX_..._ID procedure and gives the code of a new record. */
int NextCode(corv::db::Connection &connection, const QString &maxIdProcedure);

/** A value the record must have, with the label that names it in the message. */
struct RequiredValue
{
    QString text;
    QString label;
};
/**
 * "Заполните поля:\r\r" followed by the label of every blank value, in order, each followed
 * by "\r"; empty when nothing is blank.
 */
QString MissingFieldsMessage(const QList<RequiredValue> &values);
/** The same message with its own header and line end (the goods dialog's "\n\r"). */
QString MissingFieldsMessage(const QList<RequiredValue> &values, const QString &header,
                             const QString &lineEnd);

/**
 * The list query ordered by `field`: every line holding "ORDER BY" keeps what stands in front
 * of it and ends with "ORDER BY " + field. The field comes from the window's own settings and
 * must be a plain column name; anything else throws AppError.
 */
QString SortedSql(const QString &sql, const QString &field);

/**
 * Compares two texts the way the database orders the directory columns: their
 * Windows-1251 codes byte by byte (the tables' default collation), trailing spaces ignored
 * as Firebird pads the shorter text. So "Ё" sorts before "А", and capitals before small letters.
 */
int CompareLikeDatabase(const QString &a, const QString &b);

/**
 * The nearest match of the fast find: the first row, in the list's current order, whose value
 * of `field` is not less than `text` (nulls, which the database sorts first, never are).
 * Numbers and dates compare as such: a text that is no number or date matches nothing.
 * -1 when no row qualifies.
 */
int NearestMatchRow(const corv::data::CachedList &list, const QString &field, const QString &text);

/**
 * Whether `email` looks like an address (name@domain.tld, no spaces), a light check that
 * catches slips; whether the mailbox exists only a message can tell.
 */
bool IsPlausibleEmail(const QString &email);
/** The message for an e-mail that fails IsPlausibleEmail(). */
QString EmailRefusal(const QString &email);

/** The ten rights columns of PRIEMSCHIK in the order of the operator dialog. */
const QStringList &RightsColumns();
/** The rights a role fills in, parallel to RightsColumns(): "T" or "F"; empty for others. */
QStringList RolePreset(int roleId);

/**
 * PASSWD to store when an operator's record is saved. A typed password is stored in its
 * protected form; an empty box keeps the stored value, except that a clear value left by an
 * older version (it is the password itself) is replaced by its protected form.
 */
QVariant PasswordToStore(const QVariant &stored, const QString &typed);

/**
 * Why a service or product may not be stored in the group `groupId` of `groupTable`
 * (USLUGAGR, PRODUCTGR): orders offer only records whose group is bound to their kind, so a
 * record in the root group or in any group without a kind would be offered nowhere. The
 * message says where the record must go; empty when the group has a kind.
 */
QString GroupKindRefusal(corv::db::Connection &connection, const QString &groupTable,
                         const QVariant &groupId, const QString &what);
