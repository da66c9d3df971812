/*
 * Lays a report template out over its data into finished pages of primitives. run() walks the
 * bands in order; instantiate() turns a band into a BandInstance for the current row, evaluating
 * its texts, and place() puts that on a page, opening a new one or cutting the band when it does
 * not fit. Expressions read shared state (current rows, group scope, page sums), which must be set
 * before a band is instantiated. Page numbers stay as marks until all pages exist, and a last pass
 * replaces them. Missing sources and fields add warnings and the layout goes on.
 */
#include "ReportEngine.h"

#include "Barcode.h"
#include "Expression.h"
#include "TextLayout.h"
#include "core/AppError.h"
#include "core/Decimal.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace corv::report {

namespace {

constexpr double PadX = 0.5; // text inset from the object's sides, mm
constexpr double PadY = 0.2;
// Replaces the point size of the object's own font for the text under a barcode; the rest of that
// font is kept.
constexpr double BarcodeTextPt = 7;

/** A band laid out for one row: its primitives relative to the band's top and its height. */
struct BandInstance
{
    // Starts at the designed band height in instantiate() and grows when an object reaches below
    // it.
    double height = 0;
    std::vector<Primitive> items;
    /** Spans (top, bottom) a page break must not cut: lines of text, pictures, barcodes. */
    std::vector<std::pair<double, double>> keep;
    // One cell for each text object that prints, holding its whole text even where lines are
    // dropped for lack of room.
    std::vector<CellItem> cells;
};

// Tolerance in millimetres for comparing positions, so that rounding in sums of doubles does not
// cause a page break or cut off a sliver.
constexpr double Eps = 0.001;

void moveItem(Primitive &p, double dx, double dy)
{
    std::visit(
        [&](auto &item) {
            using T = std::decay_t<decltype(item)>;
            // A line has no rect and is moved by its end points; any other primitive needs a rect
            // member for this to compile.
            if constexpr (std::is_same_v<T, LineItem>)
                item.line.translate(dx, dy);
            else
                item.rect.translate(dx, dy);
        },
        p);
}

/** Whether two boxes share some width; a box of no width (a vertical line) counts as a point. */
bool overlapsAcross(const QRectF &a, const QRectF &b)
{
    // A negative hi - lo is a gap. Boxes 0..50 and 50..80 give 0 and do not overlap, but a
    // vertical line at 50 does touch the first box.
    const double lo = qMax(a.left(), b.left());
    const double hi = qMin(a.right(), b.right());
    if (a.width() < Eps || b.width() < Eps)
        return hi >= lo - Eps;
    return hi - lo > Eps;
}

/**
 * Splits a band instance at `cut` (from its top): what lies above goes to head, the rest to
 * tail, moved up by cut. Texts and pictures go whole by their tops; rectangles and lines that
 * cross the cut are cut in two.
 */
void splitInstance(const BandInstance &bi, double cut, BandInstance *head, BandInstance *tail)
{
    // The two heights add up to the original, so a band keeps its full length however many pages
    // it runs over.
    head->height = cut;
    tail->height = bi.height - cut;
    const auto toTail = [&](Primitive p) {
        moveItem(p, 0, -cut);
        tail->items.push_back(std::move(p));
    };
    for (const Primitive &item : bi.items) {
        if (const auto *l = std::get_if<LineItem>(&item)) {
            const double top = qMin(l->line.y1(), l->line.y2());
            const double bottom = qMax(l->line.y1(), l->line.y2());
            if (bottom <= cut + Eps) {
                head->items.push_back(item);
            } else if (top >= cut - Eps) {
                toTail(item);
            } else {
                // a is the upper end whichever way the line was drawn, and m is the point at the
                // cut. From (0, 0) to (10, 20) cut at 5, its x is 10 * 5 / 20 = 2.5. The ends lie
                // on both sides of the cut here, so the divisor is not zero.
                const QPointF a = l->line.y1() < l->line.y2() ? l->line.p1() : l->line.p2();
                const QPointF b = l->line.y1() < l->line.y2() ? l->line.p2() : l->line.p1();
                const QPointF m(a.x() + (b.x() - a.x()) * (cut - a.y()) / (b.y() - a.y()), cut);
                head->items.push_back(LineItem{QLineF(a, m), l->width, l->color});
                toTail(LineItem{QLineF(m, b), l->width, l->color});
            }
        } else if (const auto *r = std::get_if<RectItem>(&item)) {
            if (r->rect.bottom() <= cut + Eps) {
                head->items.push_back(item);
            } else if (r->rect.top() >= cut - Eps) {
                toTail(item);
            } else {
                // A rectangle from 2 to 20 cut at 5 becomes 2..5 in head and 5..20 in tail, which
                // toTail() moves to 0..15. Both are copies, so each has the full fill and outline.
                RectItem upper = *r, lower = *r;
                upper.rect.setBottom(cut);
                lower.rect.setTop(cut);
                head->items.push_back(upper);
                toTail(lower);
            }
        } else {
            // Lines and rectangles are dealt with above; the LineItem branch is here because
            // visit() must compile for each alternative.
            const double top = std::visit(
                [](const auto &p) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(p)>, LineItem>)
                        return p.line.y1();
                    else
                        return p.rect.top();
                },
                item);
            if (top < cut - Eps)
                head->items.push_back(item);
            else
                toTail(item);
        }
    }
    // Cells follow the rule for texts: a cell goes to the part that holds its top and is not
    // divided, so its text appears once.
    for (const CellItem &c : bi.cells) {
        if (c.rect.top() < cut - Eps) {
            head->cells.push_back(c);
        } else {
            tail->cells.push_back(c);
            tail->cells.back().rect.translate(0, -cut);
        }
    }
    // Spans that end above the cut are done with. One that crosses it is clipped: 0..30 cut at 10
    // leaves 0..20 in the tail.
    for (const auto &[a, b] : bi.keep)
        if (b > cut + Eps)
            tail->keep.emplace_back(qMax(0.0, a - cut), b - cut);
}

// Reads a raw field value for totals. It returns false for null and for text that does not parse,
// and the callers then add nothing for that row. numberOf() differs in taking Null as zero and in
// accepting a decimal comma.
bool decimalOf(const QVariant &v, corv::Decimal *out)
{
    if (v.metaType() == QMetaType::fromType<corv::Decimal>()) {
        *out = v.value<corv::Decimal>();
        return true;
    }
    if (!v.isValid() || v.isNull())
        return false;
    return corv::Decimal::parse(v.toString(), out);
}

/** A value inside a calculation. */
struct Value
{
    // Tells which of the members below holds the value; the others keep their defaults.
    enum class T { Null, Num, Str, Date, Bool };
    T t = T::Null;
    corv::Decimal num;
    QString str;
    QDate date;
    bool b = false;

    static Value number(corv::Decimal d)
    {
        Value v;
        v.t = T::Num;
        v.num = d;
        return v;
    }
    static Value text(QString s)
    {
        Value v;
        v.t = T::Str;
        v.str = std::move(s);
        return v;
    }
    static Value day(QDate d)
    {
        Value v;
        // An invalid date becomes Null, so it prints nothing and counts as false.
        v.t = d.isValid() ? T::Date : T::Null;
        v.date = d;
        return v;
    }
    static Value boolean(bool on)
    {
        Value v;
        v.t = T::Bool;
        v.b = on;
        return v;
    }
};

// Maps a field or variable to the few types calculations know. Types without a case of their own
// go in as text, where numberOf() and dateOf() can still read a number or a date.
Value fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<corv::Decimal>())
        return Value::number(v.value<corv::Decimal>());
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return Value::number(corv::Decimal(v.toLongLong(), 0));
    case QMetaType::Double: {
        corv::Decimal d;
        // Fixed decimals give the parser a plain form without an exponent: 0.1 goes in as
        // "0.100000".
        if (corv::Decimal::parse(QString::number(v.toDouble(), 'f', 6), &d))
            return Value::number(d);
        return {};
    }
    case QMetaType::QDate:
        return Value::day(v.toDate());
    case QMetaType::QDateTime:
        // The time of day is dropped, so two moments of one day compare equal.
        return Value::day(v.toDateTime().date());
    case QMetaType::Bool:
        return Value::boolean(v.toBool());
    default:
        return Value::text(v.toString());
    }
}

