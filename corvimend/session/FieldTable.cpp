/*
 * Turns constant tables of FieldDef rows into fields of a CachedList. Both DeclareFields()
 * overloads lead to declare(), which adds a field by its kind, then sets the common properties and
 * last the display text. The small functions above it are the handlers that make that text from a
 * row's value.
 */
#include "FieldTable.h"

#include "DataModule.h"
#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "core/AppError.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldKind;
using corv::data::FieldType;

namespace {

// A missing amount shows as blank, not as zero.
QString moneyAt(const Field &field, int row)
{
    const QVariant v = field.valueAt(row);
    return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
}

QString zeros6At(const Field &field, int row)
{
    const QVariant v = field.valueAt(row);
    return v.isValid() ? IntToStrZ(v.toLongLong(), 6) : QString();
}

// Unlike the other two handlers it has no blank: a missing value converts to 0 and shows "нет".
QString yesNoAt(const Field &field, int row)
{
    // A record just added shows the table's default until it is read again.
    return field.valueAt(row).toInt() == 1 ? QStringLiteral("да") : QStringLiteral("нет");
}

// Adds the fields in table order. An exception leaves the fields of earlier rows in the list.
void declare(CachedList &list, std::span<const FieldDef> defs, TDM *dm)
{
    for (const FieldDef &def : defs) {
        const QString name = QString::fromLatin1(def.name);
        Field *field = nullptr;
        switch (def.kind) {
        case FieldKind::Data:
            field = &list.addDataField(name, def.type, def.size);
            break;
        case FieldKind::Lookup:
            if (!dm)
                throw corv::AppError(
                    QStringLiteral("Поле %1 без списка для подстановки.").arg(name));
            // lookupList is a pointer to a member, so a constant table can name a list before any
            // TDM exists. It is resolved here, so the module must already have created that list.
            field = &list.addLookupField(name, def.type, dm->*def.lookupList,
                                         QString::fromLatin1(def.keyField), QStringLiteral("ID"),
                                         QString::fromLatin1(def.resultField), def.size);
            break;
        case FieldKind::Calculated:
            field = &list.addCalculatedField(name, def.type, def.calc, def.size);
            break;
        }
        // The scale of a calculated decimal is not set from the table.
        if (def.type == FieldType::Decimal && def.kind != FieldKind::Calculated)
            field->setScale(def.scale);
        field->setRequired(def.required);
        // Labels are read as UTF-8 because they hold Cyrillic; field names are plain Latin.
        if (def.label)
            field->setLabel(QString::fromUtf8(def.label));
        field->setDisplayWidth(def.width);
        field->setVisible(def.visible);
        switch (def.text) {
        case FieldText::Plain:
            break;
        case FieldText::Money:
            field->setOnGetText(moneyAt);
            break;
        case FieldText::Zeros6:
            field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            field->setOnGetText(zeros6At);
            break;
        case FieldText::YesNo:
            field->setAlignment(Qt::AlignCenter);
            field->setOnGetText(yesNoAt);
            break;
        }
        // Comes after the switch so that the list's own handler replaces the one chosen by text,
        // while the alignment set there stays.
        if (def.getText)
            field->setOnGetText(def.getText);
    }
}

} // namespace

void DeclareFields(CachedList &list, std::span<const FieldDef> defs, TDM &dm)
{
    declare(list, defs, &dm);
}

void DeclareFields(CachedList &list, std::span<const FieldDef> defs)
{
    // With a null module a lookup row throws instead of dereferencing the pointer.
    declare(list, defs, nullptr);
}
