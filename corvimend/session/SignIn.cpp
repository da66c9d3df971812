/*
 * Decides whether an operator may sign in and, if so, copies the operator's identity, role and
 * rights from the list row into the global GL. Both refusals return before GL is first written.
 */
#include "SignIn.h"

#include "Global.h"
#include "PasswordHash.h"
#include "data/CachedList.h"

namespace {

const QString IdField = QStringLiteral("ID");

/** The rights columns and the GL flags they fill. */
struct Right
{
    const char *column;
    // A pointer to member lets one loop fill all the flags; a new right needs a row here and its
    // column in the cdsPriemschikLU query.
    bool TGL::*flag;
};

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
    if (!value.isValid() || value.isNull())
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    // Only the first character counts: "True" and "yes" grant the right, while "1" or a leading
    // space does not.
    const QChar c = text.at(0);
    return c == QLatin1Char('T') || c == QLatin1Char('t') || c == QLatin1Char('Y') ||
           c == QLatin1Char('y');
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
    // Each flag is assigned whether granted or not, so rights of a previous operator do not carry
    // over.
    for (const Right &r : Rights)
        GL.*r.flag = RightGranted(operators.valueAt(row, QLatin1String(r.column)));
    return SignInResult::Ok;
}