/** A number as people write it ("1 234,50", "-5"), or in the file's own form ("1234.50"). */
bool numberOf(const Value &v, corv::Decimal *out)
{
    // Null reads as 0 and a Bool as 1 or 0, so an empty field does not blank a whole sum. Dates
    // are refused, which leaves calculate() free to give them arithmetic of their own.
    switch (v.t) {
    case Value::T::Num:
        *out = v.num;
        return true;
    case Value::T::Bool:
        *out = corv::Decimal(v.b ? 1 : 0, 0);
        return true;
    case Value::T::Null:
        *out = corv::Decimal(0, 0);
        return true;
    case Value::T::Str: {
        QString s = v.str.trimmed();
        // Removes plain, no-break and narrow blanks between digits and turns the comma into a
        // point: "1 234,50" becomes "1234.50".
        s.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return !s.isEmpty() && corv::Decimal::parse(s, out);
    }
    case Value::T::Date:
        return false;
    }
    return false;
}

QDate dateOf(const Value &v)
{
    // A Date is taken as it is and text is tried against the patterns in turn. Everything else
    // gives an invalid QDate, so callers have to check isValid().
    if (v.t == Value::T::Date)
        return v.date;
    if (v.t != Value::T::Str)
        return {};
    for (const char *pattern : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(v.str.trimmed(), QLatin1String(pattern));
        if (d.isValid())
            return d;
    }
    return {};
}

/** A product or a quotient keeps at most the decimals it needs, at least two. */
corv::Decimal tidy(corv::Decimal d)
{
    // 12.5000, which is 125000 at scale 4, ends as 12.50, 1250 at scale 2. A scale of two or less
    // is left alone, and that bound also ends the loop for zero.
    std::int64_t units = d.units();
    int scale = d.scale();
    while (scale > 2 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return corv::Decimal(units, scale);
}

QString textOf(const Value &v)
{
    switch (v.t) {
    case Value::T::Null:
        return {};
    case Value::T::Num: // a whole number (a year, a count) without grouping
        // 2024 at scale 0 prints as "2024", while 2024.00 goes through decimalText() and gets the
        // locale's grouping.
        return v.num.scale() == 0 ? QString::number(v.num.units()) : decimalText(tidy(v.num));
    case Value::T::Str:
        return v.str;
    case Value::T::Date:
        return v.date.toString(QStringLiteral("dd.MM.yyyy"));
    case Value::T::Bool:
        return v.b ? QStringLiteral("Да") : QStringLiteral("Нет");
    }
    return {};
}

bool truthy(const Value &v)
{
    // Decides IIF, NOT, AND, OR and the conditions of objects. Null, zero, blank text and the few
    // words listed below are false. Other text is true, so the text "0,00" holds while the number
    // 0.00 does not.
    switch (v.t) {
    case Value::T::Null:
        return false;
    case Value::T::Bool:
        return v.b;
    case Value::T::Num:
        return !v.num.isZero();
    case Value::T::Date:
        return v.date.isValid();
    case Value::T::Str: {
        const QString s = v.str.trimmed().toLower();
        return !s.isEmpty() && s != QLatin1String("0") && s != QLatin1String("false") &&
               s != QStringLiteral("нет") && s != QLatin1String("f");
    }
    }
    return false;
}

/** a / b at the decimals of the wider of them and at least four, half away from zero. */
bool divide(corv::Decimal a, corv::Decimal b, corv::Decimal *out)
{
    if (b.isZero())
        return false;
    if (a.scale() == 0 && b.scale() == 0 && a.units() % b.units() == 0) // 4 / 2 is 2
        return *out = corv::Decimal(a.units() / b.units(), 0), true;
    // With at least four decimals, 2 / 3 is 20000 / 3 = 6666, remainder 2, which rounds to 6667
    // and reads as 0.6667.
    const int scale = std::max({a.scale(), b.scale(), 4});
    // a.units * 10^(scale - a.scale + b.scale) / b.units, rounded
    __int128 num = a.units();
    // The power of ten also evens out the scales of the operands. For 1.5 / 0.25 the units are 15
    // and 25 and the scale is 4, so 15 * 10^(4 - 1 + 2) / 25 = 60000, read as 6.0000.
    for (int i = 0; i < scale - a.scale() + b.scale(); ++i)
        num *= 10;
    const __int128 den = b.units();
    __int128 q = num / den;
    const __int128 r = num % den;
    // Integer division cuts towards zero and the remainder takes the sign of num, hence the
    // absolute values. Doubling the remainder finds a half without fractions, and the step goes
    // away from zero: -2 / 3 moves from -6666 to -6667.
    if (r != 0 && (r < 0 ? -r : r) * 2 >= (den < 0 ? -den : den))
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    // A quotient that does not fit 64 bits is reported as false, like a zero divisor, and out is
    // left as it was.
    if (q > std::numeric_limits<std::int64_t>::max() ||
        q < std::numeric_limits<std::int64_t>::min())
        return false;
    *out = corv::Decimal(std::int64_t(q), scale);
    return true;
}

/** A value printed in a text's display format (see FORMAT.md). */
QString formatted(const Value &v, const QString &format)
{
    // Null prints empty whatever the format, so a missing amount does not show as 0,00.
    if (format.isEmpty() || v.t == Value::T::Null)
        return textOf(v);
    static const QRegularExpression Decimals(QStringLiteral("^0(\\.0+)?$"));
    const QString f = format.trimmed();
    if (f.compare(QLatin1String("money"), Qt::CaseInsensitive) == 0 ||
        Decimals.match(f).hasMatch()) {
        corv::Decimal d;
        // Text that is no number is printed as it stands, not as zero.
        if (v.t == Value::T::Date || !numberOf(v, &d))
            return textOf(v);
        // "0.000" has five characters, two of them the leading 0 and the point, so it asks for
        // three decimals; "0" asks for none and "money" for two.
        const int decimals = f.startsWith(QLatin1Char('0'))
                                 ? (f.contains(QLatin1Char('.')) ? int(f.size() - 2) : 0)
                                 : 2;
        return decimalText(d.rescaled(decimals));
    }
    // Any other format is a date pattern, and a value that does not read as a date ignores it.
    const QDate d = dateOf(v);
    if (d.isValid())
        return QLocale().toString(d, f);
    return textOf(v);
}

// State of a single layout run. m_page, m_y and m_limit describe the page being filled; m_rows,
// m_line and m_scope are the position in the data that expressions read; the hashes keep parsed
// expressions and totals for reuse. The template and the data are held by reference, and addresses
// of bands and objects serve as keys, so both must stay alive and unchanged until run() has
// returned.
class Layout
{
public:
    Layout(const ReportTemplate &tpl, const ReportData &data, QDateTime now);

    PreparedReport run();

private:
    /** A total over the rows of the current page: [PAGESUM(Source.FIELD)]. */
    struct PageSum
    {
        // Both names in lower case joined by a point, as in "s.amount"; m_pageSums uses the same
        // key.
        QString key;
        QString source; // lower-cased
        const ReportDataSource *src;
        // Column index, looked up beforehand. It is not negative, as a field that was not found
        // gets no entry.
        int field;
    };

    /** Rows of the group whose header or footer is being laid out: its totals count them. */
    struct GroupScope
    {
        QString source; // lower-cased
        // Row indexes, with first and last both belonging to the group.
        int first;
        int last;
    };
    /** One group level of a data band: its header and footer and the group now running. */
    struct GroupLevel
    {
        const Band *header;
        const Band *footer;
        QStringList values; // the condition's value on each row
        // Row the running group began on; closeGroups() joins it with the last row to make the
        // footer's scope.
        int first = 0;
    };

    // This and the two methods below parse on first use and return a reference into a hash, which
    // holds only until the next insertion there.
    const Expression &expression(const ReportObject &o);
    const Expression &condition(const Band &groupHeader);
    /** A condition or an expression written without brackets, parsed once. */
    const Expression &conditionText(const QString &text);
    QString evaluate(const Expression &e, const QString &format = {});
    /** A variable's value; one nobody answers is warned about. */
    QVariant variable(const QString &name);
    /** Value of one reference or calculation. */
    Value value(const Expression::Part &p);
    Value calculate(const FormulaNode &n);
    Value call(const FormulaNode &n);
    /** Whether an object's condition holds; an empty one always does. */
    bool holds(const QString &condition);
    QString sum(const QString &source, const QString &field);
    /** COUNT, AVG, MIN, MAX over the rows the totals count (a group's, or all). */
    Value total(Expression::Kind kind, const QString &source, const QString &field);
    void warnOnce(const QString &warning);
    // Serves for measuring too: callers read the height of the result before anything is put on a
    // page.
    BandInstance instantiate(const Band &band);
    /**
     * Lays an object out dy lower than it stands; extra: height a stretching object gets beyond
     * its own, to match its grown band. Returns how much taller than designed it came out.
     */
    double addObject(const ReportObject &o, BandInstance &bi, double dy, double extra);
    void newPage();
    void finishPage();
    /** Places a band at the current position, on a new page when it does not fit. */
    void place(const BandInstance &bi);
    // Copies a band to the current page at the given top without checking for room.
    void put(const BandInstance &bi, double top);
    void countPendingRow();
    /** New page before headers that would not fit with the first row below them. */
    void keepWithFirstRow(const std::vector<BandInstance> &headers, const Band &data);
    void runData(const Band *header, const QList<const Band *> &groupHeaders, const Band &data,
                 const QList<const Band *> &groupFooters, const Band *footer);
    // Closes the levels from the given one inwards; last is the final row of the groups that end.
    void closeGroups(QList<GroupLevel> &levels, int from, const QString &key, int last);

    const ReportTemplate &m_tpl;
    const ReportData &m_data;
    // One moment for the whole run, so that [DATE] and [TIME] agree on all pages.
    QDateTime m_now;
    QRectF m_area;
    bool m_endless;
    const Band *m_pageHeader = nullptr;
    const Band *m_pageFooter = nullptr;
    /** A header printed again at the top of each new page; a group's with its totals. */
    struct Repeat
    {
        const Band *band;
        std::optional<GroupScope> scope;
    };
    /** Master and group headers printed again at the top of each new page, in this order. */
    QList<Repeat> m_repeatHeaders;

    PreparedReport m_result;
    // Points into m_result.pages, so it has to be set again after each append.
    Page *m_page = nullptr;
    // Where the next band goes, measured from the top of the sheet and not of the content area.
    double m_y = 0;
    // Lowest position a body band may reach: the top of the room kept for the footer, or
    // practically no limit on a roll.
    double m_limit = 0;
    // Whether a band stands below the page's headers. Breaking the page before that would leave
    // one with headers alone.
    bool m_pageHasBody = false;
    double m_bodyTop = 0;      // below the page's headers
    double m_footerHeight = 0; // kept free at the bottom of every page

    // Keyed by address, so look up with the template's own object and not with a copy of it.
    QHash<const ReportObject *, Expression> m_expressions;
    QHash<const Band *, Expression> m_conditions;
    QHash<QString, Expression> m_texts; // conditions of objects by their text
    QString m_object;                   // name of the object being laid out, for warnings
    // Warnings already given, since the same missing field can come up on row after row.
    QSet<QString> m_warned;
    // Null outside group headers and footers, where totals cover the whole source. It points to a
    // local or to an entry of m_repeatHeaders, so it is cleared right after use.
    const GroupScope *m_scope = nullptr;
    // Printed totals of whole sources by "source.field". Those of groups are not kept, as they
    // differ from one group to the next.
    QHash<QString, QString> m_sums;
    QHash<QString, int> m_rows; // current row by lower-cased source name
    // Number printed for [LINE#]; it counts from 1 and starts over with each data band.
    int m_line = 0;
    int m_nextRow = 0; // placements of bands so far: the rows of the exports

    QList<PageSum> m_pageSumFields;
    QHash<QString, corv::Decimal> m_pageSums; // by key, rows of the current page
    /** A data row being placed: counted in the page sums of the page it starts on. */
    const ReportDataSource *m_pendingSource = nullptr;
    // Goes with m_pendingSource, as does the row, and means nothing while that is null.
    QString m_pendingKey;
    int m_pendingRow = -1;
};

Layout::Layout(const ReportTemplate &tpl, const ReportData &data, QDateTime now)
    : m_tpl(tpl), m_data(data), m_now(std::move(now)), m_area(tpl.page.contentRect()),
      m_endless(tpl.page.endless)
{
    // The first page header and the first page footer of the template are the ones used; further
    // ones are passed over.
    for (const Band &b : tpl.bands) {
        if (b.kind == BandKind::PageHeader && !m_pageHeader)
            m_pageHeader = &b;
        if (b.kind == BandKind::PageFooter && !m_pageFooter)
            m_pageFooter = &b;
        // Page totals are counted while rows are placed, so every field asked for is known
        // before the first row.
        for (const ReportObject &o : b.objects) {
            if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Barcode)
                continue;
            for (const Expression::Part &part : expression(o).parts) {
                if (part.kind != Expression::Kind::PageSum)
                    continue;
                const QString key = part.source.toLower() + QLatin1Char('.') + part.field.toLower();
                if (m_pageSums.contains(key))
                    continue;
                // Entered before the field is checked, so a missing field is warned about here
                // once, however many objects ask for it.
                m_pageSums.insert(key, corv::Decimal(0, 2));
                const ReportDataSource *src = m_data.source(part.source);
                const int f = src ? src->fieldIndex(part.field) : -1;
                if (f < 0) {
                    m_result.warnings << QStringLiteral("Нет поля «%1.%2» для суммы по странице")
                                             .arg(part.source, part.field);
                    continue;
                }
                m_pageSumFields.append(PageSum{key, part.source.toLower(), src, f});
            }
        }
    }
}

