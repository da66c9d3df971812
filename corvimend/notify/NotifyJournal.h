#pragma once

#include <QString>

namespace corv::db {
class Connection;
}

/**
 * What the order journal shows of an order's messages: the state of its latest one, above the
 * grid for the current order. Read in one query whenever the journal's list is read, not once
 * per row.
 */
namespace notify {

/** Reads the latest message of every order that has messages. */
void ReadJournalMarks(corv::db::Connection &db);
/** Forgets what was read (the connection closed). */
void ClearJournalMarks();
/**
 * "Уведомление (SMS): отправлено 03.01.2027 12:40", "… ожидает отправки", "… ошибка: <why>",
 * "… отменено" for the order's latest message; empty when it has none.
 */
QString JournalText(int docuId);

} // namespace notify
