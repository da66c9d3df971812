#pragma once

/**
 * KINDDOC.ID of the documents the program works with. The numbers are stored in every
 * customer's database and named in its SQL, so they never change here.
 */
namespace DocKind {
enum Value : int {
    // Repair orders (TYPEDOC 1).
    Shoes = 1,
    Keys = 2,
    Engraving = 3,
    // Stock documents (TYPEDOC 2); OPER 1 brings goods in, -1 takes them out.
    StockIn = 101,
    StockOut = 102, // also the write-off of goods a service consumed
    Sale = 103,
    StockInOther = 107,
    StockOutOther = 108,
};
} // namespace DocKind
