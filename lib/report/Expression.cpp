/*
 * Splits a text with bracketed references into a list of parts: literal text, single references
 * and formulas. Expression::parse() cuts out each bracket and hands it to bracket(), which tries
 * reference() first and FormulaParser when that finds only a variable or a doubtful match. The
 * parser builds a tree of shared, constant nodes whose leaves come from reference() and
 * aggregate() again. Nothing is reported as an error: content that is no formula keeps its plain
 * reading. usesFormulas() and forEachReference() work on the finished parts.
 */
#include "Expression.h"

#include <QStringList>

namespace corv::report {

namespace {

// Cuts at the first dot, so "A.B.C" gives source "A" and field "B.C". Without a dot, or with the
// first one at either end, it returns false and leaves both outputs untouched. The characters are
// not checked here; bracket() does that with plainName().
bool splitField(const QString &ref, QString *source, QString *field)
{
    const int dot = ref.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == ref.size() - 1)
        return false;
    *source = ref.left(dot).trimmed();
    *field = ref.mid(dot + 1).trimmed();
    return true;
}

/** Totals written as NAME(Source.FIELD); COUNT also takes a bare source. */
bool aggregate(const QString &ref, Expression::Part *p)
{
    using K = Expression::Kind;
    static const struct
    {
        const char *name;
        K kind;
    } Names[] = {{"SUM", K::Sum}, {"PAGESUM", K::PageSum}, {"COUNT", K::Count},
                 {"AVG", K::Avg}, {"MIN", K::Min},         {"MAX", K::Max}};
    const QString upper = ref.toUpper();
    for (const auto &n : Names) {
        const QString open = QLatin1String(n.name) + QLatin1Char('(');
        if (!upper.startsWith(open) || !upper.endsWith(QLatin1Char(')')))
            continue;
        // For "SUM(T.A)" open has 4 characters and ref has 8, so the 3 between the parentheses
        // remain: "T.A".
        const QString inner = ref.mid(open.size(), ref.size() - open.size() - 1).trimmed();
        if (splitField(inner, &p->source, &p->field)) {
            p->kind = n.kind;
            return true;
        }
        // The test for "(" keeps "COUNT(T) + COUNT(U)" from passing as one count of a source named
        // "T) + COUNT(U".
        if (n.kind == K::Count && !inner.isEmpty() && !inner.contains(QLatin1Char('.')) &&
            !inner.contains(QLatin1Char('('))) {
            p->kind = n.kind;
            p->source = inner;
            p->field.clear();
            return true;
        }
    }
    return false;
}

/** A reference as the plain syntax reads it: a variable unless it is one of the known forms. */
Expression::Part reference(const QString &inner,
                           const std::function<bool(const QString &)> &sourceKnown)
{
    using K = Expression::Kind;
    const QString ref = inner.trimmed();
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
    else if (aggregate(ref, &p))
        ;
    else if (splitField(ref, &p.source, &p.field) && sourceKnown(p.source))
        p.kind = K::Field;
    else {
        // A dotted name with an unknown source lands here too, with source and field still filled
        // in by splitField(); bracket() looks at them.
        p.kind = K::Variable;
        p.text = ref;
    }
    return p;
}

using Node = FormulaNode;
using NodePtr = std::shared_ptr<const FormulaNode>;

const char *const Functions[] = {"IIF",     "UPPER",      "LOWER",     "TRIM",  "LEFT",  "RIGHT",
                                 "MID",     "LENGTH",     "STR",       "DAY",   "MONTH", "YEAR",
                                 "DATEADD", "FORMATDATE", "FORMATNUM", "ROUND", "ABS"};
// Each name here also needs a row in the table of aggregate(): primary() finds the name in this
// list but leaves the reading to aggregate(), and a false result fails the whole formula.
const char *const Aggregates[] = {"SUM", "PAGESUM", "COUNT", "AVG", "MIN", "MAX"};

/**
 * Recursive descent over a bracket's content; fails (returns null) on anything it does not
 * read whole, and the content is then the variable name it always was.
 */
class FormulaParser
{
public:
    FormulaParser(const QString &text, const std::function<bool(const QString &)> &sourceKnown)
        : m_s(text), m_known(sourceKnown)
    {
    }

