#pragma once

#include <QStringList>

/**
 * The eight conversion scripts and the completion, carried inside the program as resource texts,
 * one line list per step. Never shown; the script viewer and the run read them from here.
 */
namespace basemover::Memos {

/** Lines of the named script ("Memo1_0_0A" ... "Memo1_1_6", "Complete1_1_6" for the
 *  completion of the last version); empty for an unknown name. */
const QStringList &Script(const QString &name);

} // namespace basemover::Memos