const Expression &Layout::expression(const ReportObject &o)
{
    auto it = m_expressions.find(&o);
    if (it == m_expressions.end())
        it = m_expressions.insert(&o, Expression::parse(o.text, [this](const QString &s) {
            return m_data.source(s) != nullptr;
        }));
    return *it;
}

const Expression &Layout::condition(const Band &groupHeader)
{
    auto it = m_conditions.find(&groupHeader);
    if (it == m_conditions.end()) {
        // "frdsReport.GR_ID" without brackets is taken as the one reference it names.
        const QString c = groupHeader.condition.trimmed();
        // An empty condition stays empty and evaluates to "" on each row, which makes its level
        // one group over all the rows.
        const QString text = c.isEmpty() || c.contains(QLatin1Char('['))
                                 ? c
                                 : QLatin1Char('[') + c + QLatin1Char(']');
        it = m_conditions.insert(&groupHeader, Expression::parse(text, [this](const QString &s) {
            return m_data.source(s) != nullptr;
        }));
    }
    return *it;
}

const Expression &Layout::conditionText(const QString &text)
{
    auto it = m_texts.find(text);
    if (it == m_texts.end()) {
        const QString c = text.trimmed();
        // "S.QTY > 0" becomes "[S.QTY > 0]", while a condition with a bracket anywhere in it is
        // taken as already marked up.
        const QString bracketed =
            c.contains(QLatin1Char('[')) ? c : QLatin1Char('[') + c + QLatin1Char(']');
        it = m_texts.insert(text, Expression::parse(bracketed, [this](const QString &s) {
                                return m_data.source(s) != nullptr;
                            }));
    }
    return *it;
}

bool Layout::holds(const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return true;
    const Expression &e = conditionText(condition);
    // A single reference or calculation is judged by its typed value: a Decimal 0.00 is false,
    // whereas its printed form "0,00" would count as true. Several parts together can be judged
    // only as text.
    if (e.parts.size() == 1 && e.parts[0].kind != Expression::Kind::Literal)
        return truthy(value(e.parts[0]));
    return truthy(Value::text(evaluate(e)));
}