    // The end must be reached: "Net price" reads as the name Net with a rest, so the result is
    // null.
    NodePtr parse()
    {
        NodePtr n = orExpr();
        skip();
        return n && m_i == m_s.size() ? n : nullptr;
    }

private:
    void skip()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    // Skips spaces even when the token does not match. It tests a bare prefix, so longer tokens
    // must be tried first.
    bool eat(QStringView token)
    {
        skip();
        if (QStringView(m_s).mid(m_i).startsWith(token)) {
            m_i += token.size();
            return true;
        }
        return false;
    }
    static bool wordChar(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
    }
    /** A keyword (AND, OR, NOT) as a whole word, any letter case. */
    bool keyword(const char *word)
    {
        skip();
        const QString w = QLatin1String(word);
        if (m_s.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_i + w.size();
        // Keeps a name such as ORDER from being read as OR.
        if (end < m_s.size() && wordChar(m_s[end]))
            return false;
        m_i = end;
        return true;
    }
    static NodePtr make(Node::Op op, QList<NodePtr> args)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }
    // Each level calls the next tighter one: OR, AND, NOT, comparison, sum, product, minus sign,
    // primary. "A OR B AND C" thus becomes Or(A, And(B, C)). A null from any level means failure
    // and is passed up.
    NodePtr orExpr()
    {
        NodePtr l = andExpr();
        while (l && keyword("OR")) {
            NodePtr r = andExpr();
            l = r ? make(Node::Op::Or, {l, r}) : nullptr;
        }
        return l;
    }
    NodePtr andExpr()
    {
        NodePtr l = notExpr();
        while (l && keyword("AND")) {
            NodePtr r = notExpr();
            l = r ? make(Node::Op::And, {l, r}) : nullptr;
        }
        return l;
    }
    NodePtr notExpr()
    {
        if (keyword("NOT")) {
            // The operand may be a whole comparison, so "NOT A = B" is Not(Eq(A, B)).
            NodePtr n = notExpr();
            return n ? make(Node::Op::Not, {n}) : nullptr;
        }
        return comparison();
    }
    NodePtr comparison()
    {
        NodePtr l = additive();
        if (!l)
            return l;
        // The two-character tokens come first, or "<=" would be taken as "<" with "=" left behind.
        static const struct
        {
            const char *token;
            Node::Op op;
        } Ops[] = {{"<>", Node::Op::Ne}, {"!=", Node::Op::Ne}, {"<=", Node::Op::Le},
                   {">=", Node::Op::Ge}, {"=", Node::Op::Eq},  {"<", Node::Op::Lt},
                   {">", Node::Op::Gt}};
        for (const auto &o : Ops) {
            if (eat(QString::fromLatin1(o.token))) {
                // There is no loop here: "1 < 2 < 3" leaves "< 3" unread, and parse() then rejects
                // it.
                NodePtr r = additive();
                return r ? make(o.op, {l, r}) : nullptr;
            }
        }
        return l;
    }
    NodePtr additive()
    {
        NodePtr l = multiplicative();
        while (l) {
            Node::Op op;
            if (eat(u"+"))
                op = Node::Op::Add;
            else if (eat(u"-"))
                op = Node::Op::Sub;
            else
                break;
            NodePtr r = multiplicative();
            // The tree grows to the left: "10 - 3 - 2" is Sub(Sub(10, 3), 2), which is 5. A failed
            // right side makes l null and ends the loop.
            l = r ? make(op, {l, r}) : nullptr;
        }
        return l;
    }
    NodePtr multiplicative()
    {
        NodePtr l = unary();
        while (l) {
            Node::Op op;
            if (eat(u"*"))
                op = Node::Op::Mul;
            else if (eat(u"/"))
                op = Node::Op::Div;
            else
                break;
            NodePtr r = unary();
            l = r ? make(op, {l, r}) : nullptr;
        }
        return l;
    }
    NodePtr unary()
    {
        if (eat(u"-")) {
            NodePtr n = unary();
            return n ? make(Node::Op::Neg, {n}) : nullptr;
        }
        return primary();
    }
    NodePtr primary()
    {
        skip();
        if (m_i >= m_s.size())
            return nullptr;
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('(')) {
            ++m_i;
            NodePtr n = orExpr();
            return n && eat(u")") ? n : nullptr;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // 'it''s': a doubled quote inside is one quote
            QString text;
            for (++m_i; m_i < m_s.size(); ++m_i) {
                if (m_s[m_i] == c) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
                        text += c;
                        ++m_i;
                        continue;
                    }
                    ++m_i;
                    auto n = std::make_shared<Node>();
                    n->op = Node::Op::String;
                    n->text = text;
                    return n;
                }
                text += m_s[m_i];
            }
            return nullptr;
        }
        // A digit starts a number, never a name: "2X" reads as 2 and leaves X, so the content
        // stays a variable.
        if (c.isDigit()) {
            qsizetype j = m_i;
            while (j < m_s.size() && (m_s[j].isDigit() || m_s[j] == QLatin1Char('.')))
                ++j;
            auto n = std::make_shared<Node>();
            n->op = Node::Op::Number;
            if (!corv::Decimal::parse(m_s.mid(m_i, j - m_i), &n->number))
                return nullptr;
            m_i = j;
            return n;
        }
        if (!wordChar(c))
            return nullptr;
        // A name: letters, digits, "_", "#" and dots between them (Source.FIELD).
        qsizetype j = m_i;
        while (j < m_s.size() && (wordChar(m_s[j]) || (m_s[j] == QLatin1Char('.') &&
                                                       j + 1 < m_s.size() && wordChar(m_s[j + 1]))))
            ++j;
        const QString name = m_s.mid(m_i, j - m_i);
        m_i = j;
        skip();
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('(')) {
            const QString upper = name.toUpper();
            for (const char *a : Aggregates) {
                if (upper != QLatin1String(a))
                    continue;
                // A total takes a reference, not an expression, so the first ")" ends it. Joining
                // name and parenthesis drops the spaces between them, as aggregate() expects
                // "SUM(" in one piece.
                const qsizetype close = m_s.indexOf(QLatin1Char(')'), m_i);
                if (close < 0)
                    return nullptr;
                Expression::Part p;
                if (!aggregate(name + m_s.mid(m_i, close - m_i + 1), &p))
                    return nullptr;
                m_i = close + 1;
                auto n = std::make_shared<Node>();
                n->op = Node::Op::Ref;
                n->ref = p;
                return n;
            }
            bool known = false;
            for (const char *f : Functions)
                known = known || upper == QLatin1String(f);
            // An unknown name before a parenthesis is no call, so "Total (net)" stays a variable
            // name.
            if (!known)
                return nullptr;
            ++m_i;
            QList<NodePtr> args;
            // Empty parentheses give a call without arguments; the number of arguments is not
            // checked here.
            if (!eat(u")")) {
                do {
                    NodePtr a = orExpr();
                    if (!a)
                        return nullptr;
                    args << a;
                } while (eat(u","));
                if (!eat(u")"))
                    return nullptr;
            }
            auto n = std::make_shared<Node>();
            n->op = Node::Op::Call;
            n->text = upper;
            n->args = std::move(args);
            return n;
        }
        auto n = std::make_shared<Node>();
        n->op = Node::Op::Ref;
        n->ref = reference(name, m_known);
        return n;
    }

    // This and m_known refer to the caller's objects, so the parser must not outlive them.
    const QString &m_s;
    const std::function<bool(const QString &)> &m_known;
    qsizetype m_i = 0;
};

