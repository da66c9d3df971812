/*
 * Defines the products directory, whose records in PRODUCT are arranged under a tree of groups in
 * PRODUCTGR. TfrmBookTT runs the window from the settings record; this class adds the check made
 * when something is moved to another group. The record query takes the group in PAR_GR.
 */
#include "BookProduct.h"

#include "DirectoryRules.h"
#include "NewProduct.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

constinit TGlobalWindow<TfrmBookProduct> frmBookProduct;

namespace {

using namespace FieldTable;

const FieldDef Fields[] = {
    {"ID", D, Int, 0, false, "Код", 10, true},
    {"GR_ID", D, Int, 0, false, nullptr, 0, false},
    {"NAME", D, Str, 0, false, "Наименование", 50, true},
};

// PAR_GR = 7 lists the records with GR_ID 7, while -1 makes the second condition true for each row
// and lists all groups together.
const BookSettings Directory{
    .name = "frmBookProduct",
    .title = "Изделия",
    .heading = "Изделие",
    .sql = SqlText(
        {"SELECT *", "FROM PRODUCT", "WHERE", "    (GR_ID=:PAR_GR OR -1=:PAR_GR)", "ORDER BY ID"}),
    .table = "PRODUCT",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_PRODUCT_ID",
    .lookup = &TDM::cdsProductLU,
    .helpTopic = "_books_.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"},
              {"сортировать по наименованию", "NAME", "Наименование"}},
    .copyFields = {"ID", "GR_ID", "NAME"},
    .exportFile = "СПР_ИЗДЕЛИЙ_ЗАПИСИ.csv",
    .groups =
        {
            .table = "PRODUCTGR",
            .sql = SqlText({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,", "    LEVELI,",
                            "    KINDDOC_ID", "FROM", "    PRODUCTGR", "ORDER BY",
                            "    LEVELI, NAME"}),
            .idProcedure = "GET_PRODUCTGR_ID",
            .exportFile = "СПР_ИЗДЕЛИЙ_ГРУППЫ.csv",
            .generator = "GEN_PRODUCTGR_ID",
            .showKindDoc = true,
        },
};

} // namespace

TfrmBookProduct::TfrmBookProduct(QWidget *parent) : TfrmBookTT(Directory, frmNewProduct, parent) {}

// Asks GroupKindRefusal for the reason against the given group; an empty string means no
// objection. Without a connection there is nothing to ask, and the answer is empty too.
QString TfrmBookProduct::MoveRefusal(int group)
{
    return cdsBook->connection()
               ? GroupKindRefusal(*cdsBook->connection(), QStringLiteral("PRODUCTGR"), group,
                                  QStringLiteral("Изделие"))
               : QString();
}
