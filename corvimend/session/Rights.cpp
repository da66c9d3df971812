#include "Rights.h"

#include "Global.h"

bool IsAdministrator(const TGL &gl)
{
    return gl.RoleId == AdministratorRoleId;
}

bool MaySeeAuditLog(const TGL &gl)
{
    return gl.Connected && IsAdministrator(gl);
}

bool HasBothDeleteRights(const TGL &gl)
{
    return gl.ZakDelete && gl.SklDelete;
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
    if (action == AdminAction::DeletePeriod && !HasBothDeleteRights(gl))
        return QStringLiteral("Удаление периода удаляет все его документы: для этого нужны права "
                              "на удаление документов-услуг и складских документов.");
    return QString();
}
