/*
 * Checks an operator's password, fills the global GL with the operator, role and rights, and keeps
 * the wrong passwords in the SIGNIN_FAIL table. NoteFailedSignIn adds a row and returns a recent
 * count of the kind SignInDelayMs takes. The database form of SignInLockedUntil reads the same
 * rows and leaves the decision to the form that works on plain times. SignInOperator itself
 * neither asks about the lockout nor notes a failure, so both are up to its caller.
 */
#include "SignIn.h"

#include "Global.h"
#include "PasswordHash.h"
#include "common/RoutsString.h"
#include "data/CachedList.h"
#include "db/Connection.h"

#include <QDateTime>
#include <QSysInfo>
#include <algorithm>
#include <functional>

namespace {

const QString IdField = QStringLiteral("ID");

/** The rights columns and the GL flags they fill. */
struct Right
{
    const char *column;
    bool TGL::*flag;
};

// SignInOperator walks this table, so a further right needs a row here to be filled at sign-in.
const Right Rights[] = {
    {"ZAK_VIEW", &TGL::ZakView},       {"ZAK_INSERT", &TGL::ZakInsert},
    {"ZAK_EDIT", &TGL::ZakEdit},       {"ZAK_DELETE", &TGL::ZakDelete},
    {"SKL_VIEW", &TGL::SklView},       {"SKL_INSERT", &TGL::SklInsert},
    {"SKL_EDIT", &TGL::SklEdit},       {"SKL_DELETE", &TGL::SklDelete},
    {"DOSTUP_BOOK", &TGL::DostupBook}, {"DOSTUP_BOOKUSER", &TGL::DostupBookUser},
};

} // namespace

bool RightGranted(const QVariant &value)
{
    return FlagIsTrue(value);
}

SignInResult SignInOperator(corv::data::CachedList &operators, int id, const QString &name,
                            const QString &password)
{
    int row = operators.findRow(IdField, id);
    if (row < 0)
        return SignInResult::NotFound;
    if (!CheckPassword(password, operators.valueAt(row, QStringLiteral("PASSWD"))))
        return SignInResult::WrongPassword;

    GL.OperatorId = id;
    GL.OperatorName = name;
    // A row gone by now would leave the rights as they were and show no role.
    row = operators.findRow(IdField, id);
    if (row < 0) {
        GL.RoleName = QStringLiteral("-");
        return SignInResult::Ok;
    }
    GL.RoleId = operators.valueAt(row, QStringLiteral("ROLE_ID")).toInt();
    GL.RoleName = operators.valueAt(row, QStringLiteral("ROLE_NAME")).toString();
    // Each flag is overwritten with true or false through its member pointer, so no right of a
    // previously signed-in operator survives this loop.
    for (const Right &r : Rights)
        GL.*r.flag = RightGranted(operators.valueAt(row, QLatin1String(r.column)));
    return SignInResult::Ok;
}

int SignInDelayMs(int failures)
{
    if (failures <= 0)
        return 0;
    // Doubles from 500 ms: failures 1 to 4 shift by 0 to 3 and give 500, 1000, 2000 and 4000. From
    // 5 on the shift stays at 4 and the resulting 8000 is cut to 5000; the inner limit also keeps
    // a large count from overflowing the shift.
    return std::min(5000, 500 << std::min(failures - 1, 4));
}

QDateTime SignInLockedUntil(const QList<QDateTime> &failures, const QDateTime &now)
{
    if (!now.isValid())
        return QDateTime();
    QList<QDateTime> recent;
    // The comparison below is strict, as in the SQL queries: a failure exactly 15 minutes old no
    // longer counts.
    const QDateTime from = now.addSecs(-60 * SignInWindowMinutes);
    for (const QDateTime &t : failures)
        if (t.isValid() && t > from)
            recent << t;
    if (recent.size() < SignInLockFailures)
        return QDateTime();
    // Refused until fewer than the limit are left in the window: the limit-th newest ages out.
    std::sort(recent.begin(), recent.end(), std::greater<>());
    // Newest first, index 9 is the tenth newest. With 12 failures a minute apart from 12:00 to
    // 12:11 that is 12:02, so the lockout ends at 12:17, when only the nine from 12:03 on are
    // still in the window.
    return recent[SignInLockFailures - 1].addSecs(60 * SignInWindowMinutes);
}

