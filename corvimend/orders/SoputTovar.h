#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db

/**
 * Writes off the goods that the services of a repair order consume, so that the stock holds
 * exactly one write-off of what the order holds now. Runs in the caller's transaction (the
 * one that stores the order); on any error it throws and the caller rolls back.
 *
 * The order's earlier write-offs (stock documents of kind 102 whose DOCU_ID is `docuId`) of
 * open periods are deleted with their lines. The new write-off lies in period `periodId`,
 * dated `dateP`, with one line per consumed goods row of every service line (`uslugaIds`, a
 * service twice is written off twice); it keeps the number of the write-off it replaces, or
 * takes the next free one. When nothing is consumed, no write-off is written.
 *
 * A write-off of a closed period is never touched: then the new document holds only the
 * difference between what the order consumes now and what the closed ones wrote off, per goods
 * and price (a negative quantity gives back what is no longer consumed), and its comment says
 * so; when there is no difference, no new document is written.
 *
 * A line's SUMMA is KOLVO × CENA rounded half away from zero to kopecks; the document's
 * SUMMA is the sum of its lines' SUMMA.
 */
void SaveSoputTovar(corv::db::Connection &connection, corv::db::Transaction &tx, int docuId,
                    const QDate &dateP, int periodId, const QList<int> &uslugaIds);

/** The same in a transaction of its own: all or nothing. */
void SaveSoputTovar(corv::db::Connection &connection, int docuId, const QDate &dateP, int periodId,
                    const QList<int> &uslugaIds);

/**
 * Before order `docuId` is deleted in `tx`: deletes its write-offs of open periods. One of a
 * closed period refuses the deletion: corv::AppError with ClosedWriteOffMessage(), nothing
 * deleted here.
 */
void DeleteWriteOffs(corv::db::Connection &connection, corv::db::Transaction &tx, int docuId);

/** Why an order cannot be deleted: its write-off `number` of `date` lies in a closed period. */
QString ClosedWriteOffMessage(const QString &number, const QDate &date);

/** The comment of a write-off that holds only the difference to one of a closed period. */
QString DifferenceComment();
