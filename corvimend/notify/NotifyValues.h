#pragma once

#include "notify/NotifyTemplate.h"

namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db

namespace notify {

/**
 * The template values of one order, read in the caller's transaction (so a message written
 * with a status change says what that transaction sees): customer, number "АА 000123", amount
 * due and total in the locale's money format, due and acceptance dates, the organisation's
 * name and phone. An order that does not exist gives no values.
 */
corv::notify::Values OrderValues(corv::db::Transaction &tx, int docuId);
corv::notify::Values OrderValues(corv::db::Connection &db, int docuId);

} // namespace notify