Value Layout::total(Expression::Kind kind, const QString &source, const QString &field)
{
    using K = Expression::Kind;
    const ReportDataSource *src = m_data.source(source);
    // f is -1 both when no field was named and when the name was not found. The first is valid, as
    // in COUNT(Source), so the check below looks at the name too.
    const int f = src && !field.isEmpty() ? src->fieldIndex(field) : -1;
    if (!src || (!field.isEmpty() && f < 0)) {
        warnOnce(field.isEmpty() ? QStringLiteral("Источник данных «%1» не найден").arg(source)
                                 : QStringLiteral("Нет поля «%1.%2» для итога").arg(source, field));
        return {};
    }
    // The group limits only totals over its own source; a total over another source inside a group
    // header still covers all its rows.
    const bool inGroup = m_scope && source.toLower() == m_scope->source;
    const int first = inGroup ? m_scope->first : 0;
    const int last = inGroup ? qMin(m_scope->last, src->rowCount() - 1) : src->rowCount() - 1;
    if (f < 0) // COUNT(Source): its rows
        return Value::number(corv::Decimal(qMax(0, last - first + 1), 0));
    int count = 0;
    corv::Decimal sum(0, 0);
    std::optional<corv::Decimal> lo, hi;
    for (int r = first; r <= last; ++r) {
        const QVariant v = src->value(r, f);
        // Empty values are passed over, so COUNT(Source.FIELD) counts the filled rows where
        // COUNT(Source) counts them all.
        if (!v.isValid() || v.isNull() || valueText(v).isEmpty())
            continue;
        ++count;
        corv::Decimal d;
        if (!decimalOf(v, &d))
            continue;
        sum += d;
        if (!lo || d < *lo)
            lo = d;
        if (!hi || d > *hi)
            hi = d;
    }
    switch (kind) {
    case K::Count:
        return Value::number(corv::Decimal(count, 0));
    case K::Min:
        // Without a number in the rows MIN and MAX are Null and print nothing, which tells them
        // from a real zero.
        return lo ? Value::number(*lo) : Value{};
    case K::Max:
        return hi ? Value::number(*hi) : Value{};
    case K::Avg: {
        corv::Decimal avg;
        if (count == 0 || !divide(sum, corv::Decimal(count, 0), &avg))
            return {};
        // A sum of 10 over 3 rows comes from divide() as 3.3333 and is brought to 3.33; a sum with
        // more than two decimals keeps its own scale.
        return Value::number(avg.rescaled(qMax(2, sum.scale())));
    }
    default:
        return Value::number(sum);
    }
}

QVariant Layout::variable(const QString &name)
{
    const QVariant v = m_data.variable(name);
    if (!v.isValid()) {
        // A point suggests Source.FIELD with a source that was not registered, so the warning
        // names the source: "S.QTY" is reported as missing "S".
        const int dot = name.indexOf(QLatin1Char('.'));
        warnOnce(dot > 0 ? QStringLiteral("Источник данных «%1» не найден (ссылка «%2»)")
                               .arg(name.left(dot), name)
                         : QStringLiteral("Неизвестная переменная «%1»").arg(name));
    }
    return v;
}

Value Layout::value(const Expression::Part &p)
{
    using K = Expression::Kind;
    // Gives a reference its typed value, for calculations, conditions and formats; evaluate()
    // prints unformatted fields and sums without coming here.
    switch (p.kind) {
    case K::Literal:
        return Value::text(p.text);
    case K::Variable:
        return fromVariant(variable(p.text));
    case K::Field: {
        const ReportDataSource *src = m_data.source(p.source);
        const int f = src ? src->fieldIndex(p.field) : -1;
        if (f < 0) {
            warnOnce(QStringLiteral("Нет поля «%1.%2»").arg(p.source, p.field));
            return {};
        }
        // -1 stands for a source that no data band has run through yet. Its fields are Null, as
        // are those of a row beyond the end.
        const int row = m_rows.value(p.source.toLower(), -1);
        if (row < 0 || row >= src->rowCount())
            return {};
        return fromVariant(src->value(row, f));
    }
    case K::Sum: {
        corv::Decimal d;
        return numberOf(Value::text(sum(p.source, p.field)), &d) ? Value::number(d) : Value{};
    }
    case K::PageSum:
        return Value::number(
            m_pageSums.value(p.source.toLower() + QLatin1Char('.') + p.field.toLower()));
    case K::Count:
    case K::Avg:
    case K::Min:
    case K::Max:
        return total(p.kind, p.source, p.field);
    case K::Page:
        // Pagination is still open at this point, so a calculation gets the mark as text: it can
        // be joined to other text but has no numeric value.
        return Value::text(QString(PageNumberMark));
    case K::TotalPages:
        return Value::text(QString(PageCountMark));
    case K::Date:
        return Value::day(m_now.date());
    case K::Time:
        return Value::text(m_now.time().toString(QStringLiteral("hh:mm")));
    case K::Line:
        return Value::number(corv::Decimal(m_line, 0));
    case K::Formula:
        // When a calculation throws, the bracket as a whole gives Null and the rest of the text
        // still prints.
        try {
            return calculate(*p.formula);
        } catch (const corv::AppError &e) { // a number beyond what a decimal holds
            warnOnce(QStringLiteral("«%1»: не удалось вычислить [%2]: %3")
                         .arg(m_object, p.text, e.message()));
            return {};
        }
    }
    return {};
}

Value Layout::calculate(const FormulaNode &n)
{
    using Op = FormulaNode::Op;
    const auto arg = [&](int i) { return calculate(*n.args[i]); };
    switch (n.op) {
    case Op::Number:
        return Value::number(n.number);
    case Op::String:
        return Value::text(n.text);
    case Op::Ref:
        return value(n.ref);
    case Op::Call:
        return call(n);
    case Op::Neg: {
        corv::Decimal d;
        return numberOf(arg(0), &d) ? Value::number(-d) : Value{};
    }
    case Op::Not:
        return Value::boolean(!truthy(arg(0)));
    case Op::And:
        // && stops early, as || does below: once the left operand decides, the right one is not
        // evaluated and cannot raise a warning.
        return Value::boolean(truthy(arg(0)) && truthy(arg(1)));
    case Op::Or:
        return Value::boolean(truthy(arg(0)) || truthy(arg(1)));
    default:
        break;
    }
    const Value a = arg(0), b = arg(1);
    corv::Decimal x, y;
    // When a is no number, b is not read and y stays unset, which is why the date cases below call
    // numberOf() for b again.
    const bool numbers = numberOf(a, &x) && numberOf(b, &y);
    switch (n.op) {
    case Op::Add:
        // A date on the left takes the right side as days, rounded to whole ones; a date on the
        // right of a number is joined as text. Two texts that both read as numbers are added, not
        // joined: '12' + '3' gives 15.
        if (a.t == Value::T::Date && numberOf(b, &y))
            return Value::day(a.date.addDays(y.toInt64Rounded()));
        // Texts join: "[Series + '-' + Number]".
        return numbers ? Value::number(x + y) : Value::text(textOf(a) + textOf(b));
    case Op::Sub:
        // Date minus date is a number of days, so 10.03.2024 - 01.03.2024 gives 9. Subtraction has
        // no text form, and other operands that are no numbers give Null.
        if (a.t == Value::T::Date && b.t == Value::T::Date)
            return Value::number(corv::Decimal(b.date.daysTo(a.date), 0));
        if (a.t == Value::T::Date && numberOf(b, &y))
            return Value::day(a.date.addDays(-y.toInt64Rounded()));
        return numbers ? Value::number(x - y) : Value{};
    case Op::Mul:
        return numbers ? Value::number(tidy(x * y)) : Value{};
    case Op::Div: {
        corv::Decimal q;
        if (!numbers)
            return {};
        if (!divide(x, y, &q)) {
            warnOnce(QStringLiteral("«%1»: деление на ноль").arg(m_object));
            return {};
        }
        return Value::number(tidy(q));
    }
    default:
        break;
    }
    // Comparisons: numbers as numbers, dates as dates, anything else as text.
    int c = 0;
    // Order matters: real numbers first, then dates, then numbers held in text, then plain text.
    // "10" > 9 is therefore true, though as text "10" sorts before "9". Null reads both as 0 and
    // as "", so it equals either.
    const QDate da = dateOf(a), db = dateOf(b);
    if (numbers && a.t != Value::T::Str && b.t != Value::T::Str)
        c = (x > y) - (x < y);
    else if (da.isValid() && db.isValid())
        c = (da > db) - (da < db);
    else if (numbers)
        c = (x > y) - (x < y);
    else
        c = textOf(a).compare(textOf(b));
    switch (n.op) {
    case Op::Eq:
        return Value::boolean(c == 0);
    case Op::Ne:
        return Value::boolean(c != 0);
    case Op::Lt:
        return Value::boolean(c < 0);
    case Op::Le:
        return Value::boolean(c <= 0);
    case Op::Gt:
        return Value::boolean(c > 0);
    case Op::Ge:
        return Value::boolean(c >= 0);
    default:
        return {};
    }
}

