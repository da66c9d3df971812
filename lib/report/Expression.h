#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace corv::report {

/** Stand-ins for the page number and page count, replaced once pagination is known. */
inline constexpr QChar PageNumberMark(0xE000);
inline constexpr QChar PageCountMark(0xE001);

/**
 * A text object's expression, split once into literal text and bracketed references:
 * [Name] a variable, [Source.FIELD] a field of the current row, [SUM(Source.FIELD)] the total
 * of a field over all rows of a source, [PAGESUM(Source.FIELD)] its total over the rows of the
 * current page, [PAGE#], [TOTALPAGES], [DATE], [TIME], [LINE#];
 * "[[" writes a bracket. The syntax is described in FORMAT.md.
 */
struct Expression
{
    enum class Kind { Literal, Variable, Field, Sum, PageSum, Page, TotalPages, Date, Time, Line };
    struct Part
    {
        Kind kind = Kind::Literal;
        QString text;   // literal text or variable name
        QString source; // Field, Sum, PageSum
        QString field;  // Field, Sum, PageSum
    };
    QList<Part> parts;

    /** sourceKnown tells a "Source.FIELD" reference from a variable whose name has a dot. */
    static Expression parse(const QString &text,
                            const std::function<bool(const QString &)> &sourceKnown);
    bool isLiteral() const
    {
        return parts.size() <= 1 && (parts.isEmpty() || parts[0].kind == Kind::Literal);
    }
};

} // namespace corv::report
