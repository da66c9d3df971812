// The values of a cached list's rows in their compact form: what a slot of each type holds.
#include "core/CodePage.h"
#include "data/CachedList.h"
#include "data/CachedListImpl.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace corv::data {

using detail::Cells;

namespace {

// The id is looked up once and kept, because set() compares it for each decimal it stores.
int decimalTypeId()
{
    static const int id = QMetaType::fromType<Decimal>().id();
    return id;
}

} // namespace

// Fixes how slots are read and how wide they are: four bytes for types whose slot values fit 32
// bits, eight for the rest. It has to run before the first row is made, because newCells() takes
// the last layout.
void CachedList::Impl::layoutStores()
{
    stores.assign(size_t(dataCount), ColumnStore{});
    std::vector<quint8> widths(size_t(dataCount), 8);
    for (const auto &f : fields) {
        if (f->kind() != FieldKind::Data)
            continue;
        stores[size_t(f->m_column)] = {f->type(), f->scale()};
        switch (f->type()) {
        case FieldType::Integer:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::Boolean:
            widths[size_t(f->m_column)] = 4;
            break;
        default:
            break;
        }
    }
    // Blocks of earlier opens may still point to an earlier layout: it stays.
    auto layout = std::make_unique<detail::CellsLayout>(widths);
    // Reopening with the same column widths keeps using the last layout, so the collection grows
    // only when the widths change.
    if (layouts.empty() || !layouts.back()->sameAs(*layout))
        layouts.push_back(std::move(layout));
}

// Slots hold indexes into these stores, so no cells made before may be read afterwards. Clearing a
// vector keeps its capacity; the shrink calls ask for that memory back too. The edit mark goes as
// well, since it records sizes of stores that are now empty.
void CachedList::Impl::clearValues()
{
    unknown.clear();
    strings.clear();
    strings.shrink_to_fit();
    arena.clear();
    arena.shrink_to_fit();
    arenaUsed = 0;
    arenaCapacity = 0;
    boxed.clear();
    boxed.shrink_to_fit();
    editMarkRow = nullptr;
}

QVariant CachedList::Impl::get(const Cells &cells, int column) const
{
    // Null and boxed come before the type: a boxed slot is an index into the boxed values,
    // whatever the column's type.
    if (cells.isNull(column))
        return QVariant();
    const quint64 slot = cells.slot(column);
    if (cells.isBoxed(column))
        return boxed[size_t(slot)];
    const ColumnStore &s = stores[size_t(column)];
    switch (s.type) {
    case FieldType::Integer:
        return QVariant(int(qint64(slot)));
    case FieldType::BigInt:
        return QVariant(qlonglong(slot));
    case FieldType::String:
    case FieldType::FixedChar:
        return QVariant(textOf(slot));
    case FieldType::Decimal:
        // The slot has only the units; the scale is the column's, which is why set() accepts just
        // decimals of exactly that scale here.
        return QVariant::fromValue(Decimal(qint64(slot), s.scale));
    case FieldType::Float:
        return QVariant(std::bit_cast<double>(slot));
    case FieldType::Date:
        return QVariant(QDate::fromJulianDay(qint64(slot)));
    case FieldType::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(slot)));
    case FieldType::Boolean:
        return QVariant(slot != 0);
    case FieldType::DateTime:
    case FieldType::Blob:
        break;
    }
    return boxed[size_t(slot)];
}

// Copies the bytes into the arena and packs their place into the slot. The slot refers to them by
// chunk number and offset, not by pointer.
void CachedList::Impl::setBytes(Cells &cells, int column, QByteArrayView bytes)
{
    const auto length = size_t(bytes.size());
    if (length > 4096) { // long texts are few: a string each
        strings.push_back(db::Cursor::decode(bytes));
        cells.set(column, strings.size() - 1);
        return;
    }
    // A text never spans two chunks: when the rest of the last one is too short, it stays unused.
    // Sizes run 64, 128, 256, 512 KB, then 1 MB for each further chunk, so a text of up to 4096
    // bytes fits any new one.
    if (arena.empty() || arenaUsed + length > arenaCapacity) {
        // From 64 KB, doubling up to the largest chunk a slot can address.
        arenaCapacity = arena.empty() ? size_t(64) * 1024
                                      : std::min(2 * arenaCapacity, size_t(1) << ArenaChunkBits);
        arena.push_back(std::make_unique_for_overwrite<char[]>(arenaCapacity));
        arenaUsed = 0;
    }
    std::memcpy(arena.back().get() + arenaUsed, bytes.data(), length);
    // From the top: the flag in bit 63, the chunk from bit 40, the offset from bit 20, the length
    // in the low 20 bits. Five bytes at offset 100 of the third chunk give ArenaBit | 2 << 40 |
    // 100 << 20 | 5.
    const quint64 slot = ArenaBit | (quint64(arena.size() - 1) << (2 * ArenaChunkBits)) |
                         (quint64(arenaUsed) << ArenaChunkBits) | quint64(length);
    arenaUsed += length;
    cells.set(column, slot);
}

QByteArrayView CachedList::Impl::arenaBytes(quint64 slot) const
{
    constexpr quint64 mask = (quint64(1) << ArenaChunkBits) - 1;
    // The flag is cleared first, or it would end up as bit 23 of the chunk number.
    const size_t chunk = size_t((slot & ~ArenaBit) >> (2 * ArenaChunkBits));
    const size_t offset = size_t((slot >> ArenaChunkBits) & mask);
    // The view points into the chunk itself and holds until the chunk is dropped by clearValues()
    // or giveBack().
    return QByteArrayView(arena[chunk].get() + offset, qsizetype(slot & mask));
}