Value Layout::call(const FormulaNode &n)
{
    // Names compare directly because the node holds them in upper case. A wrong number of
    // arguments or an unknown name warns and gives Null.
    const QString &f = n.text;
    const int count = int(n.args.size());
    const auto expect = [&](int least, int most) {
        if (count >= least && count <= most)
            return true;
        warnOnce(QStringLiteral("«%1»: функции %2 нужно аргументов: %3")
                     .arg(m_object, f,
                          least == most ? QString::number(least)
                                        : QStringLiteral("%1–%2").arg(least).arg(most)));
        return false;
    };
    const auto arg = [&](int i) { return calculate(*n.args[i]); };
    // An argument that is left out or is no number gives the fallback, so optional ones need no
    // code of their own below. Null counts as 0 and not as left out.
    const auto whole = [&](int i, int fallback) {
        corv::Decimal d;
        return i < count && numberOf(arg(i), &d) ? int(d.toInt64Rounded()) : fallback;
    };
    if (f == QLatin1String("IIF")) {
        if (!expect(3, 3))
            return {};
        return truthy(arg(0)) ? arg(1) : arg(2); // only the branch taken is worked out
    }
    if (f == QLatin1String("UPPER") || f == QLatin1String("LOWER") || f == QLatin1String("TRIM") ||
        f == QLatin1String("LENGTH") || f == QLatin1String("STR")) {
        if (!expect(1, 1))
            return {};
        const QString s = textOf(arg(0));
        if (f == QLatin1String("UPPER"))
            return Value::text(s.toUpper());
        if (f == QLatin1String("LOWER"))
            return Value::text(s.toLower());
        if (f == QLatin1String("TRIM"))
            return Value::text(s.trimmed());
        if (f == QLatin1String("STR"))
            return Value::text(s);
        return Value::number(corv::Decimal(s.size(), 0));
    }
    if (f == QLatin1String("LEFT") || f == QLatin1String("RIGHT")) {
        if (!expect(2, 2))
            return {};
        const QString s = textOf(arg(0));
        // A negative count becomes 0 and gives empty text; left() and right() would take it as the
        // whole string.
        const int k = qMax(0, whole(1, 0));
        return Value::text(f == QLatin1String("LEFT") ? s.left(k) : s.right(k));
    }
    if (f == QLatin1String("MID")) { // MID(text, from 1, count)
        if (!expect(2, 3))
            return {};
        const QString s = textOf(arg(0));
        // Positions count from 1 in a formula and from 0 in QString: MID('ABCDE', 2, 3) has from =
        // 1 and gives "BCD". The count is held at 0 or more, since mid() reads -1 as everything to
        // the end.
        const int from = qMax(1, whole(1, 1)) - 1;
        return Value::text(count == 3 ? s.mid(from, qMax(0, whole(2, 0))) : s.mid(from));
    }
    if (f == QLatin1String("DAY") || f == QLatin1String("MONTH") || f == QLatin1String("YEAR")) {
        if (!expect(1, 1))
            return {};
        const QDate d = dateOf(arg(0));
        if (!d.isValid())
            return {};
        const int part = f == QLatin1String("DAY")     ? d.day()
                         : f == QLatin1String("MONTH") ? d.month()
                                                       : d.year();
        return Value::number(corv::Decimal(part, 0));
    }
    if (f == QLatin1String("DATEADD")) { // DATEADD(date, days)
        if (!expect(2, 2))
            return {};
        const QDate d = dateOf(arg(0));
        // A negative number of days goes back in time, and a second argument that is no number
        // leaves the date as it is.
        return d.isValid() ? Value::day(d.addDays(whole(1, 0))) : Value{};
    }
    if (f == QLatin1String("FORMATDATE")) {
        if (!expect(2, 2))
            return {};
        const QDate d = dateOf(arg(0));
        return d.isValid() ? Value::text(QLocale().toString(d, textOf(arg(1)))) : Value{};
    }
    if (f == QLatin1String("FORMATNUM") || f == QLatin1String("ROUND")) {
        if (!expect(1, 2))
            return {};
        corv::Decimal d;
        if (!numberOf(arg(0), &d))
            return {};
        // ROUND takes 0 decimals unless told otherwise and FORMATNUM 2, both held to 0..6.
        // FORMATNUM returns text because an unformatted number passes through tidy() when printed:
        // 1.5 to three decimals would lose its last zero.
        const int decimals = std::clamp(whole(1, f == QLatin1String("ROUND") ? 0 : 2), 0, 6);
        const corv::Decimal r = d.rescaled(decimals);
        return f == QLatin1String("ROUND") ? Value::number(r) : Value::text(decimalText(r));
    }
    if (f == QLatin1String("ABS")) {
        if (!expect(1, 1))
            return {};
        corv::Decimal d;
        return numberOf(arg(0), &d) ? Value::number(d.sign() < 0 ? -d : d) : Value{};
    }
    warnOnce(QStringLiteral("«%1»: неизвестная функция %2").arg(m_object, f));
    return {};
}

void Layout::warnOnce(const QString &warning)
{
    if (!m_warned.contains(warning)) {
        m_warned.insert(warning);
        m_result.warnings << warning;
    }
}

QString Layout::sum(const QString &source, const QString &field)
{
    // In a group's header or footer the total is that of the group's rows.
    const bool inGroup = m_scope && source.toLower() == m_scope->source;
    const QString key = source.toLower() + QLatin1Char('.') + field.toLower();
    if (!inGroup) {
        auto it = m_sums.find(key);
        if (it != m_sums.end())
            return *it;
    }
    QString text;
    const ReportDataSource *src = m_data.source(source);
    const int f = src ? src->fieldIndex(field) : -1;
    if (f < 0) {
        warnOnce(QStringLiteral("Нет поля «%1.%2» для суммы").arg(source, field));
    } else {
        corv::Decimal total(0, 0);
        // A column of whole numbers (counts) totals to a whole number, amounts to two decimals.
        bool counts = false, whole = true;
        const int first = inGroup ? m_scope->first : 0;
        const int last = inGroup ? qMin(m_scope->last, src->rowCount() - 1) : src->rowCount() - 1;
        for (int r = first; r <= last; ++r) {
            const QVariant v = src->value(r, f);
            corv::Decimal d;
            // Null and text that does not parse are skipped before whole is updated, so gaps do
            // not turn a column of counts into amounts.
            if (!decimalOf(v, &d))
                continue;
            total += d;
            counts = true;
            const int type = v.typeId();
            whole = whole && (type == QMetaType::Int || type == QMetaType::LongLong ||
                              type == QMetaType::UInt || type == QMetaType::ULongLong);
        }
        // Adding a zero of scale two brings the total to two decimals: int values 7 and 8 print as
        // 15, while Decimals, or a column without any number, print with decimals.
        text = decimalText(counts && whole ? total : total + corv::Decimal(0, 2));
    }
    if (!inGroup)
        m_sums.insert(key, text);
    return text;
}

QString Layout::evaluate(const Expression &e, const QString &format)
{
    using K = Expression::Kind;
    QString out;
    // Parts are turned into text one by one and joined. A format applies to each part by itself,
    // so the literal text around a formatted amount stays as written.
    for (const Expression::Part &p : e.parts) {
        switch (p.kind) {
        case K::Literal:
            out += p.text;
            break;
        case K::Field:
            if (format.isEmpty()) { // as the list shows it
                const ReportDataSource *src = m_data.source(p.source);
                const int f = src->fieldIndex(p.field);
                if (f < 0)
                    warnOnce(QStringLiteral("Нет поля «%1.%2»").arg(p.source, p.field));
                const int row = m_rows.value(p.source.toLower(), -1);
                if (f >= 0 && row >= 0 && row < src->rowCount())
                    out += src->text(row, f);
                break;
            }
            out += formatted(value(p), format);
            break;
        case K::Sum:
            out += format.isEmpty() ? sum(p.source, p.field) : formatted(value(p), format);
            break;
        case K::PageSum: {
            const QString key = p.source.toLower() + QLatin1Char('.') + p.field.toLower();
            // m_pageSums has an entry even for a field that was not found, so the list of resolved
            // fields is asked. An unknown one prints nothing instead of a zero.
            bool known = false;
            for (const PageSum &ps : m_pageSumFields)
                known = known || ps.key == key;
            if (known)
                out += format.isEmpty() ? decimalText(m_pageSums.value(key))
                                        : formatted(value(p), format);
            break;
        }
        case K::Page:
            // The mark keeps the place until run() knows the numbers; a format has no effect on
            // it.
            out += PageNumberMark;
            break;
        case K::TotalPages:
            out += PageCountMark;
            break;
        case K::Date:
            out += format.isEmpty() ? m_now.date().toString(QStringLiteral("dd.MM.yyyy"))
                                    : formatted(value(p), format);
            break;
        case K::Variable: {
            const QVariant v = variable(p.text);
            out += format.isEmpty() ? valueText(v) : formatted(fromVariant(v), format);
            break;
        }
        default:
            out += formatted(value(p), format);
            break;
        }
    }
    return out;
}

