#pragma once

#include <QString>

namespace corv::db {
class Connection;
}

/**
 * What the order journal shows of each order's messages: a mark of its latest one beside the
 * status. Read in one query whenever the journal's list is read, not once per painted row.
 */
namespace notify {

/** Reads the latest message's state of every order that has messages. */
void ReadJournalMarks(corv::db::Connection &db);
/** Forgets what was read (the connection closed). */
void ClearJournalMarks();
/** The mark of the order's latest message: "✉" sent, "✉…" waiting or being sent, "✉!" failed;
 *  empty when it has none or it was cancelled. */
QString JournalMark(int docuId);

} // namespace notify