/**
 * A bracket's content: the plain references first, as they always read; then a calculation,
 * when the content reads whole as one and is more than one name.
 */
bool plainName(const QString &s)
{
    // Accepts "$", which wordChar() does not: with T known, "T.A$" is taken as a field before the
    // parser sees it.
    for (const QChar c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$') &&
            c != QLatin1Char('#'))
            return false;
    return !s.isEmpty();
}

Expression::Part bracket(const QString &inner,
                         const std::function<bool(const QString &)> &sourceKnown)
{
    // For "R.CENA > 100" with R known, this gives source "R" and field "CENA > 100"; the spaces
    // and ">" make named false, and the parser gets its turn.
    Expression::Part p = reference(inner, sourceKnown);
    // "R.CENA > 100" or "SUM(T.A) - MAX(T.A)" only look like one field or one total.
    const bool named =
        p.source.isEmpty() || (plainName(p.source) && plainName(p.field)) ||
        (p.kind == Expression::Kind::Count && plainName(p.source) && p.field.isEmpty());
    if (p.kind != Expression::Kind::Variable && named)
        return p;
    NodePtr n = FormulaParser(inner, sourceKnown).parse();
    // A lone name gains nothing from a tree, so p keeps its plain kind. Where named is false, as
    // for "T.A.B", even a single reference becomes a formula.
    if (!n || (n->op == Node::Op::Ref && named))
        return p;
    p.kind = Expression::Kind::Formula;
    p.text = inner.trimmed();
    p.formula = n;
    return p;
}

} // namespace

