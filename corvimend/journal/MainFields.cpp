/*
 * Declares the fields of the journal's two lists, repair orders and stock documents, from two
 * constant tables. A row that names a list of TDM takes its text from there through a key field of
 * the same record, and a row that ends in a function computes its text from other fields. The
 * journal's query reads DOCU without joins, so customer and kind names reach the repair orders
 * only through these rows. The tables hold pointers to members of TDM, which mean nothing without
 * an object, so the data module must exist before either declaring function runs.
 */
#include "MainFields.h"

#include "common/FieldTable.h"
#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "data/CachedList.h"
#include "orders/DocuRules.h"
#include "orders/OrderDay.h"
#include "session/DataModule.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldKind;
using corv::data::FieldType;
using namespace FieldTable;

namespace {

// Computes SERNUM from two other fields of the same row, so nothing is stored for it and it
// follows a change of either. OrderFound::serNum() builds the same form for search results; change
// both together, or one order will read differently in the two places.
QVariant serNum(const CachedList &list, int row)
{
    // Both fields are found by name: renaming SERIES or NUMBER in the table below without changing
    // it here breaks the column.
    return list.valueAt(row, QStringLiteral("SERIES")).toString() + QLatin1Char(' ') +
           IntToStrZ(list.valueAt(row, QStringLiteral("NUMBER")).toLongLong(), 6);
}

// Computes STATUS_NAME, so that the record keeps only the number and the wording stays in
// orderday.
QVariant statusName(const CachedList &list, int row)
{
    // A null STATUS converts to 0, so such an order shows whatever name status 0 has.
    return orderday::StatusName(list.valueAt(row, QStringLiteral("STATUS")).toInt());
}

// clang-format off
const FieldDef DocuFields[] = {
    {"ID",             D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_NAME",   L, Str,  40,  false, "Документ",       25, true,  FieldText::Plain,
                        &TDM::cdsKindDoc, "KINDDOC_ID", "NAME"},
    {"RPERIOD_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"SERIES",         D, Str,  6,   true,  "Серия",          8,  false},
    {"NUMBER",         D, Int,  0,   true,  "№",              14, false, FieldText::Zeros6},
    {"SERNUM",         C, Str,  0,   false, "№",              12, true,  FieldText::Plain,
                        nullptr, nullptr, nullptr, serNum},
    {"DATEP",          D, Date, 0,   true,  "Д/приема",       12, true},
    {"DATEV",          D, Date, 0,   false, "Д/выполн",       12, true},
    {"ZAKAZCH_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"ZAKAZCH_NAME",   L, Str,  60,  false, "Заказчик",       25, false, FieldText::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "NAME"},
    {"ZAKAZCH_ADRES",  L, Str,  60,  false, nullptr,          0,  false, FieldText::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "ADRES"},
    {"ZAKAZCH_PHONE",  L, Str,  30,  false, nullptr,          0,  false, FieldText::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "PHONE"},
    {"ZAKAZCH_NAMEAP", L, Str,  60,  false, "Заказчик",       30, true,  FieldText::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "NAMEAP"},
    {"PRIEMSCHIK_ID",  D, Int,  0,   true,  nullptr,          0,  false},
    {"PRIEMSCHIK_FIO", L, Str,  60,  false, "Приемщик",       25, true,  FieldText::Plain,
                        &TDM::cdsPriemschikLU, "PRIEMSCHIK_ID", "FIO"},
    {"COMMENT",        D, Str,  100, false, "Особые отметки", 25, true},
    {"TOTAL",          D, Dec,  0,   true,  "Итого",          12, true,  FieldText::Money},
    {"OTKLTYPE",       D, Int,  0,   true,  nullptr,          0,  false},
    {"OTKLPROC",       D, Int,  0,   true,  nullptr,          0,  false},
    {"OTKLSUM",        D, Dec,  0,   true,  nullptr,          0,  false, FieldText::Money},
    {"TOTAL_WOTKL",    D, Dec,  0,   true,  "Итого с откл.",  12, true,  FieldText::Money},
    {"RECEIVED",       D, Dec,  0,   true,  "Получено",       14, false, FieldText::Money},
    {"DEBT",           D, Dec,  0,   true,  "Долг",           14, true,  FieldText::Money},
    {"GARANT",         D, Int,  0,   false, nullptr,          0,  false},
    {"GARANT_NAME",    L, Str,  30,  false, nullptr,          0,  false, FieldText::Plain,
                        &TDM::cdsGarantLU, "GARANT", "NAME"},
    {"DATEVYD",        D, Date, 0,   false, nullptr,          0,  false},
    {"VREMVYD",        D, Str,  20,  false, nullptr,          0,  false},
    {"STATUS",         D, Int,  0,   false, nullptr,          0,  false},
    {"STATUS_NAME",    C, Str,  0,   false, "Статус",         10, true,  FieldText::Plain,
                        nullptr, nullptr, nullptr, statusName},
};

// Unlike in the repair orders, NUMBER is text here, so code that serves both lists can't treat it
// as an integer. DOCU_ID ties a stock document to a repair order, and DOCU_TITLE shows that
// order's DOCTITLE from cdsDocuLU; with no DOCU_ID there is no order to name.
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

// Besides its fields, the repair order list gets the reactions from the order rules; the stock
// documents below have none.
void DeclareDocuFields(CachedList &docu, TDM &dm)
{
    DeclareFields(docu, DocuFields, dm);
    // Comes after the declaration, so the reactions meet a list that already has its fields.
    AttachDocuReactions(docu, {});
}

// Takes the data module for the two lookups of the table, the document kind and the repair order
// behind the document.
void DeclareDocsFields(CachedList &docs, TDM &dm)
{
    DeclareFields(docs, DocsFields, dm);
}
