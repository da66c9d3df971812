/*
 * Does exact decimal arithmetic on integer units paired with a scale, including rounding, text
 * conversion and comparison. Operands are brought to a common scale in 128 bits, worked on there,
 * and passed through a range check on the way back to 64 bits, so an overflowing result throws
 * AppError instead of wrapping. Addition, subtraction and comparison take the larger of the two
 * scales, while multiplication adds the scales. Dropped digits go through one rounding helper,
 * half away from zero.
 */
#include "Decimal.h"

#include "AppError.h"

#include <limits>

namespace corv {

namespace {

using i128 = __int128;

constexpr int MaxScale = 18;

i128 pow10(int n)
{
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The sign of the adjustment comes from the operands because the truncated quotient may be 0: -5 /
// 10 gives q = 0 and r = -5, and the result must be -1. The divisor must not be zero.
i128 divRound(i128 a, i128 b)
{
    const i128 q = a / b;
    const i128 r = a % b;
    // |r| * 2 >= |b| rounds away from zero.
    const i128 ar = r < 0 ? -r : r;
    const i128 ab = b < 0 ? -b : b;
    if (ar * 2 >= ab)
        return ((a < 0) != (b < 0)) ? q - 1 : q + 1;
    return q;
}

std::int64_t narrow(i128 v)
{
    if (v > std::numeric_limits<std::int64_t>::max() ||
        v < std::numeric_limits<std::int64_t>::min())
        throw AppError(QStringLiteral("Переполнение при вычислении с числом"));
    return static_cast<std::int64_t>(v);
}

// The target scale must not be below the value's own, since pow10() returns 1 for a negative
// exponent. With scales from 0 to 18 the result stays under about 9.3e36, so even the sum of two
// fits in 128 bits.
i128 unitsAt(Decimal d, int scale)
{
    return i128(d.units()) * pow10(scale - d.scale());
}

} // namespace

Decimal Decimal::rescaled(int scale) const
{
    if (scale == m_scale)
        return *this;
    if (scale < 0 || scale > MaxScale)
        throw AppError(QStringLiteral("Недопустимое число знаков после запятой: %1").arg(scale));
    if (scale > m_scale)
        return Decimal(narrow(unitsAt(*this, scale)), scale);
    return Decimal(narrow(divRound(m_units, pow10(m_scale - scale))), scale);
}

double Decimal::toDouble() const
{
    return double(m_units) / double(pow10(m_scale));
}

QString Decimal::toString() const
{
    const bool neg = m_units < 0;
    // Built from the magnitude as unsigned so that INT64_MIN prints correctly.
    std::uint64_t mag = neg ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    QString digits = QString::number(mag);
    if (m_scale > 0) {
        // Pads so that a digit stands before the point: 5 units at scale 2 become "005", then
        // "0.05".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

QString Decimal::toPlainString() const
{
    QString s = toString();
    if (m_scale > 0) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

bool Decimal::parse(const QString &text, Decimal *out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        neg = t[i] == QLatin1Char('-');
        ++i;
    }
    i128 units = 0;
    int scale = 0;
    bool point = false;
    int digitCount = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            units = units * 10 + (c.unicode() - '0');
            if (point)
                ++scale;
            ++digitCount;
            // Checked after each digit, so the 128-bit accumulator cannot overflow however long
            // the text is. Trailing zeros count towards the scale too.
            if (units > std::numeric_limits<std::int64_t>::max() || scale > MaxScale)
                return false;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
        } else if ((c == QLatin1Char(' ') || c == QChar(0xA0) || c == QChar(0x202F)) && !point &&
                   digitCount > 0) {
            continue; // thousands grouping
        } else {
            return false;
        }
    }
    if (digitCount == 0)
        return false;
    *out = Decimal(std::int64_t(neg ? -units : units), scale);
    return true;
}

Decimal operator+(Decimal a, Decimal b)
{
    const int s = std::max(a.m_scale, b.m_scale);
    return Decimal(narrow(unitsAt(a, s) + unitsAt(b, s)), s);
}

Decimal operator-(Decimal a, Decimal b)
{
    const int s = std::max(a.m_scale, b.m_scale);
    return Decimal(narrow(unitsAt(a, s) - unitsAt(b, s)), s);
}

Decimal operator*(Decimal a, Decimal b)
{
    i128 p = i128(a.m_units) * i128(b.m_units);
    int s = a.m_scale + b.m_scale;
    // Keep the exact product when it fits; otherwise give up precision beyond 18 places.
    if (s > MaxScale) {
        p = divRound(p, pow10(s - MaxScale));
        s = MaxScale;
    }
    return Decimal(narrow(p), s);
}

// The aligned units are not narrowed, so values too far apart for a common 64-bit scale still
// compare without throwing; 1.5 and 1.50 are equal.
int Decimal::compare(Decimal a, Decimal b)
{
    const int s = std::max(a.m_scale, b.m_scale);
    const i128 x = unitsAt(a, s);
    const i128 y = unitsAt(b, s);
    return (x > y) - (x < y);
}

Decimal percentOf(Decimal amount, std::int64_t percent)
{
    // The percentage becomes a factor of scale 2: 15% of 10.05 is 1005 * 15 = 15075 at scale 4,
    // rounded to 1.51.
    return (amount * Decimal(percent, 2)).rescaled(MoneyScale);
}

} // namespace corv