double Layout::addObject(const ReportObject &in, BandInstance &bi, double dy, double extra)
{
    m_object = in.name;
    // An object whose condition does not hold prints nothing and takes no room.
    if (!holds(in.visibleIf))
        return 0;
    const bool highlight = !in.highlightIf.trimmed().isEmpty() && holds(in.highlightIf);
    // Declared outside the branch because o may refer to it for the rest of the method.
    ReportObject lit;
    if (highlight) {
        lit = in;
        lit.color = in.highlightColor;
        if (in.highlightFill.isValid())
            lit.fill = in.highlightFill;
    }
    const ReportObject &o = highlight ? lit : in;
    const QRectF g = o.geometry.translated(0, dy);
    double bottom = g.bottom();
    double grown = 0;
    switch (o.kind) {
    case ObjectKind::Text: {
        // Looked up with in and not with o: the cache goes by address, and lit is a local copy
        // whose address can come up again for another object.
        const QString text = evaluate(expression(in), o.format);
        const double lh = lineHeightMm(o.font);
        QStringList lines = layoutLines(text, o.font, g.width() - 2 * PadX, o.wordWrap);
        double h = g.height();
        // Three lines of 4 mm need 12.4 mm with the insets, so a stretching box 5 mm high grows by
        // 7.4. extra is 0 in the first pass of instantiate() and raises the minimum height in the
        // second.
        const double need = lines.size() * lh + 2 * PadY;
        if (o.stretch)
            h = qMax(qMax(h, need), g.height() + extra);
        // Without stretch, lines below the box are cut; the first line always shows.
        while (lines.size() > 1 && lines.size() * lh + 2 * PadY > h + 0.01)
            lines.removeLast();
        grown = h - g.height();
        const QRectF box(g.left(), g.top(), g.width(), h);
        // Row 0 holds the place; put() fills in the real number.
        bi.cells.push_back(CellItem{box, text, 0, o.font, o.hAlign, o.vAlign, o.frame, o.lineWidth,
                                    o.color, o.fill});
        // The fill goes in ahead of the text and the frame, so they lie over it when items are
        // drawn in order.
        if (o.fill.isValid())
            bi.items.push_back(RectItem{box, o.fill, QColor(), 0});
        double y = box.top() + PadY;
        const double textH = lines.size() * lh;
        if (o.vAlign == VAlign::Center)
            y = box.top() + (h - textH) / 2;
        else if (o.vAlign == VAlign::Bottom)
            y = box.bottom() - PadY - textH;
        for (const QString &line : lines) {
            // An empty line takes up its height but gives no item and no keep span, so a page may
            // break there.
            if (!line.isEmpty()) {
                const QRectF rect(box.left() + PadX, y, box.width() - 2 * PadX, lh);
                bi.items.push_back(TextItem{rect, line, o.font, o.hAlign, o.color});
                bi.keep.emplace_back(y, y + lh);
            }
            y += lh;
        }
        const auto side = [&](int flag, QPointF a, QPointF b) {
            if (o.frame & flag)
                bi.items.push_back(LineItem{QLineF(a, b), o.lineWidth, o.color});
        };
        bottom = box.bottom();
        // All four flags must be set, hence the comparison: a partial frame gives a non-zero
        // result as well and has to go on to the single sides.
        if ((o.frame & FrameAll) == FrameAll) { // one outline instead of four lines
            bi.items.push_back(RectItem{box, QColor(), o.color, o.lineWidth});
            break;
        }
        side(FrameLeft, box.topLeft(), box.bottomLeft());
        side(FrameTop, box.topLeft(), box.topRight());
        side(FrameRight, box.topRight(), box.bottomRight());
        side(FrameBottom, box.bottomLeft(), box.bottomRight());
        break;
    }
    case ObjectKind::Line:
        bi.items.push_back(LineItem{QLineF(g.topLeft(), g.bottomRight()), o.lineWidth, o.color});
        break;
    case ObjectKind::Rectangle:
        bi.items.push_back(RectItem{g, o.fill, o.color, o.lineWidth});
        break;
    case ObjectKind::Picture: {
        QImage image;
        // A picture that is missing or cannot be decoded draws nothing, yet the object still
        // counts towards the band's height.
        if (!o.imageData.isEmpty() && image.loadFromData(o.imageData)) {
            bi.items.push_back(ImageItem{o.keepAspect ? aspectFitted(g, image.size()) : g, image});
            bi.keep.emplace_back(g.top(), g.bottom());
        }
        break;
    }
    case ObjectKind::Barcode: {
        const QString data = evaluate(expression(in));
        const BarcodeSymbol sym = encodeBarcode(o.barcode, data);
        // Data that cannot be encoded leaves the place empty and passes the encoder's message on
        // as a warning.
        if (!sym.isValid()) {
            m_result.warnings << sym.error;
            break;
        }
        FontSpec font = o.font;
        font.pointSize = BarcodeTextPt;
        const double th = sym.humanText.isEmpty() ? 0 : lineHeightMm(font);
        // The text takes one line off the bottom of the box and the bars get the rest: 20 mm with
        // a 3 mm line leaves 17. The bars do not go under 1 mm.
        const QRectF bars(g.left(), g.top(), g.width(), qMax(1.0, g.height() - th));
        for (const QRectF &r : barcodeBars(sym, bars))
            bi.items.push_back(RectItem{r, o.color, QColor(), 0});
        if (th > 0)
            bi.items.push_back(TextItem{QRectF(g.left(), bars.bottom(), g.width(), th),
                                        sym.humanText, font, HAlign::Center, o.color});
        // One span covers bars and text together, since a barcode divided between two pages could
        // not be read.
        bi.keep.emplace_back(g.top(), qMax(g.bottom(), bars.bottom() + th));
        break;
    }
    }
    // Objects whose condition fails have returned by now, so they cannot make the band taller.
    bi.height = qMax(bi.height, bottom);
    return grown;
}

BandInstance Layout::instantiate(const Band &band)
{
    // A first pass finds out how far texts grow. A second follows only when the band became taller
    // and a stretching object reaches its bottom. Each pass evaluates the objects anew, for the
    // row and scope set at that moment.
    const qsizetype n = band.objects.size();
    // Top to bottom, so that what a growing text pushes down is laid out after it.
    QVarLengthArray<int, 32> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // A stable sort keeps objects with equal tops in template order, and with it the order in
    // which their items are added.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return band.objects[a].geometry.top() < band.objects[b].geometry.top();
    });
    // Both are indexed by the object's place in the band, not by its place in the sorted order.
    QVarLengthArray<double, 32> shift(n, 0.0), growth(n, 0.0);
    const auto pass = [&](const std::function<double(int)> &extra) {
        BandInstance bi;
        bi.height = band.height;
        for (int k = 0; k < n; ++k) {
            const int i = order[k];
            const QRectF &g = band.objects[i].geometry;
            // Moves down by the growth of every text above it in the same columns.
            double s = 0;
            for (int m = 0; m < k && m_tpl.moveBelowStretch; ++m) {
                const int j = order[m];
                const QRectF &above = band.objects[j].geometry;
                // The largest push counts, not the sum, so neighbours that grew by 4 and 7 move
                // this object by 7. An object that was itself moved by 4 and grew by 2 passes on
                // 6.
                if (growth[j] > Eps && above.bottom() <= g.top() + 0.01 && overlapsAcross(above, g))
                    s = qMax(s, shift[j] + growth[j]);
            }
            shift[i] = s;
            growth[i] = addObject(band.objects[i], bi, s, extra ? extra(i) : 0);
        }
        return bi;
    };
    BandInstance bi = pass({});
    if (bi.height - band.height <= Eps)
        return bi;
    // Stretching cells that reach the band's bottom grow to its new height, so the frames of a
    // table row stay one height when a single cell wraps.
    const auto reachesBottom = [&](int i) {
        const ReportObject &o = band.objects[i];
        return o.stretch && o.geometry.bottom() >= band.height - 0.01;
    };
    bool aligned = false;
    for (int i = 0; i < n; ++i)
        aligned = aligned || reachesBottom(i);
    if (!aligned)
        return bi;
    const double height = bi.height;
    // Copied because the second pass writes to shift again while the extra heights must follow
    // from the first.
    const QVarLengthArray<double, 32> firstShift = shift;
    return pass([&](int i) {
        // In a 10 mm band grown to 14, an unmoved cell ending at 10 gets 14 - 0 - 10 = 4 mm extra;
        // one that had already moved down by 4 gets none.
        return reachesBottom(i) ? height - firstShift[i] - band.objects[i].geometry.bottom() : 0;
    });
}

