#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <functional>

namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db
namespace corv::data {
class CachedList;
}

/** A step run in the transaction that stores an order, after the order (the write-off). */
using StoreStep = std::function<void(corv::db::Transaction &)>;

/**
 * Stores a repair order: the pending changes of the header list, the item lines and the
 * service lines go to DOCU, PMOVES and UMOVES in one transaction, all or nothing. On a
 * refusal nothing is stored, every change stays pending in the lists, and the error is
 * thrown: a row another workstation changed or deleted as corv::AppError with
 * RefusedOrderMessage(), any other database error as it came.
 *
 * `writeOff`, when given, runs in the same transaction after the order, so the stock follows
 * the order in the same commit. When it fails, only its own work is undone (a savepoint): the
 * order is stored all the same, and the write-off's error is returned for the operator;
 * nothing else is lost. A null result: everything stored.
 */
std::exception_ptr StoreDocu(corv::db::Connection &connection, corv::data::CachedList &docu,
                             corv::data::CachedList &items, corv::data::CachedList &services,
                             const StoreStep &writeOff = {});

/**
 * Deletes the current order of `docu` with its write-offs of open periods, in one
 * transaction. A write-off of a closed period refuses it (corv::AppError with
 * ClosedWriteOffMessage()); a refused row throws its error. On any failure nothing is
 * deleted and the row's deletion stays pending in `docu` (cancelUpdates() brings it back).
 */
void DeleteDocu(corv::db::Connection &connection, corv::data::CachedList &docu);

/** The write-off's error as the operator reads it: the order is stored, its goods are not. */
std::exception_ptr WriteOffNotStored(const std::exception_ptr &error);

/** What the operator reads when another workstation changed or deleted the order meanwhile. */
QString RefusedOrderMessage();

/** NUM for a line appended to `lines`: the last line's NUM + 1, or 1 for an empty list. */
int NextLineNum(const corv::data::CachedList &lines);

/** USLUGA_ID of every service line, first to last (the write-off's input). */
QList<int> ServiceIds(const corv::data::CachedList &services);
