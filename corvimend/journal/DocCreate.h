#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
}

/**
 * The date of a new document: `today` brought into the working period, to its last day when
 * today lies after it and to its first day when today lies before it (a period prepared in
 * advance: today may lie in a period already closed, whose balances hold its dates). A missing
 * end leaves that side as it is; without a period today stays.
 */
QDate DocumentDate(const QDate &today, const QDate &periodDate1, const QDate &periodDate2);

/** Where the numbers of one document list come from and what keeps them unique. */
struct DocNumbering
{
    QString numberProc; // GET_DOCU_NUMBER: NUM, a number no other document has or had
    QString idProc;     // GET_DOCU_ID: ID
    QString unique;     // UNQ_DOCU_NUMBER: the database refuses a number stored twice
};
DocNumbering DocuNumbering();
DocNumbering DocsNumbering();

/**
 * Creates a document in `list` and stores it at once: takes a number and an identifier,
 * appends a row that `fill`(id, number) fills and applies it in a transaction of its own.
 * A number that another program stored meanwhile (refused by the unique constraint) is
 * taken anew, and a conflict with another workstation is tried once more; on any failure
 * the row is gone from the list and the error is thrown.
 */
void StoreNewDocument(corv::db::Connection &db, corv::data::CachedList &list,
                      const DocNumbering &numbering,
                      const std::function<void(int id, int number)> &fill);

/**
 * Fills the row being appended to the repair order list with the defaults of a new order, in
 * the order the field rules of the order rely on: ID, kind, period, dates (the issue left empty),
 * series, number, guarantee 3, customer 1, the signed-in operator, the money fields 0, no remarks.
 */
void FillNewDocu(corv::data::CachedList &docu, int id, int kind, int number, const QDate &date);

/** The same for the row being appended to the stock document list. */
void FillNewDocs(corv::data::CachedList &docs, int id, int kind, int number, const QDate &date);
