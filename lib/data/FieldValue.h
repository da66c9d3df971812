#pragma once

#include "data/CachedList.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

/** Conversions, texts and hash keys of field values, shared by the cached list's sources. */
namespace corv::data::detail {

/**
 * The value converted to the QVariant type of `type` (see FieldType), Decimals at `scale`,
 * an empty text as null. Returns nothing and a Russian reason in *why when it does not fit:
 * not a number, not a date, out of range, longer than `size` characters (0: no limit).
 */
std::optional<QVariant> convertValue(const QVariant &value, FieldType type, int scale, int size,
                                     QString *why);

/** Text of a typed value for display (locale forms, no grouping) or for an editor. */
QString valueText(const QVariant &value, FieldType type, bool forEdit);

/** The locale's short date format, always with a four-digit year. */
QString shortDateFormat();

FieldType fieldTypeOf(db::SqlType type);

bool sameValue(const QVariant &a, const QVariant &b);

/** Hashable form of a typed value for the key indexes; null is a key of its own. */
struct Key
{
    quint8 tag = 0; // 0 null, 1 number, 2 text
    qint64 number = 0;
    QString text;
    friend bool operator==(const Key &a, const Key &b)
    {
        return a.tag == b.tag && a.number == b.number && a.text == b.text;
    }
};
inline size_t qHash(const Key &k, size_t seed = 0)
{
    return k.tag == 2 ? ::qHash(k.text, seed) : ::qHash(k.number, seed ^ k.tag);
}
Key keyOf(const QVariant &typedValue, FieldType type);

} // namespace corv::data::detail