void Layout::put(const BandInstance &bi, double top)
{
    // The copies are moved and the instance is not changed: its positions count from the band's
    // corner, those on the page from the sheet's.
    for (const Primitive &item : bi.items) {
        m_page->items.push_back(item);
        moveItem(m_page->items.back(), m_area.left(), top);
    }
    // One number for each placement, shared by all its cells. A band cut over two pages is put
    // twice and takes two numbers.
    const int row = m_nextRow++;
    for (const CellItem &c : bi.cells) {
        m_page->cells.push_back(c);
        m_page->cells.back().rect.translate(m_area.left(), top);
        m_page->cells.back().row = row;
    }
}

void Layout::newPage()
{
    // The old page is closed before anything is reset, because its footer still needs the page
    // sums.
    if (m_page)
        finishPage();
    // Read before append(), which may move the pages in memory and leave m_page pointing nowhere.
    const size_t previous = m_page ? m_page->items.size() : 0;
    m_result.pages.append(Page{m_tpl.page.size(), {}, {}});
    m_page = &m_result.pages.last();
    // Expects a page much like the last one: after 800 items it reserves 900, which spares
    // repeated growing.
    m_page->items.reserve(previous + previous / 8);
    for (auto it = m_pageSums.begin(); it != m_pageSums.end(); ++it)
        *it = corv::Decimal(0, 2);
    m_y = m_area.top();
    // A quarter of the largest double is no limit in practice and still leaves room to add heights
    // without overflow.
    m_limit = m_endless ? std::numeric_limits<double>::max() / 4 : m_area.bottom();
    if (m_pageFooter) {
        // Measured on the first page and then kept, so that each page gives up the same room at
        // the bottom.
        if (m_result.pages.size() == 1)
            m_footerHeight = instantiate(*m_pageFooter).height;
        if (!m_endless)
            m_limit -= m_footerHeight;
    }
    if (m_pageHeader) {
        const BandInstance bi = instantiate(*m_pageHeader);
        // put() and not place(), since place() could open another page from in here.
        put(bi, m_y);
        m_y += bi.height;
    }
    for (const Repeat &header : std::as_const(m_repeatHeaders)) {
        // A repeated group header prints the totals of its own group, so the scope it was opened
        // with is set again around it.
        m_scope = header.scope ? &*header.scope : nullptr;
        const BandInstance bi = instantiate(*header.band);
        m_scope = nullptr;
        put(bi, m_y);
        m_y += bi.height;
    }
    // Taken below all headers, so that place() can tell whether a band would fit a page of its
    // own.
    m_bodyTop = m_y;
    m_pageHasBody = false;
}

void Layout::finishPage()
{
    // The footer is worked out when its page is complete, so that page totals are known.
    if (m_pageFooter) {
        const BandInstance footer = instantiate(*m_pageFooter);
        if (m_endless) {
            put(footer, m_y);
            m_y += footer.height;
        } else {
            // A footer taller than the room kept for it grows upwards, and its lower edge stays at
            // the bottom of the content area.
            put(footer, m_area.bottom() - qMax(m_footerHeight, footer.height));
        }
    }
    if (m_endless) // the roll is cut where the content ends
        m_page->size.setHeight(m_y + m_tpl.page.marginBottom);
}

void Layout::countPendingRow()
{
    // Headers and footers have nothing pending and pass through. The source is cleared once
    // counted, so a row that runs over several pages counts on the first of them.
    if (!m_pendingSource)
        return;
    for (const PageSum &ps : m_pageSumFields) {
        corv::Decimal d;
        if (ps.source == m_pendingKey && decimalOf(ps.src->value(m_pendingRow, ps.field), &d))
            m_pageSums[ps.key] += d;
    }
    m_pendingSource = nullptr;
}

void Layout::place(const BandInstance &bi)
{
    // A band that a page can hold goes whole to the next page; a taller one starts here.
    if (m_y + bi.height > m_limit + Eps && m_pageHasBody && bi.height <= m_limit - m_bodyTop + Eps)
        newPage();
    if (m_y + bi.height <= m_limit + Eps) {
        put(bi, m_y);
        m_y += bi.height;
        m_pageHasBody = true;
        // Counted once the row has its page: any earlier, and a page break above would add it to
        // the page it just left.
        countPendingRow();
        return;
    }
    // Taller than what is left: it goes on over as many pages as it needs, cut between lines
    // of text rather than through them.
    BandInstance rest = bi;
    // Each turn cuts a piece off rest or moves to a fresh page, and the check for headers that
    // fill the page ends the loop where neither would help.
    while (m_y + rest.height > m_limit + Eps) {
        const double room = m_limit - m_y;
        if (room < 1 && m_y > m_bodyTop + Eps) { // the page is full: start on the next one
            newPage();
            continue;
        }
        if (room < 1) { // headers fill the page: nothing would ever fit
            m_result.warnings << QStringLiteral("Полоса не помещается на страницу: заголовки "
                                                "страницы занимают её целиком");
            break;
        }
        double cut = room;
        // Moves the cut up to the top of a span it would run through. The new cut may hit another
        // span, so the sweep repeats: with 10 mm of room and spans 7..9 and 8..12, it goes to 8
        // and then to 7. A span that starts at the top of rest is passed over, as a cut there
        // would place nothing.
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto &[a, b] : rest.keep) {
                if (a > Eps && a < cut - Eps && b > cut + Eps) {
                    cut = a;
                    moved = true;
                }
            }
        }
        BandInstance head, tail;
        splitInstance(rest, cut, &head, &tail);
        put(head, m_y);
        m_y += head.height;
        m_pageHasBody = true;
        // Comes before newPage(), which prints this page's footer, so the row is in its sums; the
        // later pieces find nothing pending.
        countPendingRow();
        newPage();
        rest = std::move(tail);
    }
    put(rest, m_y);
    m_y += rest.height;
    m_pageHasBody = true;
    countPendingRow();
}

void Layout::keepWithFirstRow(const std::vector<BandInstance> &headers, const Band &data)
{
    // The row is laid out here just to be measured and again when it is placed, so m_rows and
    // m_line must already stand on it.
    double height = instantiate(data).height;
    for (const BandInstance &bi : headers)
        height += bi.height;
    // When headers and row together exceed even an empty page no break is made, as a new page
    // would not bring them together.
    if (m_y + height > m_limit + Eps && m_pageHasBody && height <= m_limit - m_bodyTop + Eps)
        newPage();
}

void Layout::closeGroups(QList<GroupLevel> &levels, int from, const QString &key, int last)
{
    // Footers print the fields of the group's last row, so the position goes back to it; runData()
    // moves it forward again afterwards.
    m_rows[key] = last;
    // Innermost first: with levels 0 to 2 and from = 1, level 2 closes, then level 1, and level 0
    // stays open.
    for (int l = int(levels.size()) - 1; l >= from; --l) {
        if (levels[l].footer) {
            const GroupScope scope{key, levels[l].first, last};
            m_scope = &scope;
            const BandInstance bi = instantiate(*levels[l].footer);
            // Cleared before place(), which may finish a page and lay out its footer and headers,
            // whose totals are not those of this group.
            m_scope = nullptr;
            place(bi);
        }
        // Kept until after the footer, so that a footer alone on a new page says which group.
        m_repeatHeaders.removeIf([&](const Repeat &h) { return h.band == levels[l].header; });
    }
}