QDateTime SignInLockedUntil(corv::db::Connection &db, int id)
{
    try {
        corv::db::Transaction tx(db);
        // RDB$DATABASE has a single row, so the LEFT JOIN returns the server's time even when the
        // operator has no recent failure. FAILED_AT is null then, becomes an invalid time and is
        // skipped by the other overload.
        const corv::db::ResultSet rows = db.select(
            tx,
            QStringLiteral("SELECT FAILED_AT, CURRENT_TIMESTAMP AS NOW_AT FROM RDB$DATABASE "
                           "LEFT JOIN SIGNIN_FAIL ON PRIEMSCHIK_ID = :ID "
                           "AND FAILED_AT > DATEADD(%1 MINUTE TO CURRENT_TIMESTAMP)")
                .arg(-SignInWindowMinutes),
            {{QStringLiteral("ID"), id}});
        tx.commit();
        QList<QDateTime> failures;
        for (int i = 0; i < rows.rows.size(); ++i)
            failures << rows.value(i, QStringLiteral("FAILED_AT")).toDateTime();
        return SignInLockedUntil(failures, rows.value(0, QStringLiteral("NOW_AT")).toDateTime());
    } catch (const corv::db::DatabaseError &) {
        return QDateTime();
    }
}

QString SignInLockedText(const QString &name, const QDateTime &until)
{
    QDateTime shown = until;
    const QTime t = until.time();
    // 21:14:00 stays 21:14, while 21:14:05 becomes 21:15. Adding the minute to a date and time,
    // not to a bare time, carries 23:59:30 over to 00:00 of the next day.
    if (t.second() != 0 || t.msec() != 0)
        shown = QDateTime(until.date(), QTime(t.hour(), t.minute())).addSecs(60);
    return QStringLiteral("Слишком много неверных паролей. Вход для «%1» возможен после %2.")
        .arg(name, shown.toString(QStringLiteral("HH:mm")));
}

int NoteFailedSignIn(corv::db::Connection &db, int id)
{
    try {
        corv::db::Transaction tx(db);
        db.execute(tx,
                   QStringLiteral("INSERT INTO SIGNIN_FAIL (PRIEMSCHIK_ID, WORKSTATION) "
                                  "VALUES (:ID, :WS)"),
                   {{QStringLiteral("ID"), id},
                    {QStringLiteral("WS"), QSysInfo::machineHostName().left(60)}});
        // Counted in the transaction of the insert, so the row just added is part of the result.
        const int recent =
            db.select(tx,
                      QStringLiteral("SELECT COUNT(*) FROM SIGNIN_FAIL WHERE PRIEMSCHIK_ID = :ID "
                                     "AND FAILED_AT > DATEADD(%1 MINUTE TO CURRENT_TIMESTAMP)")
                          .arg(-SignInWindowMinutes),
                      {{QStringLiteral("ID"), id}})
                .rows.value(0)
                .value(0)
                .toInt();
        tx.commit();
        return std::max(1, recent);
    } catch (const corv::db::DatabaseError &) {
        return 1;
    }
}

QString FailedSignInsReport(corv::db::Connection &db)
{
    try {
        corv::db::Transaction tx(db);
        // The LEFT JOIN keeps failures whose operator is no longer in PRIEMSCHIK; their line shows
        // an empty name.
        const corv::db::ResultSet rows = db.select(
            tx, QStringLiteral("SELECT F.FAILED_AT, F.WORKSTATION, P.FIO FROM SIGNIN_FAIL F "
                               "LEFT JOIN PRIEMSCHIK P ON P.ID = F.PRIEMSCHIK_ID "
                               "WHERE F.SEEN = 'F' ORDER BY F.FAILED_AT DESC"));
        if (rows.isEmpty())
            return QString();
        // Marks the unseen rows beyond the ten listed below too, so later reports do not bring
        // them up again.
        db.execute(tx, QStringLiteral("UPDATE SIGNIN_FAIL SET SEEN = 'T' WHERE SEEN = 'F'"));
        tx.commit();
        QStringList lines;
        lines << QStringLiteral("Неудачные попытки входа (неверный пароль) с прошлого "
                                "просмотра: %1.")
                     .arg(rows.rows.size());
        constexpr int Shown = 10;
        for (int i = 0; i < std::min<int>(Shown, rows.rows.size()); ++i) {
            lines << QStringLiteral("%1 — %2, рабочее место %3")
                         .arg(rows.value(i, QStringLiteral("FAILED_AT"))
                                  .toDateTime()
                                  .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                              rows.value(i, QStringLiteral("FIO")).toString(),
                              rows.value(i, QStringLiteral("WORKSTATION")).toString());
        }
        // With 13 rows the heading says 13, ten are listed and this line adds the remaining 3.
        if (rows.rows.size() > Shown)
            lines << QStringLiteral("и ещё %1.").arg(rows.rows.size() - Shown);
        return lines.join(u'\r');
    } catch (const corv::db::DatabaseError &) {
        return QString();
    }
}
