#pragma once

#include <QVariant>
#include <optional>

class TDM;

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
