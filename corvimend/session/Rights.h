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

/** The two kinds of documents whose rights an operator holds one by one. */
enum class DocFamily {
    Orders, ///< repair orders (ZAK_…)
    Stock,  ///< stock documents (SKL_…)
};

/** What an operator may do with documents of a family. */
enum class DocRight {
    View,   ///< open one to look at it
    Create, ///< make a new one and fill it in
    Edit,   ///< change one that exists
    Delete, ///< delete one
};

/** Whether the signed-in operator holds `right` on documents of `family`. */
bool MayDocument(const TGL &gl, DocFamily family, DocRight right);
/** Whether an existing document of `family` opens in its editor: to view or to change it. */
bool MayOpenDocument(const TGL &gl, DocFamily family);
/** The right an editor needs to allow changes: creating for a new document, else editing. */
bool MayChangeDocument(const TGL &gl, DocFamily family, bool isNew);
/** The directories of goods, services, products, colours, materials, remarks, customers. */
bool MayOpenDirectories(const TGL &gl);
/** The operator directory, where operators, passwords and rights are kept. */
bool MayOpenOperators(const TGL &gl);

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
