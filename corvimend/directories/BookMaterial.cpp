/*
 * Defines the flat directory over the MATERIAL table as constant data: query, columns, sort items,
 * code procedure and export file. TfrmBookMaterial joins this record with the dialog
 * frmNewMaterial and leaves all behaviour to TfrmBookSimple.
 */
#include "BookMaterial.h"

#include "NewMaterial.h"
#include "session/DataModule.h"

constinit TGlobalWindow<TfrmBookMaterial> frmBookMaterial;

namespace {

using namespace FieldTable;

const FieldDef Fields[] = {
    {"ID", D, Int, 0, false, "Код", 0, true},
    {"NAME", D, Str, 30, false, "Наименование", 0, true},
};

const BookSettings Directory{
    .name = "frmBookMaterial",
    .title = "Материалы",
    .heading = "Материал",
    .sql = "SELECT ID, NAME FROM MATERIAL ORDER BY ID",
    .table = "MATERIAL",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_MATERIAL_ID",
    .lookup = &TDM::cdsMaterialLU,
    .helpTopic = "_books_material.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"},
              {"сортировать по наименованию", "NAME", "Наименование"}},
    .copyFields = {"ID", "NAME"},
    .exportFile = "СПР_МАТЕРИАЛОВ.csv",
};

} // namespace

// The dialog is handed over once, here; if it is null, the append, copy and edit actions return at
// once.
TfrmBookMaterial::TfrmBookMaterial(QWidget *parent)
    : TfrmBookSimple(Directory, frmNewMaterial, parent)
{
}
