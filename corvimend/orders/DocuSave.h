#pragma once

#include <QList>
#include <QString>

namespace corv::db {
class Connection;
}
namespace corv::data {
class CachedList;
}

/**
 * Stores a repair order: the pending changes of the header list, the item lines and the
 * service lines go to DOCU, PMOVES and UMOVES in one transaction, all or nothing. On a
 * refusal nothing is stored, every change stays pending in the lists, and the error is
 * thrown: a row another workstation changed or deleted as corv::AppError with
 * RefusedOrderMessage(), any other database error as it came.
 */
void StoreDocu(corv::db::Connection &connection, corv::data::CachedList &docu,
               corv::data::CachedList &items, corv::data::CachedList &services);

/** What the operator reads when another workstation changed or deleted the order meanwhile. */
QString RefusedOrderMessage();

/** NUM for a line appended to `lines`: the last line's NUM + 1, or 1 for an empty list. */
int NextLineNum(const corv::data::CachedList &lines);

/**
 * Swaps the NPP of the current line with its neighbour (`step` -1 the previous, +1 the
 * next) and leaves the current line where it was; the rows keep their places, so only a
 * list read again shows the new order. False when there is no such neighbour.
 */
bool MoveLine(corv::data::CachedList &lines, int step);

/** USLUGA_ID of every service line, first to last (the write-off's input). */
QList<int> ServiceIds(const corv::data::CachedList &services);
