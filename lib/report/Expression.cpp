/*
 * Splits a text object's string into an ordered list of parts, without working out any value.
 * Expression::parse separates literal text from bracketed references and hands the inside of each
 * bracket to reference, which picks its kind. Field values, totals and page numbers are filled in
 * later by whoever walks the parts.
 */
#include "Expression.h"

namespace corv::report {

namespace {

bool splitField(const QString &ref, QString *source, QString *field)
{
    // The first dot divides, so "A.B.C" gives source A and field "B.C". A dot at either end is
    // refused, and the outputs are then left untouched.
    const int dot = ref.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == ref.size() - 1)
        return false;
    *source = ref.left(dot).trimmed();
    *field = ref.mid(dot + 1).trimmed();
    return true;
}

Expression::Part reference(const QString &inner,
                           const std::function<bool(const QString &)> &sourceKnown)
{
    using K = Expression::Kind;
    const QString ref = inner.trimmed();
    // The upper-case copy serves only for matching; names are cut from ref to keep their case. For
    // "SUM(S.F)", 8 characters long, mid(4, 3) yields "S.F". Built-in words are tested first, so
    // they hide variables of the same name.
    const QString upper = ref.toUpper();
    Expression::Part p;
    if (upper == QLatin1String("PAGE#"))
        p.kind = K::Page;
    else if (upper == QLatin1String("TOTALPAGES"))
        p.kind = K::TotalPages;
    else if (upper == QLatin1String("DATE"))
        p.kind = K::Date;
    else if (upper == QLatin1String("TIME"))
        p.kind = K::Time;
    else if (upper == QLatin1String("LINE#"))
        p.kind = K::Line;
    else if (upper.startsWith(QLatin1String("SUM(")) && upper.endsWith(QLatin1Char(')')) &&
             splitField(ref.mid(4, ref.size() - 5), &p.source, &p.field))
        p.kind = K::Sum;
    else if (upper.startsWith(QLatin1String("PAGESUM(")) && upper.endsWith(QLatin1Char(')')) &&
             splitField(ref.mid(8, ref.size() - 9), &p.source, &p.field))
        p.kind = K::PageSum;
    else if (splitField(ref, &p.source, &p.field) && sourceKnown(p.source))
        p.kind = K::Field;
    else {
        // Source and field may still be filled from the failed source test; for a variable only
        // text counts.
        p.kind = K::Variable;
        p.text = ref;
    }
    return p;
}

} // namespace

Expression Expression::parse(const QString &text,
                             const std::function<bool(const QString &)> &sourceKnown)
{
    Expression e;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty())
            e.parts.append(Part{Kind::Literal, literal, {}, {}});
        literal.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) { // an unclosed bracket is plain text
            literal += text.mid(i);
            break;
        }
        // Pending text goes in before the reference, which keeps the parts in reading order.
        flush();
        e.parts.append(reference(text.mid(i + 1, close - i - 1), sourceKnown));
        i = close;
    }
    flush();
    return e;
}

} // namespace corv::report