Expression Expression::parse(const QString &text,
                             const std::function<bool(const QString &)> &sourceKnown)
{
    // "Sum: [SUM(T.A)] kg" gives three parts: the literal "Sum: ", a Sum with source T and field
    // A, and the literal " kg".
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
        // A doubled "[" stands for one in the text, so "a[[b" stays a single literal, "a[b".
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The first "]" closes the bracket, even one inside a quoted string of a formula.
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) { // an unclosed bracket is plain text
            literal += text.mid(i);
            break;
        }
        flush();
        e.parts.append(bracket(text.mid(i + 1, close - i - 1), sourceKnown));
        i = close;
    }
    flush();
    return e;
}

} // namespace corv::report

namespace corv::report {

// Plain COUNT, AVG, MIN and MAX parts count as well as calculations; plain SUM and PAGESUM parts
// do not.
bool Expression::usesFormulas() const
{
    for (const Part &p : parts)
        if (p.kind == Kind::Formula || p.kind == Kind::Count || p.kind == Kind::Avg ||
            p.kind == Kind::Min || p.kind == Kind::Max)
            return true;
    return false;
}

namespace {

// Goes depth first and left to right, so references come in the order in which they are written.
// Children are used without a null test, as the parser stores no null ones.
void visitNode(const FormulaNode &n, const std::function<void(const Expression::Part &)> &visit)
{
    if (n.op == FormulaNode::Op::Ref)
        visit(n.ref);
    for (const auto &a : n.args)
        visitNode(*a, visit);
}

} // namespace

void Expression::forEachReference(const std::function<void(const Part &)> &visit) const
{
    for (const Part &p : parts) {
        // A formula part must carry its tree, as bracket() ensures; the references inside are
        // visited, not the part itself.
        if (p.kind == Kind::Formula)
            visitNode(*p.formula, visit);
        else if (p.kind != Kind::Literal)
            visit(p);
    }
}

// Reads the same lists as the parser, functions first and then totals, so a name added there shows
// up here too.
QStringList formulaFunctions()
{
    QStringList names;
    for (const char *f : Functions)
        names << QLatin1String(f);
    for (const char *a : Aggregates)
        names << QLatin1String(a);
    return names;
}

} // namespace corv::report