QString CachedList::Impl::textOf(quint64 slot) const
{
    if (slot & ArenaBit) {
        const QByteArrayView bytes = arenaBytes(slot);
        // An empty text is a value, never a null string that a binding would take for NULL.
        return bytes.isEmpty() ? QStringLiteral("") : db::Cursor::decode(bytes);
    }
    return strings[size_t(slot)];
}

void CachedList::Impl::setText(Cells &cells, int column, const QString &text)
{
    // A text the code page holds goes into the arena, as the texts read do: one byte a
    // character and no string object, which an import of many rows would pay for each value.
    QByteArray bytes;
    // The limit equals the one in setBytes(), and the code page gives one byte a character, so
    // what passes here stays in the arena.
    if (text.size() <= 4096 && toCp1251(text, &bytes)) {
        setBytes(cells, column, bytes);
        return;
    }
    strings.push_back(text);
    cells.set(column, strings.size() - 1);
}

// Uses the compact form only when the value has exactly the column's type; everything else is
// boxed unchanged. Overwriting a cell does not free what its old slot referred to: the stores grow
// until giveBack() or clearValues().
void CachedList::Impl::set(Cells &cells, int column, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        cells.setNull(column);
        return;
    }
    const ColumnStore &s = stores[size_t(column)];
    const int t = v.typeId();
    switch (s.type) {
    case FieldType::Integer:
        if (t == QMetaType::Int) {
            // Going through qint64 extends the sign: -1 becomes 64 one bits, as it does in a
            // BigInt column.
            cells.set(column, quint64(qint64(v.toInt())));
            return;
        }
        break;
    case FieldType::BigInt:
        if (t == QMetaType::LongLong) {
            cells.set(column, quint64(v.toLongLong()));
            return;
        }
        break;
    case FieldType::String:
    case FieldType::FixedChar:
        if (t == QMetaType::QString) {
            setText(cells, column, v.toString());
            return;
        }
        break;
    case FieldType::Decimal:
        if (t == decimalTypeId()) {
            const Decimal d = v.value<Decimal>();
            // In a column of scale 2, a decimal of scale 3 is boxed, since get() would read its
            // units with the wrong scale.
            if (d.scale() == s.scale) {
                cells.set(column, quint64(d.units()));
                return;
            }
        }
        break;
    case FieldType::Float:
        if (t == QMetaType::Double) {
            cells.set(column, std::bit_cast<quint64>(v.toDouble()));
            return;
        }
        break;
    case FieldType::Date:
        // A day far outside any calendar a workshop uses does not fit the slot: boxed.
        if (t == QMetaType::QDate && v.toDate().isValid() &&
            std::abs(v.toDate().toJulianDay()) < std::numeric_limits<qint32>::max()) {
            cells.set(column, quint64(v.toDate().toJulianDay()));
            return;
        }
        break;
    case FieldType::Time:
        if (t == QMetaType::QTime && v.toTime().isValid()) {
            // Half past eight is stored as 30600000; the last millisecond of a day, 86399999,
            // still fits four bytes.
            cells.set(column, quint64(v.toTime().msecsSinceStartOfDay()));
            return;
        }
        break;
    case FieldType::Boolean:
        if (t == QMetaType::Bool) {
            cells.set(column, v.toBool() ? 1 : 0);
            return;
        }
        break;
    case FieldType::DateTime:
    case FieldType::Blob:
        break;
    }
    // Anything without a slot form of this column is kept as it is.
    boxed.push_back(v);
    // The flag keeps the index from being read as a value: without it, index 5 in an Integer
    // column would be the number 5.
    cells.set(column, boxed.size() - 1, true);
}

// Goes from cheap tests to dear ones, and builds whole values only when one side is boxed. Two
// nulls are the same; a null and a value are not.
bool CachedList::Impl::same(const Cells &a, const Cells &b, int column) const
{
    const bool na = a.isNull(column), nb = b.isNull(column);
    if (na || nb)
        return na == nb;
    if (a.sharesWith(b))
        return true;
    const bool textColumn = stores[size_t(column)].type == FieldType::String ||
                            stores[size_t(column)].type == FieldType::FixedChar;
    if (!a.isBoxed(column) && !b.isBoxed(column)) {
        // Equal bits settle it for floats as well, so an untouched NaN counts as the same although
        // NaN == NaN is false.
        if (a.slot(column) == b.slot(column))
            return true;
        // Different bits can still be equal numbers: 0.0 and -0.0.
        if (stores[size_t(column)].type == FieldType::Float)
            return std::bit_cast<double>(a.slot(column)) == std::bit_cast<double>(b.slot(column));
        if (!textColumn)
            return false;
        const quint64 sa = a.slot(column), sb = b.slot(column);
        if ((sa & ArenaBit) && (sb & ArenaBit))
            return arenaBytes(sa) == arenaBytes(sb); // one code page: equal bytes, equal texts
        // Equal texts can have different slots: one in the arena and one in strings, or two
        // entries in strings.
        return textOf(sa) == textOf(sb);
    }
    return detail::sameValue(get(a, column), get(b, column));
}

// Makes the key straight from the slot where the slot is the number, without building a QVariant.
// The result must agree with keyOf(), because boxed values of the same column go through it.
detail::Key CachedList::Impl::keyAt(const Cells &cells, int column, FieldType type) const
{
    if (cells.isNull(column) || cells.isBoxed(column))
        return detail::keyOf(get(cells, column), type);
    const quint64 slot = cells.slot(column);
    detail::Key k;
    switch (stores[size_t(column)].type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Boolean:
        // As keyOf gives them: the number itself.
        k.tag = 1;
        k.number = qint64(slot);
        return k;
    // These slots cannot serve as keys: equal texts may lie at different places in the arena.
    default:
        return detail::keyOf(get(cells, column), type);
    }
}

} // namespace corv::data
