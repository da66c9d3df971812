#pragma once

#include <QDate>
#include <QVariant>

namespace corv::data {
class CachedList;
}

/**
 * The date of a new document: `today` brought into the working period, to its last day when
 * today lies after it and to its first day when today lies before it (a period prepared in
 * advance: today may lie in a period already closed, whose balances hold its dates). A missing
 * end leaves that side as it is; without a period today stays.
 */
QDate DocumentDate(const QDate &today, const QDate &periodDate1, const QDate &periodDate2);

/** The number of a new document from MAXNUM of GET_MAX_DOC?_NUMBER: MAXNUM + 1, 1 for null. */
int NextDocNumber(const QVariant &maxNum);

/**
 * Fills the row being appended to the repair order list with the defaults of a new order, in
 * the order the field rules of the order rely on: ID, kind, period, dates (the issue left empty),
 * series, number, guarantee 3, customer 1, the signed-in operator, the money fields 0, no remarks.
 */
void FillNewDocu(corv::data::CachedList &docu, int id, int kind, int number, const QDate &date);

/** The same for the row being appended to the stock document list. */
void FillNewDocs(corv::data::CachedList &docs, int id, int kind, int number, const QDate &date);
