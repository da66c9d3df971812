#pragma once

#include "core/Decimal.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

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
struct FormulaNode;

struct Expression
{
    enum class Kind {
        Literal,
        Variable,
        Field,
        Sum,
        PageSum,
        Page,
        TotalPages,
        Date,
        Time,
        Line,
        Count,
        Avg,
        Min,
        Max,
        /** A calculation ([S.KOLVO * S.CENA], [IIF(...)]); text keeps what was written. */
        Formula
    };
    struct Part
    {
        Kind kind = Kind::Literal;
        QString text;   // literal text, variable name, or a formula as written
        QString source; // Field and the totals
        QString field;  // Field and the totals; empty for COUNT(Source)
        std::shared_ptr<const FormulaNode> formula = {};
    };
    QList<Part> parts;

    /** sourceKnown tells a "Source.FIELD" reference from a variable whose name has a dot. */
    static Expression parse(const QString &text,
                            const std::function<bool(const QString &)> &sourceKnown);
    bool isLiteral() const
    {
        return parts.size() <= 1 && (parts.isEmpty() || parts[0].kind == Kind::Literal);
    }
    /** Whether a part needs what format version 4 added (calculations, COUNT/AVG/MIN/MAX). */
    bool usesFormulas() const;
    /** Every reference, those inside calculations too, in the order written. */
    void forEachReference(const std::function<void(const Part &)> &visit) const;
};

/**
 * One step of a calculation inside brackets. Operands are references as the plain syntax reads
 * them (a Part), numbers, quoted strings and function calls.
 */
struct FormulaNode
{
    enum class Op {
        Number,
        String,
        Ref,
        Call,
        Neg,
        Not,
        Add,
        Sub,
        Mul,
        Div,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        And,
        Or
    };
    Op op = Op::Number;
    corv::Decimal number;
    QString text; // a string literal; the upper-cased name of a function
    Expression::Part ref;
    QList<std::shared_ptr<const FormulaNode>> args;
};

/** Names of the functions a formula may call, upper case. */
QStringList formulaFunctions();

} // namespace corv::report
