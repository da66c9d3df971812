/*
 * Describes the customers directory for the flat window TfrmBookSimple, which does all the work;
 * there are no groups, so the query takes no parameter. Unlike the goods and services queries it
 * names its columns, so a new column has to be added both to the query and to Fields.
 */
#include "BookZakazch.h"

#include "NewZakazch.h"
#include "session/DataModule.h"

// The window's m_global member ties this pointer to the instance, so the window must be built
// before the menu handler uses it.
constinit TGlobalWindow<TfrmBookZakazch> frmBookZakazch;

namespace {

using namespace FieldTable;

// clang-format off
const FieldDef Fields[] = {
    {"ID",        D, Int,  0, false, "Код",         0,  true},
    {"NAME",      D, Str,  0, false, "ФИО",         34, true},
    {"ADRES",     D, Str,  0, false, "Адрес",       38, true},
    {"PHONE",     D, Str,  0, false, "Телефон",     16, true},
    {"DTR",       D, Date, 0, false, "Дата рожд.",  12, true},
    {"EMAIL",     D, Str,  0, false, "E-mail",      24, true},
    {"NOTIFY_OK", D, Int,  0, false, "Уведомления", 0,  true, FieldText::YesNo},
};
// clang-format on

const BookSettings Directory{
    .name = "frmBookZakazch",
    .title = "Заказчики",
    .heading = "Заказчик",
    .sql = "SELECT ID, NAME, ADRES, PHONE, DTR, EMAIL, NOTIFY_OK FROM ZAKAZCH ORDER BY ID",
    .table = "ZAKAZCH",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_ZAKAZCH_ID",
    .lookup = &TDM::cdsZakazchLU,
    .helpTopic = "_books_zakazch.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"},
              {"сортировать по ФИО", "NAME", "ФИО"},
              {"сортировать по телефону", "PHONE", "Телефон"},
              {"сортировать по дате рождения", "DTR", "Дата рождения"},
              {"сортировать по e-mail", "EMAIL", "E-mail"}},
    // Not the consent: the new customer gives their own.
    .copyFields = {"ID", "NAME", "ADRES", "PHONE", "DTR", "EMAIL"},
    .exportFile = "СПР_ЗАКАЗЧИКОВ.csv",
    .laterColumns = {"EMAIL", "NOTIFY_OK"},
    // "Частное лицо" comes with every database.
    .builtInCodes = {1},
};

} // namespace

// Directory has static storage and outlives the window. The customer dialog is passed as it stands
// now, so it has to be created first.
TfrmBookZakazch::TfrmBookZakazch(QWidget *parent) : TfrmBookSimple(Directory, frmNewZakazch, parent)
{
}
