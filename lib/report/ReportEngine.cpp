#include "ReportEngine.h"

#include <QHash>
#include <QLocale>

#include <optional>

#include "Barcode.h"
#include "Expression.h"
#include "TextLayout.h"
#include "core/Decimal.h"

namespace corv::report {

namespace {

constexpr double PadX = 0.5; // text inset from the object's sides, mm
constexpr double PadY = 0.2;
constexpr double BarcodeTextPt = 7;

/** A band laid out for one row: its primitives relative to the band's top and its height. */
struct BandInstance
{
    double height = 0;
    std::vector<Primitive> items;
};

void moveItem(Primitive &p, double dx, double dy)
{
    std::visit([&](auto &item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, LineItem>)
            item.line.translate(dx, dy);
        else
            item.rect.translate(dx, dy);
    }, p);
}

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

class Layout
{
public:
    Layout(const ReportTemplate &tpl, const ReportData &data, QDateTime now)
        : m_tpl(tpl), m_data(data), m_now(std::move(now)), m_area(tpl.page.contentRect())
    {
        for (const Band &b : tpl.bands) {
            if (b.kind == BandKind::PageHeader && !m_pageHeader)
                m_pageHeader = &b;
            if (b.kind == BandKind::PageFooter && !m_pageFooter)
                m_pageFooter = &b;
        }
    }

    PreparedReport run();

private:
    const Expression &expression(const ReportObject &o);
    QString evaluate(const Expression &e);
    QString sum(const QString &source, const QString &field);
    BandInstance instantiate(const Band &band);
    /** extra: height a stretching object gets beyond its own, to match its grown band. */
    void addObject(const ReportObject &o, BandInstance &bi, double extra);
    void newPage();
    void finishPage();
    /** Places a band at the current position, on a new page when it does not fit. */
    void place(const BandInstance &bi);
    void put(const BandInstance &bi, double top);
    void runGroup(const Band *header, const Band &data, const Band *footer);

    const ReportTemplate &m_tpl;
    const ReportData &m_data;
    QDateTime m_now;
    QRectF m_area;
    const Band *m_pageHeader = nullptr;
    const Band *m_pageFooter = nullptr;
    const Band *m_repeatHeader = nullptr;

    PreparedReport m_result;
    Page *m_page = nullptr;
    double m_y = 0;
    double m_limit = 0;
    bool m_pageHasBody = false;
    std::optional<BandInstance> m_footer;

