#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

namespace corv {

/**
 * Exact decimal number: a 64-bit integer count of units of 10^-scale.
 * Databases hand DECIMAL(18,s) values over in this form; money and quantities are
 * Decimals of scale 2 and 3. Binary floating point never holds money in this system.
 */
class Decimal
{
public:
    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units, int scale) : m_units(units), m_scale(scale) {}
    static constexpr Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }

    constexpr std::int64_t units() const { return m_units; }
    constexpr int scale() const { return m_scale; }

    /** The same value with another scale; digits dropped are rounded half away from zero. */
    Decimal rescaled(int scale) const;

    /** Whole part, rounded half away from zero. */
    std::int64_t toInt64Rounded() const { return rescaled(0).units(); }
    /** Only for display or for legacy interfaces that need a double; never for sums. */
    double toDouble() const;

    /** Text with a point and exactly scale() decimals, e.g. "-12.50"; no grouping. */
    QString toString() const;
    /** Shortest text: trailing zeros of the fraction dropped, e.g. "2.5", "3". */
    QString toPlainString() const;
    /**
     * Parses "123", "-1.5", "1,25", " 1 234,50 " (spaces and non-breaking spaces between digits
     * are grouping). Returns false and leaves *out untouched on anything else or on overflow.
     */
    static bool parse(const QString &text, Decimal *out);

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a) { return Decimal(-a.m_units, a.m_scale); }
    /** Exact product; its scale is the sum of both scales (rescale to fit a column). */
    friend Decimal operator*(Decimal a, Decimal b);
    Decimal &operator+=(Decimal b) { return *this = *this + b; }
    Decimal &operator-=(Decimal b) { return *this = *this - b; }

    friend bool operator==(Decimal a, Decimal b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(Decimal a, Decimal b) { return compare(a, b) <=> 0; }

    bool isZero() const { return m_units == 0; }
    int sign() const { return (m_units > 0) - (m_units < 0); }

private:
    static int compare(Decimal a, Decimal b);

    std::int64_t m_units = 0;
    int m_scale = 0;
};

/** Money: kopecks in a 64-bit integer. */
inline Decimal money(Decimal d)
{
    return d.rescaled(2);
}
/** Quantity: thousandths in a 64-bit integer. */
inline Decimal quantity(Decimal d)
{
    return d.rescaled(3);
}
constexpr int MoneyScale = 2;
constexpr int QuantityScale = 3;

/** percent% of amount as money, rounded half away from zero to kopecks. */
Decimal percentOf(Decimal amount, std::int64_t percent);

} // namespace corv

Q_DECLARE_METATYPE(corv::Decimal)
