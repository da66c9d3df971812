#pragma once

#include <QVariant>
#include <optional>

class TDM;

namespace corv::db {
class Connection;
}
namespace corv::data {
class CachedList;
struct ApplyError;
} // namespace corv::data

// Rules of a service and the goods it consumes (USLTOV) that need no window.

/**
 * Makes `list` the consumed goods of one service: the query with the parameter USLUGA_ID,
 * the update table USLTOV, the columns with their captions and the goods item's name, unit
 * and price looked up in the goods list of `dm`. Choosing a goods item takes its price into
 * CENA. Call once while the list is closed.
 */
void SetupUslTovList(corv::data::CachedList &list, TDM &dm);

/**
 * Puts every consumed-goods row under the service code `code` (rows added before the code
 * was typed, or under a code the operator changed since). Rows already under it are left
 * alone. The current row stays the same.
 */
void SetUslTovServiceCode(corv::data::CachedList &usltov, const QVariant &code);

/**
 * Stores the posted service (the current row of `usluga`) and its consumed goods in one
 * transaction: the service first, then its rows, all under the service's code as saved.
 * Returns the refused change, if any; then nothing is stored and every change of both lists
 * stays pending, so the operator's values are all still there.
 */
std::optional<corv::data::ApplyError> StoreUsluga(corv::data::CachedList &usluga,
                                                  corv::data::CachedList &usltov);

/**
 * Why the service `uslugaId` may not be deleted yet: the goods it consumes, named with what
 * to do first. Empty when it has none.
 */
QString ServiceDeleteRefusal(corv::db::Connection &connection, int uslugaId);
/**
 * Why the goods item `tovarId` may not be deleted yet: the services that consume it, named
 * (the first ten) with what to do first. Empty when no service uses it.
 */
QString GoodsDeleteRefusal(corv::db::Connection &connection, int tovarId);
/**
 * Whether the current row of `usltov` repeats the goods item of another row: each goods item
 * is listed once a service, its quantity says how much. The message, or empty.
 */
QString RepeatedGoodsRefusal(const corv::data::CachedList &usltov);
