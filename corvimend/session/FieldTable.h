#pragma once

#include "data/CachedList.h"

#include <QVariant>
#include <span>

class TDM;

/** How a field shows its value in grids and bound edits (YesNo: 1 "да", else "нет"). */
enum class FieldText { Plain, Money, Zeros6, YesNo };

/**
 * One field of a cached list. The lists of the windows are declared from tables of these, in
 * the order their grids show the visible ones.
 */
struct FieldDef
{
    const char *name;
    corv::data::FieldKind kind;
    corv::data::FieldType type;
    int size; // characters of a text
    bool required;
    const char *label; // nullptr: the field's name
    int width;         // grid column in characters, 0: from the size
    bool visible;
    FieldText text = FieldText::Plain;
    // Lookup fields: resultField of the DM list's row whose ID equals keyField.
    corv::data::CachedList *TDM::*lookupList = nullptr;
    const char *keyField = nullptr;
    const char *resultField = nullptr;
    // Calculated fields.
    QVariant (*calc)(const corv::data::CachedList &, int row) = nullptr;
    int scale = corv::MoneyScale; // digits after the point of a decimal
    // A display text of the list's own, over `text`.
    QString (*getText)(const corv::data::Field &, int row) = nullptr;
};

/** Short names for the tables. */
namespace FieldTable {
constexpr corv::data::FieldKind D = corv::data::FieldKind::Data;
constexpr corv::data::FieldKind L = corv::data::FieldKind::Lookup;
constexpr corv::data::FieldKind C = corv::data::FieldKind::Calculated;
constexpr corv::data::FieldType Int = corv::data::FieldType::Integer;
constexpr corv::data::FieldType BigInt = corv::data::FieldType::BigInt;
constexpr corv::data::FieldType Str = corv::data::FieldType::String;
constexpr corv::data::FieldType Char = corv::data::FieldType::FixedChar;
constexpr corv::data::FieldType Dec = corv::data::FieldType::Decimal;
constexpr corv::data::FieldType Date = corv::data::FieldType::Date;
} // namespace FieldTable

/** Adds the fields of `defs` to `list`, their lookups into the lists of `dm`. */
void DeclareFields(corv::data::CachedList &list, std::span<const FieldDef> defs, TDM &dm);
/** The same for a table without lookup fields (a lookup in it is a programming error). */
void DeclareFields(corv::data::CachedList &list, std::span<const FieldDef> defs);
