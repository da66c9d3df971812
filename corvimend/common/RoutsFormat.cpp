/*
 * Turns amounts into display text and into the point-separated form used inside SQL. Both
 * FormatMoney versions reduce their value to a sign, a digit string and a count of integer digits,
 * and formatDigits does the rounding, grouping and locale separators for both. FieldMoneyText
 * chooses the version by the field's type, while FloatToStrDot ignores the locale.
 */
#include "RoutsFormat.h"

#include "data/CachedList.h"

#include <QLocale>
#include <cmath>

namespace {

/**
 * Formats the magnitude digits[0..] with `intLen` of them before the point (intLen may be
 * negative or exceed the digits), rounded half away from zero to two decimals.
 */
QString formatDigits(bool negative, QString digits, int intLen)
{
    // Leading zeros bring small values to one integer digit: 0.05 arrives as "5" with intLen -1
    // and becomes "005" with intLen 1.
    if (intLen < 1) {
        digits.prepend(QString(1 - intLen, QLatin1Char('0')));
        intLen = 1;
    }
    if (digits.size() < intLen + 3)
        digits.append(QString(intLen + 3 - digits.size(), QLatin1Char('0')));

    QString kept = digits.left(intLen + 2);
    if (digits.at(intLen + 2) >= QLatin1Char('5')) {
        // The carry runs left over nines. 9.995 keeps "999", which turns into "000", gets a "1" in
        // front and one more integer digit, and so reads 10.00.
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept.at(i) == QLatin1Char('9'); --i)
            kept[i] = QLatin1Char('0');
        if (i >= 0) {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        } else {
            kept.prepend(QLatin1Char('1'));
            ++intLen;
        }
    }

    QString intPart = kept.left(intLen);
    const QString frac = kept.mid(intLen);
    while (intPart.size() > 1 && intPart.at(0) == QLatin1Char('0'))
        intPart.remove(0, 1);
    // A value that rounds to zero shows no sign.
    if (intPart == QLatin1String("0") && frac == QLatin1String("00"))
        negative = false;

    const QLocale locale;
    QString group = locale.groupSeparator();
    if (group == QString(QChar(0x202F)) || group == QLatin1String(" "))
        group = QString(QChar(0x00A0));

    QString grouped;
    // A separator goes in wherever a multiple of three digits remains: 1234567 gets one before the
    // 2 and one before the 5.
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            grouped += group;
        grouped += intPart.at(i);
    }
    return (negative ? locale.negativeSign() : QString()) + grouped + locale.decimalPoint() + frac;
}

} // namespace

QString FormatMoney(corv::Decimal value)
{
    const qint64 units = value.units();
    // Unsigned negation keeps the smallest qint64 exact, where a signed one would overflow.
    const quint64 mag = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    const QString digits = QString::number(mag);
    return formatDigits(units < 0, digits, int(digits.size()) - value.scale());
}

QString FormatMoney(double value)
{
    // Infinity and NaN have no digits to split.
    if (!std::isfinite(value))
        return QString::number(value);
    // "d.dddddddddddddde+XX": the 15 significant digits and the decimal exponent.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(e);
    digits.remove(QLatin1Char('.'));
    // 1234.5 has exponent 3, so four digits stand before the point.
    const int exponent = sci.mid(e + 1).toInt();
    return formatDigits(std::signbit(value), digits, exponent + 1);
}

QString FieldMoneyText(const corv::data::Field &field, const QString &nullText)
{
    if (field.isNull())
        return nullText;
    switch (field.type()) {
    case corv::data::FieldType::Float:
        return FormatMoney(field.asFloat());
    case corv::data::FieldType::Integer:
    case corv::data::FieldType::BigInt:
        return FormatMoney(corv::Decimal::fromInt(field.asInt64()));
    default:
        return FormatMoney(field.asDecimal());
    }
}

QString FloatToStrDot(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

QString FloatToStrDot(corv::Decimal value)
{
    return value.toPlainString();
}
