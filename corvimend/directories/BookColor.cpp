/*
 * Describes the COLOR table to the generic directory window as one constant settings record.
 * TfrmBookColor overrides nothing: it passes that record and the dialog frmNewColor to
 * TfrmBookSimple, whose actions do the work.
 */
#include "BookColor.h"

#include "NewColor.h"
#include "session/DataModule.h"

constinit TGlobalWindow<TfrmBookColor> frmBookColor;

namespace {

using namespace FieldTable;

const FieldDef Fields[] = {
    {"ID", D, Int, 0, false, "Код", 10, true},
    {"NAME", D, Str, 0, false, "Наименование", 30, true},
};

const BookSettings Directory{
    .name = "frmBookColor",
    .title = "Цвета",
    .heading = "Цвет",
    .sql = "SELECT ID, NAME FROM COLOR ORDER BY ID",
    .table = "COLOR",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_COLOR_ID",
    .lookup = &TDM::cdsColorLU,
    .helpTopic = "_books_color.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"},
              {"сортировать по наименованию", "NAME", "Наименование"}},
    .copyFields = {"ID", "NAME"},
    .exportFile = "СПР_ЦВЕТОВ.csv",
};

} // namespace

// frmNewColor is read at construction, so the dialog has to exist first; with null, append and
// edit return at once.
TfrmBookColor::TfrmBookColor(QWidget *parent) : TfrmBookSimple(Directory, frmNewColor, parent) {}