    QHash<const ReportObject *, Expression> m_expressions;
    QHash<QString, QString> m_sums;
    QHash<QString, int> m_rows; // current row by lower-cased source name
    int m_line = 0;
};

const Expression &Layout::expression(const ReportObject &o)
{
    auto it = m_expressions.find(&o);
    if (it == m_expressions.end())
        it = m_expressions.insert(&o, Expression::parse(o.text, [this](const QString &s) {
                                      return m_data.source(s) != nullptr;
                                  }));
    return *it;
}

QString Layout::sum(const QString &source, const QString &field)
{
    const QString key = source.toLower() + QLatin1Char('.') + field.toLower();
    auto it = m_sums.find(key);
    if (it != m_sums.end())
        return *it;
    QString text;
    const ReportDataSource *src = m_data.source(source);
    const int f = src ? src->fieldIndex(field) : -1;
    if (f < 0) {
        m_result.warnings << QStringLiteral("Нет поля «%1.%2» для суммы").arg(source, field);
    } else {
        corv::Decimal total(0, 2);
        for (int r = 0; r < src->rowCount(); ++r) {
            corv::Decimal d;
            if (decimalOf(src->value(r, f), &d))
                total += d;
        }
        text = total.toString();
    }
    m_sums.insert(key, text);
    return text;
}

QString Layout::evaluate(const Expression &e)
{
    using K = Expression::Kind;
    QString out;
    for (const Expression::Part &p : e.parts) {
        switch (p.kind) {
        case K::Literal:
            out += p.text;
            break;
        case K::Variable:
            out += valueText(m_data.variable(p.text));
            break;
        case K::Field: {
            const ReportDataSource *src = m_data.source(p.source);
            const int f = src->fieldIndex(p.field);
            const int row = m_rows.value(p.source.toLower(), -1);
            if (f >= 0 && row >= 0 && row < src->rowCount())
                out += src->text(row, f);
            break;
        }
        case K::Sum:
            out += sum(p.source, p.field);
            break;
        case K::Page:
            out += PageNumberMark;
            break;
        case K::TotalPages:
            out += PageCountMark;
            break;
        case K::Date:
            out += m_now.date().toString(QStringLiteral("dd.MM.yyyy"));
            break;
        case K::Time:
            out += m_now.time().toString(QStringLiteral("hh:mm"));
            break;
        case K::Line:
            out += QString::number(m_line);
            break;
        }
    }
    return out;
}

void Layout::addObject(const ReportObject &o, BandInstance &bi, double extra)
{
    const QRectF g = o.geometry;
    double bottom = g.bottom();
    switch (o.kind) {
    case ObjectKind::Text: {
        const QString text = evaluate(expression(o));
        const double lh = lineHeightMm(o.font);
        QStringList lines = layoutLines(text, o.font, g.width() - 2 * PadX, o.wordWrap);
        double h = g.height();
        const double need = lines.size() * lh + 2 * PadY;
        if (o.stretch)
            h = qMax(qMax(h, need), g.height() + extra);
        // Without stretch, lines below the box are cut; the first line always shows.
        while (lines.size() > 1 && lines.size() * lh + 2 * PadY > h + 0.01)
            lines.removeLast();
        const QRectF box(g.left(), g.top(), g.width(), h);
        if (o.fill.isValid())
            bi.items.push_back(RectItem{box, o.fill, QColor(), 0});
        double y = box.top() + PadY;
        const double textH = lines.size() * lh;
        if (o.vAlign == VAlign::Center)
            y = box.top() + (h - textH) / 2;
        else if (o.vAlign == VAlign::Bottom)
            y = box.bottom() - PadY - textH;
        for (const QString &line : lines) {
            if (!line.isEmpty())
                bi.items.push_back(TextItem{QRectF(box.left() + PadX, y, box.width() - 2 * PadX, lh),
                                     line, o.font, o.hAlign, o.color});
            y += lh;
        }
        const auto side = [&](int flag, QPointF a, QPointF b) {
            if (o.frame & flag)
                bi.items.push_back(LineItem{QLineF(a, b), o.lineWidth, o.color});
        };
        if ((o.frame & FrameAll) == FrameAll) { // one outline instead of four lines
            bi.items.push_back(RectItem{box, QColor(), o.color, o.lineWidth});
            bottom = box.bottom();
            break;
        }
        side(FrameLeft, box.topLeft(), box.bottomLeft());
        side(FrameTop, box.topLeft(), box.topRight());
        side(FrameRight, box.topRight(), box.bottomRight());
        side(FrameBottom, box.bottomLeft(), box.bottomRight());
        bottom = box.bottom();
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
        if (!o.imageData.isEmpty() && image.loadFromData(o.imageData))
            bi.items.push_back(ImageItem{g, image});
        break;
    }
    case ObjectKind::Barcode: {
        const QString data = evaluate(expression(o));
        const BarcodeSymbol sym = encodeBarcode(o.barcode, data);
        if (!sym.isValid()) {
            m_result.warnings << sym.error;
            break;
        }
        FontSpec font = o.font;
        font.pointSize = BarcodeTextPt;
        const double th = sym.humanText.isEmpty() ? 0 : lineHeightMm(font);
        const QRectF bars(g.left(), g.top(), g.width(), qMax(1.0, g.height() - th));
        for (const QRectF &r : barcodeBars(sym, bars))
            bi.items.push_back(RectItem{r, o.color, QColor(), 0});
        if (th > 0)
            bi.items.push_back(TextItem{QRectF(g.left(), bars.bottom(), g.width(), th), sym.humanText,
                                 font, HAlign::Center, o.color});
        break;
    }
    }
    bi.height = qMax(bi.height, bottom);
}

BandInstance Layout::instantiate(const Band &band)
{
    BandInstance bi;
    bi.height = band.height;
    for (const ReportObject &o : band.objects)
        addObject(o, bi, 0);
    const double grown = bi.height - band.height;
    if (grown <= 0.001)
        return bi;
    // Stretching cells that reach the band's bottom grow to its new height, so the frames of a
    // table row stay one height when a single cell wraps.
    bool aligned = false;
    for (const ReportObject &o : band.objects)
        aligned = aligned || (o.stretch && o.geometry.bottom() >= band.height - 0.01);
    if (!aligned)
        return bi;
    BandInstance again;
    again.height = band.height;
    for (const ReportObject &o : band.objects)
        addObject(o, again, o.stretch && o.geometry.bottom() >= band.height - 0.01 ? grown : 0);
    return again;
}

void Layout::put(const BandInstance &bi, double top)
{
    for (const Primitive &item : bi.items) {
        m_page->items.push_back(item);
        moveItem(m_page->items.back(), m_area.left(), top);
    }
}

void Layout::newPage()
{
    if (m_page)
        finishPage();
    const size_t previous = m_page ? m_page->items.size() : 0;
    m_result.pages.append(Page{m_tpl.page.size(), {}});
    m_page = &m_result.pages.last();
    m_page->items.reserve(previous + previous / 8);
    m_y = m_area.top();
    m_limit = m_area.bottom();
    if (m_pageFooter) {
        if (!m_footer)
            m_footer = instantiate(*m_pageFooter);
        m_limit -= m_footer->height;
    }
    if (m_pageHeader) {
        const BandInstance bi = instantiate(*m_pageHeader);
        put(bi, m_y);
        m_y += bi.height;
    }
    if (m_repeatHeader) {
        const BandInstance bi = instantiate(*m_repeatHeader);
        put(bi, m_y);
        m_y += bi.height;
    }
    m_pageHasBody = false;
}

void Layout::finishPage()
{
    if (m_footer)
        put(*m_footer, m_area.bottom() - m_footer->height);
}

void Layout::place(const BandInstance &bi)
{
    // A band taller than a whole page is placed anyway and cut at the page's edge.
    if (m_y + bi.height > m_limit + 0.001 && m_pageHasBody)
        newPage();
    put(bi, m_y);
    m_y += bi.height;
    m_pageHasBody = true;
}

void Layout::runGroup(const Band *header, const Band &data, const Band *footer)
{
    const ReportDataSource *src = data.dataSource.isEmpty() ? nullptr
                                                           : m_data.source(data.dataSource);
    if (!src) {
        // An unbound band prints nothing, nor do its header and footer.
        if (!data.dataSource.isEmpty())
            m_result.warnings << QStringLiteral("Источник данных «%1» полосы «%2» не найден")
                                     .arg(data.dataSource, data.name);
        return;
    }
    const QString key = data.dataSource.toLower();
    const int rows = src->rowCount();
    m_line = 0;
    if (header) {
        BandInstance hi = instantiate(*header);
        // Keep the header with the first row: move both when the row would not fit.
        if (rows > 0) {
            m_rows[key] = 0;
            m_line = 1;
            const double first = instantiate(data).height;
            if (m_y + hi.height + first > m_limit + 0.001 && m_pageHasBody)
                newPage();
        }
        place(hi);
        if (header->repeatOnEveryPage)
            m_repeatHeader = header;
    }
    for (int r = 0; r < rows; ++r) {
        m_rows[key] = r;
        m_line = r + 1;
        place(instantiate(data));
    }
    m_repeatHeader = nullptr;
    if (footer)
        place(instantiate(*footer));
}

PreparedReport Layout::run()
{
    newPage();
    const QList<Band> &bands = m_tpl.bands;
    for (int i = 0; i < bands.size(); ++i) {
        const Band &b = bands[i];
        switch (b.kind) {
        case BandKind::ReportTitle:
        case BandKind::ReportSummary:
            place(instantiate(b));
            break;
        case BandKind::MasterHeader:
            if (i + 1 < bands.size() && bands[i + 1].kind == BandKind::MasterData)
                break; // printed with its data band
            place(instantiate(b));
            break;
        case BandKind::MasterData: {
            const Band *header = i > 0 && bands[i - 1].kind == BandKind::MasterHeader
                                     ? &bands[i - 1] : nullptr;
            const Band *footer = i + 1 < bands.size()
                                         && bands[i + 1].kind == BandKind::MasterFooter
                                     ? &bands[i + 1] : nullptr;
            runGroup(header, b, footer);
            if (footer)
                ++i;
            break;
        }
        case BandKind::MasterFooter: // a footer without its data band
            place(instantiate(b));
            break;
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            break;
        }
    }
    finishPage();

    // Second pass: the page count is known now.
    const QString count = QString::number(m_result.pages.size());
    for (int p = 0; p < m_result.pages.size(); ++p) {
        const QString number = QString::number(p + 1);
        for (Primitive &item : m_result.pages[p].items) {
            if (auto *t = std::get_if<TextItem>(&item)) {
                if (t->text.contains(PageNumberMark) || t->text.contains(PageCountMark))
                    t->text.replace(PageNumberMark, number).replace(PageCountMark, count);
            }
        }
    }
    return std::move(m_result);
}

} // namespace

PreparedReport ReportEngine::prepare(const ReportTemplate &tpl, const ReportData &data) const
{
    Layout layout(tpl, data, m_now.isValid() ? m_now : QDateTime::currentDateTime());
    return layout.run();
}

} // namespace corv::report
