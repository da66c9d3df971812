/*
 * Describes the goods directory as data and leaves the work to TfrmBookTT: the field table, the
 * queries on TOVAR and TOVARGR, the sort orders and the file names reach the base constructor in
 * one Directory value. The record query tests PAR_GR twice, so 5 lists the goods of group 5, while
 * -1 makes the second test true and lists the goods of every group. The one behaviour added here
 * is the check before a deletion.
 */
#include "BookTovar.h"

#include "NewTovar.h"
#include "UslugaRules.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

// constinit rejects run-time initialisation, so this holder is ready before the dynamic
// initialisers of other files run.
constinit TGlobalWindow<TfrmBookTovar> frmBookTovar;

namespace {

using namespace FieldTable;

// clang-format off
const FieldDef Fields[] = {
    {"ID",        D, Int, 0, false, "Код",          10, true},
    {"GR_ID",     D, Int, 0, false, nullptr,        0,  false},
    {"ARTIKUL",   D, Str, 0, false, "Артикул",      10, true},
    // Wide enough for the thirteen digits of a bar code in the grid's font.
    {"EAN13",     D, Str, 0, false, "Штрих-код",    18, true},
    {"NAME",      D, Str, 0, false, "Наименование", 40, true},
    {"EDIZM",     D, Str, 0, false, "Ед.изм.",      0,  true},
    {"CENA",      D, Dec, 0, false, "Цена",         12, true, FieldText::Money},
    {"CENA_PROD", D, Dec, 0, false, "Цена реализ.", 12, true, FieldText::Money},
};
// clang-format on

const BookSettings Directory{
    .name = "frmBookTovar",
    .title = "Товары",
    .heading = "Товар",
    .sql = SqlText({"SELECT *", "FROM", "    TOVAR", "WHERE", "    (GR_ID=:PAR_GR OR -1=:PAR_GR)",
                    "ORDER BY ID"}),
    .table = "TOVAR",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_TOVAR_ID",
    .lookup = &TDM::cdsTovarLU,
    .helpTopic = "_books_.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"},
              {"сортировать по наименованию", "NAME", "Наименование"}},
    // Bar code and selling price belong to the one goods item: a copy starts without them.
    .copyFields = {"ARTIKUL", "NAME", "GR_ID", "EDIZM", "CENA"},
    .exportFile = "СПР_ТОВАРОВ_ЗАПИСИ.csv",
    .groups =
        {
            .table = "TOVARGR",
            .sql = SqlText({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,", "    LEVELI",
                            "FROM", "    TOVARGR", "ORDER BY", "    LEVELI, NAME"}),
            .idProcedure = "GET_TOVARGR_ID",
            .exportFile = "СПР_ТОВАРОВ_ГРУППЫ.csv",
            .generator = "GEN_TOVARGR_ID",
            .recordGenerator = "GEN_TOVAR_ID",
        },
};

} // namespace

TfrmBookTovar::TfrmBookTovar(QWidget *parent) : TfrmBookTT(Directory, frmNewTovar, parent) {}

TfrmBookTovar::~TfrmBookTovar() = default;

// Returns the reason to keep the goods item the list currently stands on; an empty text means no
// objection. Without a connection the rule cannot be asked, and the answer is empty too.
QString TfrmBookTovar::DeleteRefusal()
{
    return cdsBook->connection()
               ? GoodsDeleteRefusal(*cdsBook->connection(),
                                    cdsBook->fieldByName(QStringLiteral("ID")).asInt())
               : QString();
}
