#include "MovesFields.h"

#include "data/CachedList.h"
#include "session/DataModule.h"
#include "common/RoutsFormat.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldKind;
using corv::data::FieldType;

namespace {

/** One field of a line list; both lists are declared from tables of these. */
struct LineFieldDef
{
    const char *name;
    FieldKind kind;
    FieldType type;
    int size; // characters of a text
    bool required;
    const char *label; // nullptr: the field's name
    int width;         // grid column in characters, 0: from the size
    bool visible;
    bool money = false;
    // Lookup fields: resultField of the DM list's row whose ID equals keyField.
    CachedList *TDM::*lookupList = nullptr;
    const char *keyField = nullptr;
    const char *resultField = nullptr;
};

constexpr FieldKind D = FieldKind::Data;
constexpr FieldKind L = FieldKind::Lookup;
constexpr FieldType Int = FieldType::Integer;
constexpr FieldType Str = FieldType::String;
constexpr FieldType Dec = FieldType::Decimal;

// clang-format off
const LineFieldDef PMovesFields[] = {
    {"ID",            D, Int, 0,   true,  nullptr,     0,  false},
    {"DOC_ID",        D, Int, 0,   true,  nullptr,     0,  false},
    {"NUM",           D, Int, 0,   false, "№",         4,  true},
    {"PPARA",         D, Int, 0,   false, "Полупара",  0,  false},
    {"PPARA_NAME",    L, Str, 30,  false, "Полупара",  10, true,  false,
                       &TDM::cdsPparaLU, "PPARA", "NAME"},
    {"PRODUCT_ID",    D, Int, 0,   true,  "Изделие",   0,  false},
    {"PRODUCT_NAME",  L, Str, 100, false, "Изделие",   30, true,  false,
                       &TDM::cdsProductLU, "PRODUCT_ID", "NAME"},
    {"COLOR_ID",      D, Int, 0,   false, "Цвет",      0,  false},
    {"COLOR_NAME",    L, Str, 30,  false, "Цвет",      14, true,  false,
                       &TDM::cdsColorLU, "COLOR_ID", "NAME"},
    {"MATERIAL_ID",   D, Int, 0,   false, "Материал",  0,  false},
    {"MATERIAL_NAME", L, Str, 30,  false, "Материал",  16, true,  false,
                       &TDM::cdsMaterialLU, "MATERIAL_ID", "NAME"},
    {"PROCIZN",       D, Int, 0,   false, "% износа",  8,  true},
    {"NPP",           D, Int, 0,   true,  nullptr,     0,  false},
};

const LineFieldDef UMovesFields[] = {
    {"ID",            D, Int, 0,   true,  nullptr,        0,  false},
    {"DOC_ID",        D, Int, 0,   true,  nullptr,        0,  false},
    {"NUM",           D, Int, 0,   false, "№",            4,  true},
    {"USLUGA_ID",     D, Int, 0,   true,  "Услуга",       0,  false},
    {"USLUGA_NAME",   L, Str, 100, false, "Услуга",       40, true,  false,
                       &TDM::cdsUslugaLU, "USLUGA_ID", "NAME"},
    {"USLUGA_EAN13",  L, Str, 14,  false, "Штрих-код",    14, true,  false,
                       &TDM::cdsUslugaLU, "USLUGA_ID", "EAN13"},
    {"USLUGA_NUMPR",  L, Int, 0,   false, "№ по прейск.", 10, true,  false,
                       &TDM::cdsUslugaLU, "USLUGA_ID", "NUMPR"},
    {"SUMMA",         D, Dec, 0,   true,  "Сумма",        12, true,  true},
    {"NPP",           D, Int, 0,   true,  nullptr,        0,  false},
};
// clang-format on

template <std::size_t N>
void declareLineFields(CachedList &lines, const LineFieldDef (&defs)[N], TDM &dm,
                       const QString &table)
{
    for (const LineFieldDef &def : defs) {
        const QString name = QString::fromLatin1(def.name);
        Field *field = nullptr;
        if (def.kind == FieldKind::Lookup) {
            field = &lines.addLookupField(name, def.type, dm.*def.lookupList,
                                          QString::fromLatin1(def.keyField), QStringLiteral("ID"),
                                          QString::fromLatin1(def.resultField), def.size);
        } else {
            field = &lines.addDataField(name, def.type, def.size);
            if (def.type == FieldType::Decimal)
                field->setScale(corv::MoneyScale);
        }
        field->setRequired(def.required);
        if (def.label)
            field->setLabel(QString::fromUtf8(def.label));
        field->setDisplayWidth(def.width);
        field->setVisible(def.visible);
        if (def.money) {
            field->setOnGetText([](const Field &f, int row) {
                const QVariant v = f.valueAt(row);
                return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
            });
        }
    }
    if (!lines.connection())
        lines.setConnection(&dm.xConnection);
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
    CachedList *self = &lines;
    lines.fieldByName(QStringLiteral("USLUGA_ID")).setOnChange([services, self](Field &id) {
        if (id.isNull() || !services->isOpen())
            return;
        const int row = services->findRow(QStringLiteral("ID"), id.value());
        if (row < 0)
            return;
        self->fieldByName(QStringLiteral("SUMMA"))
            .setValue(services->valueAt(row, QStringLiteral("SUMMA")));
    });
}
