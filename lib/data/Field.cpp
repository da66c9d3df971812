/*
 * Reads and writes one column of a cached list through the list's private data. Reading goes from
 * value() to valueAt(row), which picks the source by the field's kind: a stored slot, a row of
 * another list found by key, or a callback. Writing goes through setValue() or setEmptyText(),
 * which check that the change is allowed, store it in the current row, drop the field's index and
 * announce the change before the field's own reaction runs. The typed getters and the text methods
 * convert what was read on each call and keep nothing.
 */
#include "data/CachedList.h"
#include "data/CachedListImpl.h"
#include "data/DataError.h"
#include "data/FieldValue.h"

#include <QDate>

namespace corv::data {

using detail::convertValue;

Field::Field(CachedList *list, int index, QString name, FieldKind kind, FieldType type)
    : m_list(list), m_index(index), m_name(std::move(name)), m_kind(kind), m_type(type)
{
}

void Field::changed()
{
    emit m_list->fieldsChanged();
}

Field &Field::setLabel(const QString &label)
{
    m_label = label;
    changed();
    return *this;
}

Field &Field::setDisplayWidth(int chars)
{
    m_displayWidth = chars;
    changed();
    return *this;
}

Field &Field::setVisible(bool visible)
{
    // The signal goes out on a real change alone; the other setters here emit on each call.
    if (m_visible != visible) {
        m_visible = visible;
        changed();
    }
    return *this;
}

Field &Field::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    changed();
    return *this;
}

bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Decimal:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

