#pragma once

#include <QStringList>

/**
 * The eight conversion scripts, carried inside the program as resource texts, one line list
 * per step. Never shown; the script viewer and the run read them from here.
 */
namespace Memos {

/** Lines of the named script ("Memo1_0_0A" ... "Memo1_1_6"); empty for an unknown name. */
const QStringList &Script(const QString &name);

} // namespace Memos
