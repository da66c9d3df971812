/*
 * Defines the operators directory over the PRIEMSCHIK table for TfrmBookSimple, which supplies the
 * behaviour. The list loads the password, role and rights columns along with the code and name,
 * because the record dialog works on the same list. Copying a record takes over just ID and FIO,
 * and the code is then replaced, so a copied operator does not inherit password, role or rights
 * from the original. Columns added to the table have to be entered in both the query and the field
 * table.
 */
#include "BookOperator.h"

#include "NewOperator.h"
#include "session/DataModule.h"

constinit TGlobalWindow<TfrmBookOperator> frmBookOperator;

namespace {

using namespace FieldTable;

// clang-format off
const FieldDef Fields[] = {
    {"ID",              D, Int,  0,  false, "Код",  0, true},
    {"FIO",             D, Str,  60, false, "ФИО",  0, true},
    {"PASSWD",          D, Str,  0,  false, nullptr, 0, false},
    // Required as in the table; the dialog asks for the role before the list would refuse.
    {"ROLE_ID",         D, Int,  0,  true,  "Роль", 0, false},
    // The rights (RightsColumns()), one character each.
    {"ZAK_VIEW",        D, Char, 1,  true,  nullptr, 0, false},
    {"ZAK_INSERT",      D, Char, 1,  true,  nullptr, 0, false},
    {"ZAK_EDIT",        D, Char, 1,  true,  nullptr, 0, false},
    {"ZAK_DELETE",      D, Char, 1,  true,  nullptr, 0, false},
    {"SKL_VIEW",        D, Char, 1,  true,  nullptr, 0, false},
    {"SKL_INSERT",      D, Char, 1,  true,  nullptr, 0, false},
    {"SKL_EDIT",        D, Char, 1,  true,  nullptr, 0, false},
    {"SKL_DELETE",      D, Char, 1,  true,  nullptr, 0, false},
    {"DOSTUP_BOOK",     D, Char, 1,  true,  nullptr, 0, false},
    {"DOSTUP_BOOKUSER", D, Char, 1,  true,  nullptr, 0, false},
};
// clang-format on

const BookSettings Directory{
    .name = "frmBookOperator",
    .title = "Операторы",
    .heading = "Оператор",
    .sql = "SELECT ID, FIO, PASSWD, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, ZAK_DELETE, "
           "SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, DOSTUP_BOOKUSER "
           "FROM PRIEMSCHIK ORDER BY ID",
    .table = "PRIEMSCHIK",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_PRIEMSCHIK_ID",
    .lookup = &TDM::cdsPriemschikLU,
    .helpTopic = "_books_operator.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"}, {"сортировать по ФИО", "FIO", "ФИО"}},
    .copyFields = {"ID", "FIO"},
    .exportFile = "СПР_ОПЕРАТОРОВ.csv",
    // The first administrator comes with every database.
    .builtInCodes = {1},
};

} // namespace

// The base constructor points frmNewOperator at this window's list, so the dialog has to be
// created before the directory.
TfrmBookOperator::TfrmBookOperator(QWidget *parent)
    : TfrmBookSimple(Directory, frmNewOperator, parent)
{
}
