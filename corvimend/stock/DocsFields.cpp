/*
 * Keeps the columns of the stock document list in one constant table and hands it to
 * DeclareFields, which sets them up on the list it is given. KINDDOC_NAME and DOCU_TITLE are not
 * typed in: they are found through KINDDOC_ID and DOCU_ID in lists of the data module.
 */
#include "DocsFields.h"

#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/FieldTable.h"

using corv::data::CachedList;
using namespace FieldTable;

namespace {

// clang-format off
const FieldDef DocsFields[] = {
    {"ID",             D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_NAME",   L, Str,  40,  false, "Документ",       20, true,  FieldText::Plain,
                        &TDM::cdsKindDoc, "KINDDOC_ID", "NAME"},
    {"RPERIOD_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"DATEDOC",        D, Date, 0,   true,  "Дата",           12, true},
    {"NUMBER",         D, Str,  20,  true,  "№",              12, true},
    {"SUMMA",          D, Dec,  0,   true,  "Сумма",          0,  true,  FieldText::Money},
    {"SUMMA_REALIZ",   D, Dec,  0,   false, "Сумма реализ.",  0,  true,  FieldText::Money},
    {"COMMENT",        D, Str,  50,  false, "Комментарий",    40, true},
    {"DOCU_ID",        D, Int,  0,   false, nullptr,          0,  false},
    {"DOCU_TITLE",     L, Str,  60,  false, "Основание (документ-услуга)", 50, true, FieldText::Plain,
                        &TDM::cdsDocuLU, "DOCU_ID", "DOCTITLE"},
};
// clang-format on

} // namespace

void DeclareDocsFields(CachedList &docs, TDM &dm)
{
    // The lookup rows hold pointers to members of TDM, not lists, so the table stays constant and
    // `dm` decides which lists the texts come from.
    DeclareFields(docs, DocsFields, dm);
}
