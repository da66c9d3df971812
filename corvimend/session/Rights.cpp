/*
 * Answers what the signed-in operator may do from the flags and the role in the TGL passed in,
 * without changing it. MayDocument turns a document family and a right into one of eight flags,
 * and the other document checks are built on it, so a change there reaches them too. AdminRefusal
 * looks at the role first and at the delete rights second, and its text doubles as the answer:
 * empty means allowed.
 */
#include "Rights.h"

#include "Global.h"

bool MayDocument(const TGL &gl, DocFamily family, DocRight right)
{
    const bool orders = family == DocFamily::Orders;
    switch (right) {
    case DocRight::View:
        return orders ? gl.ZakView : gl.SklView;
    case DocRight::Create:
        return orders ? gl.ZakInsert : gl.SklInsert;
    case DocRight::Edit:
        return orders ? gl.ZakEdit : gl.SklEdit;
    case DocRight::Delete:
        return orders ? gl.ZakDelete : gl.SklDelete;
    }
    // The four enumerators have all returned by now; a value outside them, such as a cast integer,
    // is refused.
    return false;
}

bool MayOpenDocument(const TGL &gl, DocFamily family)
{
    // Whoever may change a document may also look at it.
    return MayDocument(gl, family, DocRight::View) || MayDocument(gl, family, DocRight::Edit);
}

bool MayChangeDocument(const TGL &gl, DocFamily family, bool isNew)
{
    return MayDocument(gl, family, isNew ? DocRight::Create : DocRight::Edit);
}

bool MayOpenDirectories(const TGL &gl)
{
    return gl.DostupBook;
}

bool MayOpenOperators(const TGL &gl)
{
    return gl.DostupBookUser;
}

bool IsAdministrator(const TGL &gl)
{
    return gl.RoleId == AdministratorRoleId;
}

bool MaySeeAuditLog(const TGL &gl)
{
    // The role alone is not enough: with Connected false the answer is no, whatever RoleId holds.
    return gl.Connected && IsAdministrator(gl);
}

bool HasBothDeleteRights(const TGL &gl)
{
    return MayDocument(gl, DocFamily::Orders, DocRight::Delete) &&
           MayDocument(gl, DocFamily::Stock, DocRight::Delete);
}

QString AdminRefusal(const TGL &gl, AdminAction action)
{
    if (!IsAdministrator(gl)) {
        switch (action) {
        case AdminAction::ClosePeriod:
            return QStringLiteral("Закрывать рабочие периоды может только администратор.");
        case AdminAction::ReopenPeriod:
            return QStringLiteral("Открывать закрытые рабочие периоды может только "
                                  "администратор.");
        case AdminAction::DeletePeriod:
            return QStringLiteral("Удалять рабочие периоды может только администратор.");
        case AdminAction::AccountingSettings:
            return QStringLiteral("Изменять параметры учета может только администратор.");
        case AdminAction::ReplacePrintForm:
            return QStringLiteral("Загружать и изменять печатные формы может только "
                                  "администратор.");
        }
    }
    // Applies to administrators as well, since the role does not imply the delete flags: one with
    // ZakDelete but without SklDelete gets this text.
    if (action == AdminAction::DeletePeriod && !HasBothDeleteRights(gl))
        return QStringLiteral("Удаление периода удаляет все его документы: для этого нужны права "
                              "на удаление документов-услуг и складских документов.");
    return QString();
}
