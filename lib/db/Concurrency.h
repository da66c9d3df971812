#pragma once

#include "db/DatabaseError.h"

namespace corv::db {

/**
 * Another transaction changed or locked the same rows at the same time (an update conflict,
 * a deadlock, a lock conflict): nothing of the refused statement stayed, and the same work
 * may well succeed when tried again.
 */
inline bool isConflict(const DatabaseError &e)
{
    // isc_deadlock, isc_update_conflict, isc_lock_conflict of iberror.h.
    constexpr long Codes[] = {335544336L, 335544451L, 335544345L};
    for (const long code : Codes) {
        if (e.gdsCode() == code || e.codes().contains(code))
            return true;
    }
    return false;
}

/** Conflicts tried once more since the program started (the load test reports them). */
inline int &conflictRetries()
{
    static int count = 0;
    return count;
}

/** The server refused a value that the unique constraint `name` already holds. */
inline bool isDuplicateIn(const DatabaseError &e, const QString &name)
{
    // isc_unique_key_violation, isc_no_dup.
    const bool duplicate = e.gdsCode() == 335544665L || e.gdsCode() == 335544349L ||
                           e.codes().contains(335544665L) || e.codes().contains(335544349L);
    return duplicate && e.serverLines().join(u'\n').contains(u'"' + name + u'"');
}

/** What the operator reads when a conflict remains after the one more try. */
inline QString conflictMessage()
{
    return QStringLiteral(
        "Документ не сохранен: в это же время те же записи сохраняли на другом рабочем месте.\n"
        "Ваши изменения остались в окне документа. Сохраните документ еще раз.");
}

/** The error to throw for a conflict that remains: Russian, with the server's lines kept. */
inline DatabaseError conflictError(const DatabaseError &e, const QString &message = {})
{
    DatabaseError out(DatabaseError::Kind::Refused, message.isEmpty() ? conflictMessage() : message,
                      e.serverLines(), e.sqlCode(), e.gdsCode());
    out.setDetails(e.codes(), e.osError());
    return out;
}

/**
 * Runs `work` (which must undo itself on failure, as a transaction of its own does); a
 * conflict is tried once more, and one that remains is thrown as conflictError(`message`).
 */
template <typename Work> auto retryConflictOnce(Work &&work, const QString &message = {})
{
    try {
        return work();
    } catch (const DatabaseError &e) {
        if (!isConflict(e))
            throw;
        ++conflictRetries();
    }
    try {
        return work();
    } catch (const DatabaseError &e) {
        if (isConflict(e))
            throw conflictError(e, message);
        throw;
    }
}

} // namespace corv::db
