/*
 * Sets up the two line lists of a repair order, items and services, from constant field tables.
 * Each public function hands its table to declareLineFields, which declares the fields, makes sure
 * there is a connection and sets the query and the table to write. The service list then gets a
 * change handler that copies the price of the chosen service into the line.
 */
#include "MovesFields.h"

#include "OrderFieldNames.h"
#include "common/RoutsFormat.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/FieldTable.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldKind;
using corv::data::FieldType;
using namespace FieldTable;

namespace {

// clang-format off
const FieldDef PMovesFields[] = {
    {"ID",            D, Int, 0,   true,  nullptr,     0,  false},
    {"DOC_ID",        D, Int, 0,   true,  nullptr,     0,  false},
    {"NUM",           D, Int, 0,   false, "№",         4,  true},
    {"PPARA",         D, Int, 0,   false, "Полупара",  0,  false},
    {"PPARA_NAME",    L, Str, 30,  false, "Полупара",  10, true,  FieldText::Plain,
                       &TDM::cdsPparaLU, "PPARA", "NAME"},
    {"PRODUCT_ID",    D, Int, 0,   true,  "Изделие",   0,  false},
    {"PRODUCT_NAME",  L, Str, 100, false, "Изделие",   30, true,  FieldText::Plain,
                       &TDM::cdsProductLU, "PRODUCT_ID", "NAME"},
    {"COLOR_ID",      D, Int, 0,   false, "Цвет",      0,  false},
    {"COLOR_NAME",    L, Str, 30,  false, "Цвет",      14, true,  FieldText::Plain,
                       &TDM::cdsColorLU, "COLOR_ID", "NAME"},
    {"MATERIAL_ID",   D, Int, 0,   false, "Материал",  0,  false},
    {"MATERIAL_NAME", L, Str, 30,  false, "Материал",  16, true,  FieldText::Plain,
                       &TDM::cdsMaterialLU, "MATERIAL_ID", "NAME"},
    {"PROCIZN",       D, Int, 0,   false, "% износа",  8,  true},
    {"NPP",           D, Int, 0,   true,  nullptr,     0,  false},
};

// The three USLUGA_ lookups share the key USLUGA_ID and the list cdsUslugaLU, so name, barcode and
// price-list number describe the same service. SUMMA is a data field of the line, not a lookup,
// which lets the line hold a price of its own.
const FieldDef UMovesFields[] = {
    {"ID",            D, Int, 0,   true,  nullptr,        0,  false},
    {"DOC_ID",        D, Int, 0,   true,  nullptr,        0,  false},
    {"NUM",           D, Int, 0,   false, "№",            4,  true},
    {"USLUGA_ID",     D, Int, 0,   true,  "Услуга",       0,  false},
    {"USLUGA_NAME",   L, Str, 100, false, "Услуга",       40, true,  FieldText::Plain,
                       &TDM::cdsUslugaLU, "USLUGA_ID", "NAME"},
    {"USLUGA_EAN13",  L, Str, 14,  false, "Штрих-код",    14, true,  FieldText::Plain,
                       &TDM::cdsUslugaLU, "USLUGA_ID", "EAN13"},
    {"USLUGA_NUMPR",  L, Int, 0,   false, "№ по прейск.", 10, true,  FieldText::Plain,
                       &TDM::cdsUslugaLU, "USLUGA_ID", "NUMPR"},
    {"SUMMA",         D, Dec, 0,   true,  "Сумма",        12, true,  FieldText::Money},
    {"NPP",           D, Int, 0,   true,  nullptr,        0,  false},
};
// clang-format on

/** The table's fields, and the query of a document's lines with the table to write. */
void declareLineFields(CachedList &lines, std::span<const FieldDef> defs, TDM &dm,
                       const QString &table)
{
    DeclareFields(lines, defs, dm);
    // A connection the caller has already set is kept; the data module's is just the default.
    if (!lines.connection())
        lines.setConnection(&dm.xConnection);
    // The table name is put into the text because SQL takes no parameter for an identifier; both
    // callers pass fixed literals. CURDOC_ID stays a parameter, to be given a value before the
    // list is opened.
    lines.setSql(
        QStringLiteral("SELECT * FROM %1 WHERE DOC_ID=:CURDOC_ID ORDER BY NPP").arg(table));
    lines.setUpdateTable(table);
}

} // namespace

void DeclarePMovesFields(CachedList &lines, TDM &dm)
{
    declareLineFields(lines, PMovesFields, dm, QStringLiteral("PMOVES"));
}

void DeclareUMovesFields(CachedList &lines, TDM &dm)
{
    declareLineFields(lines, UMovesFields, dm, QStringLiteral("UMOVES"));

    // cdsUMovesUSLUGA_IDChange: the price follows the service, replacing a price typed
    // before. A service the lookup list does not hold leaves the price as it is.
    CachedList *services = dm.cdsUslugaLU;
    // The handler holds bare pointers to both lists, so they must stay alive as long as it can
    // run.
    CachedList *self = &lines;
    // Needs the fields declared by the call above, since the handler is attached to one of them.
    lines.fieldByName(UMovesField::USLUGA_ID).setOnChange([services, self](Field &id) {
        if (id.isNull() || !services->isOpen())
            return;
        const int row = services->findRow(QStringLiteral("ID"), id.value());
        if (row < 0)
            return;
        // With 500 typed in SUMMA, choosing a service priced 350 leaves 350 in the line. A sum
        // typed afterwards stays until USLUGA_ID is assigned again.
        self->fieldByName(UMovesField::SUMMA)
            .setValue(services->valueAt(row, QStringLiteral("SUMMA")));
    });
}