void Layout::runData(const Band *header, const QList<const Band *> &groupHeaders, const Band &data,
                     const QList<const Band *> &groupFooters, const Band *footer)
{
    const ReportDataSource *src =
        data.dataSource.isEmpty() ? nullptr : m_data.source(data.dataSource);
    if (!src) {
        // An unbound band prints nothing, nor do its headers and footers.
        if (!data.dataSource.isEmpty())
            m_result.warnings << QStringLiteral("Источник данных «%1» полосы «%2» не найден")
                                     .arg(data.dataSource, data.name);
        return;
    }
    const QString key = data.dataSource.toLower();
    const int rows = src->rowCount();

    // Group levels, outermost first; the footer right after the data band closes the
    // innermost group.
    QList<GroupLevel> levels;
    const int n = int(groupHeaders.size());
    for (int l = 0; l < n; ++l) {
        // Footers are listed from the innermost outwards: with two headers, level 0 takes footer 1
        // and level 1 takes footer 0. A level left without a footer gets null.
        const int f = n - 1 - l;
        levels.append(GroupLevel{
            groupHeaders[l], f < groupFooters.size() ? groupFooters[f] : nullptr, {}, 0});
    }
    for (int f = n; f < groupFooters.size(); ++f)
        m_result.warnings << QStringLiteral("Подвал группы «%1» не имеет заголовка группы")
                                 .arg(groupFooters[f]->name);
    for (GroupLevel &level : levels) {
        const Expression &cond = condition(*level.header);
        level.values.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            // Conditions read the current row from m_rows, so it runs through all the data once
            // before any band is laid out.
            m_rows[key] = r;
            level.values.append(evaluate(cond));
        }
    }
    // The outermost level whose group starts at a row (n: none starts there).
    std::vector<int> startAt(size_t(rows), n);
    // Outer values A A B with inner values x y y give 0, 1, 0. The search goes from the outside in
    // and stops at the first change, so a new outer group restarts the inner ones even when their
    // value stays the same.
    for (int r = 0; r < rows; ++r) {
        for (int l = 0; l < n && startAt[r] == n; ++l)
            if (r == 0 || levels[l].values[r] != levels[l].values[r - 1])
                startAt[r] = l;
    }
    // A group ends before the next start at its own or an outer level. With starts 0, 1, 0 the
    // level 0 group from row 0 ends at row 1, the level 1 group at row 0.
    const auto groupEnd = [&](int level, int first) {
        for (int r = first + 1; r < rows; ++r)
            if (startAt[r] <= level)
                return r - 1;
        return rows - 1;
    };

    m_line = 0;
    if (rows > 0) {
        m_rows[key] = 0;
        m_line = 1;
    }
    for (int r = 0; r < rows; ++r) {
        m_rows[key] = r;
        m_line = r + 1;
        const bool first = r == 0;
        const int s = startAt[r];
        if (s < n || (first && header)) {
            if (!first)
                closeGroups(levels, s, key, r - 1);
            // closeGroups() has left the position on the last row of the closed groups, while the
            // headers below need the new one.
            m_rows[key] = r;
            // Headers that open here are kept on one page with the row below them.
            std::vector<BandInstance> heads;
            // Runs parallel to heads, entry for entry, with the band and scope needed to print a
            // header again.
            QList<Repeat> opened;
            if (first && header) {
                heads.push_back(instantiate(*header));
                opened.append(Repeat{header, std::nullopt});
            }
            for (int l = s; l < n; ++l) {
                levels[l].first = r;
                // The end of the group is known in advance from startAt, so a header can print
                // totals of rows that are not placed yet.
                const GroupScope scope{key, r, groupEnd(l, r)};
                m_scope = &scope;
                heads.push_back(instantiate(*levels[l].header));
                m_scope = nullptr;
                opened.append(Repeat{levels[l].header, scope});
            }
            keepWithFirstRow(heads, data);
            for (size_t i = 0; i < heads.size(); ++i) {
                // The header joins the repeated ones after it is placed; the other way round, a
                // page break made for this very header would print it twice.
                place(heads[i]);
                if (opened[qsizetype(i)].band->repeatOnEveryPage)
                    m_repeatHeaders.append(opened[qsizetype(i)]);
            }
        }
        const BandInstance row = instantiate(data);
        // Set after the headers are placed, so that placing one of them does not count the row on
        // the wrong page.
        m_pendingSource = src;
        m_pendingKey = key;
        m_pendingRow = r;
        place(row);
    }
    if (rows > 0)
        closeGroups(levels, 0, key, rows - 1);
    else if (header) // no rows: the header still prints, the groups do not
        place(instantiate(*header));
    // Cleared ahead of the footer: should that go to a new page, the master header is not printed
    // above it again.
    m_repeatHeaders.clear();
    // The position stays on the last row after the loop, so this footer and the bands after it can
    // still print that row's fields.
    if (footer)
        place(instantiate(*footer));
}

PreparedReport Layout::run()
{
    const PageSetup &setup = m_tpl.page; // margins as the page lays out (contentRect())
    m_result.marginLeft = setup.marginLeft;
    m_result.marginTop = setup.marginTop;
    m_result.marginRight = setup.marginRight;
    m_result.marginBottom = setup.marginBottom;
    // Opened before any band, so a template without bands still gives one page.
    newPage();
    const QList<Band> &bands = m_tpl.bands;
    const int bandCount = int(bands.size());
    // Bands printed with a data band: its master header, the group headers between them, the
    // group footers after it and its master footer.
    std::vector<bool> withData(size_t(bandCount), false);
    // Marks the bands that a data band prints itself. The walk below meets headers before their
    // data band and has to know by then.
    for (int i = 0; i < bandCount; ++i) {
        if (bands[i].kind != BandKind::MasterData)
            continue;
        // Only bands that adjoin without a gap belong together, so the search goes outwards from
        // the data band and stops at the first other kind.
        int j = i - 1;
        while (j >= 0 && bands[j].kind == BandKind::GroupHeader)
            withData[size_t(j--)] = true;
        if (j >= 0 && bands[j].kind == BandKind::MasterHeader)
            withData[size_t(j)] = true;
        int k = i + 1;
        while (k < bandCount && bands[k].kind == BandKind::GroupFooter)
            withData[size_t(k++)] = true;
        if (k < bandCount && bands[k].kind == BandKind::MasterFooter)
            withData[size_t(k)] = true;
    }
    for (int i = 0; i < bandCount; ++i) {
        const Band &b = bands[i];
        switch (b.kind) {
        case BandKind::ReportTitle:
        case BandKind::ReportSummary:
            place(instantiate(b));
            break;
        case BandKind::MasterHeader:
        case BandKind::MasterFooter: // one without its data band prints where it stands
            if (!withData[size_t(i)])
                place(instantiate(b));
            break;
        case BandKind::GroupHeader:
        case BandKind::GroupFooter:
            if (!withData[size_t(i)])
                m_result.warnings << QStringLiteral("Полоса группы «%1» не стоит рядом с полосой "
                                                    "данных и не печатается")
                                         .arg(b.name);
            break;
        case BandKind::MasterData: {
            int j = i - 1;
            QList<const Band *> groupHeaders;
            // The walk goes upwards, and prepend() puts the headers back in template order,
            // outermost first, as runData() expects.
            while (j >= 0 && bands[j].kind == BandKind::GroupHeader)
                groupHeaders.prepend(&bands[j--]);
            const Band *header =
                j >= 0 && bands[j].kind == BandKind::MasterHeader ? &bands[j] : nullptr;
            int k = i + 1;
            QList<const Band *> groupFooters;
            while (k < bandCount && bands[k].kind == BandKind::GroupFooter)
                groupFooters.append(&bands[k++]);
            const Band *footer =
                k < bandCount && bands[k].kind == BandKind::MasterFooter ? &bands[k] : nullptr;
            runData(header, groupHeaders, b, groupFooters, footer);
            break;
        }
        // Printed by newPage() and finishPage(), not where they stand among the bands.
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            break;
        }
    }
    // Closes the last page; earlier ones were closed when the next was opened.
    finishPage();

    // Second pass: the page count is known now.
    const QString count = QString::number(m_result.pages.size());
    // Only the text changes here; positions and line breaks stay as they were laid out.
    for (int p = 0; p < m_result.pages.size(); ++p) {
        const QString number = QString::number(p + 1);
        for (Primitive &item : m_result.pages[p].items) {
            if (auto *t = std::get_if<TextItem>(&item)) {
                if (t->text.contains(PageNumberMark) || t->text.contains(PageCountMark))
                    t->text.replace(PageNumberMark, number).replace(PageCountMark, count);
            }
        }
        // Cells have their own copy of the text, so the marks are replaced there as well.
        for (CellItem &c : m_result.pages[p].cells)
            c.text.replace(PageNumberMark, number).replace(PageCountMark, count);
    }
    // Returning a member copies it unless it is moved explicitly. The Layout is spent after this,
    // so run() is called once.
    return std::move(m_result);
}

} // namespace

PreparedReport ReportEngine::prepare(const ReportTemplate &tpl, const ReportData &data) const
{
    // A new Layout for each call, so nothing carries over between reports. A valid m_now fixes the
    // date and time that are printed; otherwise the clock is read once, here.
    Layout layout(tpl, data, m_now.isValid() ? m_now : QDateTime::currentDateTime());
    return layout.run();
}

} // namespace corv::report
