#include "MainFields.h"

#include "data/CachedList.h"
#include "orders/DocuRules.h"
#include "session/DataModule.h"
#include "common/RoutsFormat.h"
#include "common/RoutsString.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldKind;
using corv::data::FieldType;

namespace {

/** How a field shows its value. */
enum class Text { Plain, Money, Zeros6 };

/** One field of a document list; the lists are declared from tables of these. */
struct FieldDef
{
    const char *name;
    FieldKind kind;
    FieldType type;
    int size;           // characters of a text
    bool required;
    const char *label;  // nullptr: the field's name
    int width;          // grid column in characters, 0: from the size
    bool visible;
    Text text = Text::Plain;
    // Lookup fields: resultField of the DM list's row whose ID equals keyField.
    CachedList *TDM::*lookupList = nullptr;
    const char *keyField = nullptr;
    const char *resultField = nullptr;
    // Calculated fields.
    QVariant (*calc)(const CachedList &, int row) = nullptr;
};

constexpr FieldKind D = FieldKind::Data;
constexpr FieldKind L = FieldKind::Lookup;
constexpr FieldKind C = FieldKind::Calculated;
constexpr FieldType Int = FieldType::Integer;
constexpr FieldType Str = FieldType::String;
constexpr FieldType Dec = FieldType::Decimal;
constexpr FieldType Date = FieldType::Date;

QVariant serNum(const CachedList &list, int row)
{
    return list.valueAt(row, QStringLiteral("SERIES")).toString() + QLatin1Char(' ')
           + IntToStrZ(list.valueAt(row, QStringLiteral("NUMBER")).toLongLong(), 6);
}

// clang-format off
const FieldDef DocuFields[] = {
    {"ID",             D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_NAME",   L, Str,  40,  false, "Документ",       25, true,  Text::Plain,
                        &TDM::cdsKindDoc, "KINDDOC_ID", "NAME"},
    {"RPERIOD_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"SERIES",         D, Str,  6,   true,  "Серия",          8,  false},
    {"NUMBER",         D, Int,  0,   true,  "№",              14, false, Text::Zeros6},
    {"SERNUM",         C, Str,  0,   false, "№",              12, true,  Text::Plain,
                        nullptr, nullptr, nullptr, serNum},
    {"DATEP",          D, Date, 0,   true,  "Д/приема",       12, true},
    {"DATEV",          D, Date, 0,   false, "Д/выполн",       12, true},
    {"ZAKAZCH_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"ZAKAZCH_NAME",   L, Str,  60,  false, "Заказчик",       25, false, Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "NAME"},
    {"ZAKAZCH_ADRES",  L, Str,  60,  false, nullptr,          0,  false, Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "ADRES"},
    {"ZAKAZCH_PHONE",  L, Str,  30,  false, nullptr,          0,  false, Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "PHONE"},
    {"ZAKAZCH_NAMEAP", L, Str,  60,  false, "Заказчик",       30, true,  Text::Plain,
                        &TDM::cdsZakazchLU, "ZAKAZCH_ID", "NAMEAP"},
    {"PRIEMSCHIK_ID",  D, Int,  0,   true,  nullptr,          0,  false},
    {"PRIEMSCHIK_FIO", L, Str,  60,  false, "Приемщик",       25, true,  Text::Plain,
                        &TDM::cdsPriemschikLU, "PRIEMSCHIK_ID", "FIO"},
    {"COMMENT",        D, Str,  100, false, "Особые отметки", 25, true},
    {"TOTAL",          D, Dec,  0,   true,  "Итого",          12, true,  Text::Money},
    {"OTKLTYPE",       D, Int,  0,   true,  nullptr,          0,  false},
    {"OTKLPROC",       D, Int,  0,   true,  nullptr,          0,  false},
    {"OTKLSUM",        D, Dec,  0,   true,  nullptr,          0,  false, Text::Money},
    {"TOTAL_WOTKL",    D, Dec,  0,   true,  "Итого с откл.",  12, true,  Text::Money},
    {"RECEIVED",       D, Dec,  0,   true,  "Получено",       14, false, Text::Money},
    {"DEBT",           D, Dec,  0,   true,  "Долг",           14, false, Text::Money},
    {"GARANT",         D, Int,  0,   false, nullptr,          0,  false},
    {"GARANT_NAME",    L, Str,  30,  false, nullptr,          0,  false, Text::Plain,
                        &TDM::cdsGarantLU, "GARANT", "NAME"},
    {"DATEVYD",        D, Date, 0,   false, nullptr,          0,  false},
    {"VREMVYD",        D, Str,  20,  false, nullptr,          0,  false},
};

const FieldDef DocsFields[] = {
    {"ID",             D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"KINDDOC_NAME",   L, Str,  40,  false, "Документ",       20, true,  Text::Plain,
                        &TDM::cdsKindDoc, "KINDDOC_ID", "NAME"},
    {"RPERIOD_ID",     D, Int,  0,   true,  nullptr,          0,  false},
    {"DATEDOC",        D, Date, 0,   true,  "Дата",           12, true},
    {"NUMBER",         D, Str,  20,  true,  "№",              12, true},
    {"SUMMA",          D, Dec,  0,   true,  "Сумма",          0,  true,  Text::Money},
    {"SUMMA_REALIZ",   D, Dec,  0,   false, "Сумма реализ.",  0,  true,  Text::Money},
    {"COMMENT",        D, Str,  50,  false, "Комментарий",    40, true},
    {"DOCU_ID",        D, Int,  0,   false, nullptr,          0,  false},
    {"DOCU_TITLE",     L, Str,  60,  false, "Основание (документ-услуга)", 50, true, Text::Plain,
                        &TDM::cdsDocuLU, "DOCU_ID", "DOCTITLE"},
};
// clang-format on

QString moneyAt(const Field &field, int row)
{
    const QVariant v = field.valueAt(row);
    return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
}

template<std::size_t N>
void declareFields(CachedList &list, const FieldDef (&defs)[N], TDM &dm)
{
    for (const FieldDef &def : defs) {
        const QString name = QString::fromLatin1(def.name);
        Field *field = nullptr;
        switch (def.kind) {
        case FieldKind::Data:
            field = &list.addDataField(name, def.type, def.size);
            if (def.type == FieldType::Decimal)
                field->setScale(2);
            break;
        case FieldKind::Lookup:
            field = &list.addLookupField(name, def.type, dm.*def.lookupList,
                                         QString::fromLatin1(def.keyField), QStringLiteral("ID"),
                                         QString::fromLatin1(def.resultField), def.size);
            break;
        case FieldKind::Calculated:
            field = &list.addCalculatedField(name, def.type, def.calc, def.size);
            break;
        }
        field->setRequired(def.required);
        if (def.label)
            field->setLabel(QString::fromUtf8(def.label));
        field->setDisplayWidth(def.width);
        field->setVisible(def.visible);
        switch (def.text) {
        case Text::Plain:
            break;
        case Text::Money:
            field->setOnGetText(moneyAt);
            break;
        case Text::Zeros6:
            field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            field->setOnGetText([](const Field &f, int row) {
                const QVariant v = f.valueAt(row);
                return v.isValid() ? IntToStrZ(v.toLongLong(), 6) : QString();
            });
            break;
        }
    }
}

} // namespace

void DeclareDocuFields(CachedList &docu, TDM &dm)
{
    declareFields(docu, DocuFields, dm);
    AttachDocuReactions(docu, {});
}

void DeclareDocsFields(CachedList &docs, TDM &dm)
{
    declareFields(docs, DocsFields, dm);
}
