#pragma once

#include "Global.h"

#include <QString>

/** Actions that change what every workstation works with: the administrator's. */
enum class AdminAction {
    ClosePeriod,
    ReopenPeriod,
    DeletePeriod,
    AccountingSettings,
    ReplacePrintForm,
};

bool IsAdministrator(const TGL &gl);
/** Whether the signed-in operator may see the change log report: an administrator. */
bool MaySeeAuditLog(const TGL &gl);
/** The delete rights of both document kinds: deleting a period deletes documents of each. */
bool HasBothDeleteRights(const TGL &gl);

/**
 * Why the signed-in operator may not take `action`, in the words a disabled action shows;
 * empty when they may. Deleting a period also needs the delete rights of both document kinds,
 * since it deletes every document of the period.
 */
QString AdminRefusal(const TGL &gl, AdminAction action);