Qt::Alignment Field::alignment() const
{
    // Alignment flags of zero mean that none was set, and then the type decides.
    if (m_alignment)
        return m_alignment;
    return isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

bool Field::inUpdate() const
{
    // A field of another kind stays out whatever m_inUpdate says. For a data field an explicit
    // choice wins over m_fromUpdateTable.
    if (m_kind != FieldKind::Data)
        return false;
    return m_inUpdate.value_or(m_fromUpdateTable);
}

QVariant Field::value() const
{
    return valueAt(m_list->d->current);
}

QVariant Field::valueAt(int row) const
{
    const auto &d = *m_list->d;
    switch (m_kind) {
    case FieldKind::Data: {
        const CachedList::Row *r = d.rowAt(row);
        return r ? d.get(r->values, m_column) : QVariant();
    }
    case FieldKind::Lookup: {
        // A lookup list read later (a window built before the connection) gives nulls.
        if (!m_lookupList || !m_lookupList->isOpen() || !d.rowAt(row))
            return QVariant();
        if (!m_keyRef) {
            const Field *key = &m_list->fieldByName(m_keyField);
            m_lookupKeyRef = &m_lookupList->fieldByName(m_lookupKeyField);
            m_lookupResultRef = &m_lookupList->fieldByName(m_lookupResultField);
            m_keyRef = key; // last: set only once all three are known
        }
        // The key is read for the asked row, not the current one, so a grid can show the looked-up
        // value of each row. A null key gives null without a search.
        const QVariant key = m_keyRef->valueAt(row);
        if (!key.isValid())
            return QVariant();
        // A key that has no row in the lookup list gives null, not an error.
        const int found = m_lookupList->d->findRow(*m_lookupKeyRef, key);
        return found < 0 ? QVariant() : m_lookupResultRef->valueAt(found);
    }
    case FieldKind::Calculated:
        if (!m_calc || !d.rowAt(row))
            return QVariant();
        return m_calc(*m_list, row);
    }
    return QVariant();
}

namespace {

/** Refuses a change of the field unless its list edits a row and the field is its own data. */
void checkWritable(const Field &f, bool editing)
{
    // The state is checked first: outside editing even a calculated field gets the message about
    // editing.
    if (!editing)
        throw DataError(QStringLiteral("Поле «%1» можно изменить только при редактировании записи")
                            .arg(f.label()));
    if (f.kind() != FieldKind::Data)
        throw DataError(
            QStringLiteral("Поле «%1» вычисляется и не может быть изменено").arg(f.label()));
    if (f.isReadOnly())
        throw DataError(QStringLiteral("Поле «%1» только для чтения").arg(f.label()));
}

} // namespace

void Field::setValue(const QVariant &value)
{
    auto &d = *m_list->d;
    checkWritable(*this, d.editing());
    QString why;
    // Conversion comes before the store, so a refused value leaves the row, the index and the
    // listeners untouched.
    const auto converted = convertValue(value, m_type, scale(), m_size, &why);
    if (!converted)
        throw DataError(QStringLiteral("Поле «%1»: %2.").arg(label(), why));

    d.set(d.currentRow()->values, m_column, *converted);
    d.modified = true;
    // The index over the old values goes before the signal, since a listener may search the list
    // by this field. The reaction runs last and finds the new value in place.
    d.indexes.remove(m_index);
    emit m_list->rowChanged(d.current, m_index);
    if (m_onChange)
        m_onChange(*this);
}

void Field::setText(const QString &text)
{
    // An empty text is written as null; setEmptyText() is the way to hold a text of no characters.
    setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

// Stores without convertValue(), which reads an empty text as null, and so needs its own check
// that the field is a text field. The steps after the store match those of setValue().
void Field::setEmptyText()
{
    if (m_type != FieldType::String && m_type != FieldType::FixedChar)
        throw DataError(QStringLiteral("Поле «%1» не текстовое: пустой текст в нём храниться не "
                                       "может")
                            .arg(label()));
    auto &d = *m_list->d;
    checkWritable(*this, d.editing());
    d.set(d.currentRow()->values, m_column, QVariant(QStringLiteral("")));
    d.modified = true;
    d.indexes.remove(m_index);
    emit m_list->rowChanged(d.current, m_index);
    if (m_onChange)
        m_onChange(*this);
}

bool Field::isEmptyText() const
{
    // A null is not an empty text, so validity is tested first.
    const QVariant v = value();
    return v.isValid() && v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

namespace {

/** The value in the given type, or a DataError naming the field. */
QVariant as(const Field &f, FieldType type, int scale)
{
    QString why;
    // Size 0 means no length limit: the value is being read here, not stored.
    const auto v = convertValue(f.value(), type, scale, 0, &why);
    if (!v)
        throw DataError(QStringLiteral("Поле «%1»: %2.").arg(f.label(), why));
    return *v;
}

} // namespace

int Field::asInt() const
{
    return as(*this, FieldType::Integer, 0).toInt();
}

qint64 Field::asInt64() const
{
    return as(*this, FieldType::BigInt, 0).toLongLong();
}

QString Field::asString() const
{
    return detail::valueText(value(), m_type, true);
}

corv::Decimal Field::asDecimal() const
{
    // Null reads as zero, at the field's scale for a Decimal field and at scale 0 for the others.
    const QVariant v = value();
    if (m_type == FieldType::Decimal)
        return v.isValid() ? v.value<Decimal>() : Decimal(0, scale());
    if (!v.isValid())
        return Decimal(0, 0);
    if (v.typeId() == QMetaType::fromType<Decimal>().id())
        return v.value<Decimal>();
    // Keep the digits the value has: a Float field gives what its 15 digits hold.
    Decimal d;
    // A double holding 0.1 + 0.2 gives 0.3 at 15 digits, where 17 digits would give
    // 0.30000000000000004.
    const QString text =
        v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    if (!Decimal::parse(text, &d))
        throw DataError(QStringLiteral("Поле «%1»: значение «%2» не является числом.")
                            .arg(label(), v.toString()));
    return d;
}

QDate Field::asDate() const
{
    return as(*this, FieldType::Date, 0).toDate();
}

double Field::asFloat() const
{
    const QVariant v = as(*this, FieldType::Float, 0);
    return v.isValid() ? v.toDouble() : 0.0;
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    // A value that does not convert reads as false here, while the other converting getters throw.
    QString why;
    const auto b = convertValue(v, FieldType::Boolean, 0, 0, &why);
    return b && b->toBool();
}

QString Field::displayText() const
{
    return displayTextAt(m_list->d->current);
}

QString dateDisplayFormat()
{
    return detail::shortDateFormat();
}

QString Field::displayTextAt(int row) const
{
    // The callback replaces the whole text, so neither the conversion nor the formatting below
    // runs.
    if (m_onGetText)
        return m_onGetText(*this, row);
    QVariant v = valueAt(row);
    if (m_kind != FieldKind::Data && v.isValid()) {
        // Looked-up and computed values are shown in this field's type when they fit.
        QString why;
        if (auto typed = convertValue(v, m_type, scale(), 0, &why))
            v = *typed;
    }
    return detail::valueText(v, m_type, false);
}

QString Field::editText() const
{
    // Looked-up and calculated fields cannot be edited, so an editor gets their display text.
    if (m_kind != FieldKind::Data)
        return displayText();
    return detail::valueText(value(), m_type, true);
}

} // namespace corv::data
