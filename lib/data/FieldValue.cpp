/*
 * Converts values between the types a field can have, turns them into text, and compares them or
 * makes search keys from them. convertValue is the main entry: it settles nulls, returns values
 * that already fit, and hands the rest to a helper for the target type. A refusal comes back as an
 * empty optional with the reason in why, while null is a successful result holding an invalid
 * QVariant. valueText goes the other way and writes dates and numbers in forms the parsers here
 * are meant to read back. The functions keep no state apart from a cached type id, but the date
 * and number formats follow the default QLocale.
 */
#include "data/FieldValue.h"

#include "core/AppError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace corv::data::detail {

namespace {

int decimalTypeId()
{
    // The id of Decimal is assigned at run time, so it cannot be a case label; callers compare it
    // with if before or beside their switches.
    static const int id = QMetaType::fromType<Decimal>().id();
    return id;
}

// Bool is left out on purpose of the callers' logic: they handle it separately where it counts as
// a number.
bool isIntegral(int t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isText(int t)
{
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

QString quoted(const QVariant &v)
{
    return QStringLiteral("«%1»").arg(v.toString());
}

/** A double as a Decimal: 15 significant digits, the precision a double really carries. */
std::optional<Decimal> decimalFromDouble(double d, int scale)
{
    // Infinity and NaN have no decimal form.
    if (!std::isfinite(d))
        return std::nullopt;
    QString text = QString::number(d, 'g', 15);
    // Very small or very large numbers come out with an exponent, so they are written again in
    // plain notation with three digits beyond the scale, at most 18. With scale 2, 0.00001 first
    // gives "1e-05" and then "0.00001".
    if (text.contains(QLatin1Char('e')))
        text = QString::number(d, 'f', std::min(18, scale + 3));
    Decimal out;
    if (!Decimal::parse(text, &out))
        return std::nullopt;
    return out;
}

/** Whole number of a value, or why not. */
std::optional<qint64> toWhole(const QVariant &v, QString *why)
{
    const int t = v.typeId();
    if (t == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // This is tested before the general integer case, because an unsigned value above the qint64
    // maximum would turn negative in toLongLong.
    if (t == QMetaType::ULongLong) {
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            *why = QStringLiteral("значение %1 вне допустимых пределов").arg(quoted(v));
            return std::nullopt;
        }
        return qint64(v.toULongLong());
    }
    if (isIntegral(t))
        return v.toLongLong();
    Decimal dec;
    if (t == decimalTypeId()) {
        dec = v.value<Decimal>();
    } else if (t == QMetaType::Double || t == QMetaType::Float) {
        const double d = v.toDouble();
        // The limit lies just below 2^63, about 9.223e18, since llround has no defined result for
        // a number outside the 64-bit range.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) {
            *why = QStringLiteral("значение %1 вне допустимых пределов").arg(quoted(v));
            return std::nullopt;
        }
        // Numbers are rounded, with halves going away from zero, so 2.5 gives 3 and -2.5 gives -3.
        // Text with a fraction is refused instead, as the check below shows.
        return qint64(std::llround(d));
    } else if (isText(t)) {
        if (!Decimal::parse(v.toString(), &dec)) {
            *why = QStringLiteral("значение %1 не является целым числом").arg(quoted(v));
            return std::nullopt;
        }
        // Text must not lose anything when its fraction is dropped: "2.5" is refused rather than
        // rounded, so a typed mistake does not silently change the number.
        if (dec.rescaled(0) != dec) {
            *why = QStringLiteral("значение %1 не является целым числом").arg(quoted(v));
            return std::nullopt;
        }
    } else {
        *why = QStringLiteral("значение %1 не является числом").arg(quoted(v));
        return std::nullopt;
    }
    // Only a Decimal or text gets here; a number too large for 64 bits throws, and the exception
    // becomes a reason for the caller.
    try {
        return dec.toInt64Rounded();
    } catch (const AppError &) {
        *why = QStringLiteral("значение %1 вне допустимых пределов").arg(quoted(v));
        return std::nullopt;
    }
}

// Brings numbers, booleans and numeric text to a Decimal, then sets the field's scale in one place
// at the end, so the result has that scale whatever the source was.
std::optional<Decimal> toDecimal(const QVariant &v, int scale, QString *why)
{
    const int t = v.typeId();
    std::optional<Decimal> dec;
    if (t == decimalTypeId())
        dec = v.value<Decimal>();
    else if (isIntegral(t) || t == QMetaType::Bool)
        dec = Decimal::fromInt(v.toLongLong());
    else if (t == QMetaType::Double || t == QMetaType::Float)
        dec = decimalFromDouble(v.toDouble(), scale);
    else if (isText(t)) {
        Decimal parsed;
        if (Decimal::parse(v.toString(), &parsed))
            dec = parsed;
        else {
            *why = QStringLiteral("значение %1 не является числом").arg(quoted(v));
            return std::nullopt;
        }
    }
    // Reached with no value for a type that is not numeric and for a double that is infinite or
    // NaN.
    if (!dec) {
        *why = QStringLiteral("значение %1 не является числом").arg(quoted(v));
        return std::nullopt;
    }
    // Changing the scale can overflow, and that exception is turned into a reason as well.
    try {
        return dec->rescaled(scale);
    } catch (const AppError &) {
        *why = QStringLiteral("значение %1 вне допустимых пределов").arg(quoted(v));
        return std::nullopt;
    }
}

std::optional<double> toDouble(const QVariant &v, QString *why)
{
    const int t = v.typeId();
    if (t == decimalTypeId())
        return v.value<Decimal>().toDouble();
    if (isIntegral(t) || t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Bool)
        return v.toDouble();
    if (isText(t)) {
        QString s = v.toString().trimmed();
        s.remove(QLatin1Char(' ')).remove(QChar(0xA0)).remove(QChar(0x202F));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    *why = QStringLiteral("значение %1 не является числом").arg(quoted(v));
    return std::nullopt;
}

// Tries the locale's short format first, then day.month.year, then the ISO form, so an ambiguous
// text is read the way dates are shown. Returns an invalid date when nothing fits.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &format :
         {shortDateFormat(), QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    // Two-digit years fall into the hundred years around today.
    QDate d = QDate::fromString(t, QStringLiteral("d.M.yy"));
    if (d.isValid()) {
        const int thisYear = QDate::currentDate().year();
        // Qt reads a two-digit year as 19xx, and this moves it into the window that ends fifty
        // years ahead. If this year is 2024, "25" is read as 1925, gets 49 / 100 + 1 = 1 century
        // and becomes 2025. "80" is read as 1980, becomes 2080, lies past 2074 and goes back to
        // 1980.
        d = d.addYears(((thisYear - 50 - d.year()) / 100 + 1) * 100);
        if (d.year() > thisYear + 50)
            d = d.addYears(-100);
    }
    return d;
}

QTime parseTime(const QString &text)
{
    const QString t = text.trimmed();
    // QTime::fromString must match the whole text, so each form that may be typed needs its own
    // entry; seconds and milliseconds may be left out.
    for (const char *format : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // The first space separates date from time, so the date part itself cannot contain one.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    // A date alone means the start of that day, which matches valueText leaving out a midnight
    // time. Text that is not a plain date, such as one with a "T" between date and time, is tried
    // as ISO.
    if (space < 0) {
        const QDate d = parseDate(t);
        if (d.isValid())
            return d.startOfDay();
        return QDateTime::fromString(t, Qt::ISODate);
    }
    const QDate d = parseDate(t.left(space));
    const QTime time = parseTime(t.mid(space + 1));
    if (d.isValid() && time.isValid())
        return QDateTime(d, time);
    // Both halves must be valid; otherwise the whole text gets one more try as ISO, and the result
    // may still be invalid, which the caller checks.
    return QDateTime::fromString(t, Qt::ISODate);
}

// An empty result means the value has no boolean reading, and the caller words the reason.
// Floating-point values fall in that group, while integers and Decimals count as true when not
// zero.
std::optional<bool> toBool(const QVariant &v)
{
    const int t = v.typeId();
    if (t == QMetaType::Bool)
        return v.toBool();
    if (isIntegral(t))
        return v.toLongLong() != 0;
    if (t == decimalTypeId())
        return !v.value<Decimal>().isZero();
    if (isText(t)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return std::nullopt;
        // Only the first letter counts, in either case, so "T", "true" and "yes" are all true.
        // Digits given as text, such as "1", are not recognised.
        const QChar c = s.at(0).toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y'))
            return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N'))
            return false;
    }
    return std::nullopt;
}

// Gives the QVariant type in which a converted value of each field type is held; convertValue
// compares against it to skip work for values that already fit.
int metaTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return QMetaType::Int;
    case FieldType::BigInt:
        return QMetaType::LongLong;
    case FieldType::String:
    case FieldType::FixedChar:
        return QMetaType::QString;
    case FieldType::Decimal:
        return decimalTypeId();
    case FieldType::Float:
        return QMetaType::Double;
    case FieldType::Date:
        return QMetaType::QDate;
    case FieldType::Time:
        return QMetaType::QTime;
    case FieldType::DateTime:
        return QMetaType::QDateTime;
    case FieldType::Boolean:
        return QMetaType::Bool;
    case FieldType::Blob:
        return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

QLocale plainLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Shows the century in locales whose short format has a two-digit year, for example dd.MM.yy
    // becomes dd.MM.yyyy. A date written with this format therefore reads back without guessing
    // the century.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

FieldType fieldTypeOf(db::SqlType type)
{
    using db::SqlType;
    switch (type) {
    case SqlType::SmallInt:
    case SqlType::Integer:
        return FieldType::Integer;
    case SqlType::BigInt:
        return FieldType::BigInt;
    case SqlType::Decimal:
        return FieldType::Decimal;
    case SqlType::Float:
    case SqlType::Double:
        return FieldType::Float;
    case SqlType::Char:
        return FieldType::FixedChar;
    case SqlType::Date:
        return FieldType::Date;
    case SqlType::Time:
        return FieldType::Time;
    case SqlType::Timestamp:
        return FieldType::DateTime;
    case SqlType::Blob:
        return FieldType::Blob;
    case SqlType::Boolean:
        return FieldType::Boolean;
    // Text blobs and unknown types are handled as plain strings, the same as the fallback after
    // the switch.
    case SqlType::VarChar:
    case SqlType::TextBlob:
    case SqlType::Unknown:
        break;
    }
    return FieldType::String;
}

// Callers must tell two results apart: an empty optional is a refusal with why filled in, and an
// optional holding an invalid QVariant is an accepted null. A size of 0 means no length limit.
std::optional<QVariant> convertValue(const QVariant &value, FieldType type, int scale, int size,
                                     QString *why)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int t = value.typeId();
    const bool text = isText(t);
    // Blank text clears a number, date, time or boolean field instead of being refused. For text
    // fields the blanks are kept, and only a truly empty string becomes null further down.
    if (text && type != FieldType::String && type != FieldType::FixedChar &&
        type != FieldType::Blob && value.toString().trimmed().isEmpty())
        return QVariant();

    // Values read from the database mostly have the field's type already.
    if (t == metaTypeOf(type) && type != FieldType::Decimal && !(text && size > 0)) {
        // An empty string is stored as null, here and in the text branch below, so text fields do
        // not hold two kinds of empty.
        if (t == QMetaType::QString && value.toString().isEmpty())
            return QVariant();
        return value;
    }

    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt: {
        const auto n = toWhole(value, why);
        if (!n)
            return std::nullopt;
        if (type == FieldType::Integer) {
            // toWhole only guarantees 64 bits, so the narrower range is checked here: 3000000000
            // is refused for Integer but accepted for BigInt.
            if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
                *why = QStringLiteral("значение %1 вне допустимых пределов").arg(quoted(value));
                return std::nullopt;
            }
            return QVariant(int(*n));
        }
        return QVariant(qlonglong(*n));
    }
    case FieldType::Decimal: {
        const auto d = toDecimal(value, scale, why);
        if (!d)
            return std::nullopt;
        return QVariant::fromValue(*d);
    }
    case FieldType::Float: {
        const auto d = toDouble(value, why);
        if (!d)
            return std::nullopt;
        return QVariant(*d);
    }
    case FieldType::String:
    case FieldType::FixedChar: {
        QString s;
        if (t == decimalTypeId())
            s = value.value<Decimal>().toString();
        else if (t == QMetaType::Bool)
            s = value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        else if (t == QMetaType::QDate)
            s = value.toDate().toString(shortDateFormat());
        else if (t == QMetaType::QByteArray)
            s = QString::fromUtf8(value.toByteArray());
        else
            s = value.toString();
        if (s.isEmpty())
            return QVariant();
        // The length is counted in UTF-16 units with trailing blanks included. With size 3, "abc"
        // passes and "abcd" is refused rather than cut.
        if (size > 0 && s.size() > size) {
            *why = QStringLiteral("текст длиннее допустимого (%1 симв.)").arg(size);
            return std::nullopt;
        }
        return QVariant(s);
    }
    case FieldType::Date: {
        // The date stays invalid when the source type has no branch here, so the one check below
        // covers both unsupported types and unreadable text. Time and DateTime work the same way.
        QDate d;
        if (t == QMetaType::QDate)
            d = value.toDate();
        else if (t == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (text)
            d = parseDate(value.toString());
        if (!d.isValid()) {
            *why = QStringLiteral("значение %1 не является датой").arg(quoted(value));
            return std::nullopt;
        }
        return QVariant(d);
    }
    case FieldType::Time: {
        QTime time;
        if (t == QMetaType::QTime)
            time = value.toTime();
        else if (t == QMetaType::QDateTime)
            time = value.toDateTime().time();
        else if (text)
            time = parseTime(value.toString());
        if (!time.isValid()) {
            *why = QStringLiteral("значение %1 не является временем").arg(quoted(value));
            return std::nullopt;
        }
        return QVariant(time);
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (t == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (t == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (text)
            dt = parseDateTime(value.toString());
        if (!dt.isValid()) {
            *why = QStringLiteral("значение %1 не является датой и временем").arg(quoted(value));
            return std::nullopt;
        }
        return QVariant(dt);
    }
    case FieldType::Boolean: {
        const auto b = toBool(value);
        if (!b) {
            *why = QStringLiteral("значение %1 не является логическим").arg(quoted(value));
            return std::nullopt;
        }
        return QVariant(*b);
    }
    case FieldType::Blob:
        // Text goes in as UTF-8, the same encoding the text branch uses to read bytes.
        if (t == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        if (t == QMetaType::QByteArray)
            return value;
        *why = QStringLiteral("значение не является двоичными данными");
        return std::nullopt;
    }
    return std::nullopt;
}

// The value's own type chooses the format; the field type matters only for booleans, and forEdit
// only for binary data. Null gives an empty string, which Field::setText turns back into null.
QString valueText(const QVariant &value, FieldType type, bool forEdit)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int t = value.typeId();
    if (t == decimalTypeId()) {
        QString s = value.value<Decimal>().toString();
        return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    switch (t) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide the binary rounding noise of a double, so 0.1 is shown as 0.1.
        return plainLocale().toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(shortDateFormat());
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const QString date = dt.date().toString(shortDateFormat());
        // Midnight is left out, so a timestamp holding only a date looks like a date, and
        // parseDateTime restores the midnight when the text is read.
        if (dt.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::Bool:
        // In a text field a boolean is shown as the letter that would be stored, not as a word.
        if (type == FieldType::String || type == FieldType::FixedChar)
            return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case QMetaType::QByteArray:
        // Binary data has no editable text, so the edit form is empty and the display form is a
        // fixed mark.
        return forEdit ? QString() : QStringLiteral("(BLOB)");
    default:
        if (isIntegral(t))
            return QString::number(value.toLongLong());
        return value.toString();
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // An invalid QVariant and a typed null count as the same null: two nulls are equal, and null
    // differs from every real value, including zero and an empty string.
    const bool na = !a.isValid() || a.isNull();
    const bool nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb;
    if (a.typeId() == decimalTypeId() && b.typeId() == decimalTypeId())
        return a.value<Decimal>() == b.value<Decimal>();
    return a == b;
}

// Reduces a value to a small key whose tag separates the cases: untouched for null, 1 for values
// held as a number, 2 for values held as text. Keys of equal values must come out equal, so both
// sides of a search should use the same field type.
Key keyOf(const QVariant &v, FieldType type)
{
    Key k;
    if (!v.isValid() || v.isNull())
        return k;
    k.tag = 1;
    const int t = v.typeId();
    if (t == decimalTypeId()) {
        // Values of one field share its scale; the scale joins the key for safety.
        const Decimal d = v.value<Decimal>();
        k.number = d.units();
        // Units alone are ambiguous: 1250 units are 12.50 at scale 2 but 1250 at scale 0.
        k.text = QString::number(d.scale());
        return k;
    }
    switch (t) {
    case QMetaType::Bool:
        k.number = v.toBool();
        return k;
    case QMetaType::QDate:
        k.number = v.toDate().toJulianDay();
        return k;
    case QMetaType::QTime:
        k.number = v.toTime().msecsSinceStartOfDay();
        return k;
    case QMetaType::QDateTime:
        k.number = v.toDateTime().toMSecsSinceEpoch();
        return k;
    default:
        break;
    }
    if (isIntegral(t)) {
        k.number = v.toLongLong();
        return k;
    }
    k.tag = 2;
    // Seventeen digits identify a double exactly, so two different numbers do not share a key, as
    // they could with the 15 digits used for display.
    if (t == QMetaType::Double)
        k.text = QString::number(v.toDouble(), 'g', 17);
    else if (t == QMetaType::QByteArray)
        k.text = QString::fromLatin1(v.toByteArray().toHex());
    else
        k.text = v.toString();
    // CHAR values come padded with blanks; the blanks do not tell rows apart.
    if (type == FieldType::FixedChar) {
        // Only trailing blanks go: "AB  " and "AB" give one key, while " AB" keeps its own. Plain
        // String fields keep their trailing blanks.
        while (k.text.endsWith(QLatin1Char(' ')))
            k.text.chop(1);
    }
    return k;
}

} // namespace corv::data::detail
