#pragma once

#include "core/Decimal.h"
#include "data/CachedList.h"

#include <functional>
#include <optional>

class TDM;

namespace corv::db {
class Connection;
}

/** Kinds of stock document that take goods out of stock: 102, 103, 108. */
bool IsOutgoingKind(int kind);
/** A sale (103) carries realization prices and sums. */
bool IsSaleKind(int kind);

/** Quantity × price as stored: rounded half away from zero to kopecks. */
corv::Decimal LineSum(corv::Decimal kolvo, corv::Decimal cena);

/**
 * Declares the goods line list of a stock document (MOVES): data fields, the display
 * companions TOVAR_ARTIKUL, TOVAR_EAN13, TOVAR_NAME, TOVAR_EDIZM, TOVAR_CENA, TOVAR_CENA_PROD
 * from DM's goods list, the grid's labels and widths, the query by :CURDOC_ID ordered by NPP
 * and the table to write. The line reaction on KOLVO, CENA and CENA_REALIZ keeps SUMMA, and
 * for a sale (`kind` answers 103) SUMMA_REALIZ, equal to quantity × price.
 */
void DeclareMovesFields(corv::data::CachedList &moves, TDM &dm, std::function<int()> kind);

/**
 * SUMMA and SUMMA_REALIZ of the current document := the exact sums over the lines (nulls
 * count 0), posted into `docs`. The lines' current row and any edit stay.
 */
void RecalcDocsTotal(corv::data::CachedList &docs, const corv::data::CachedList &moves);

/**
 * Stores the header list and the line list in one transaction, header first. On a refusal
 * everything is rolled back, every change stays pending and the refusal is returned.
 */
std::optional<corv::data::ApplyError> StoreDocs(corv::data::CachedList &docs,
                                                corv::data::CachedList &moves,
                                                corv::db::Connection &connection);

/**
 * Throws the refusal for the application's error reporting: a row changed or deleted by
 * another workstation as a DatabaseError with a plain Russian explanation, any other server
 * error as it came (the error windows translate it).
 */
[[noreturn]] void ThrowDocsRefusal(const corv::data::ApplyError &error);
