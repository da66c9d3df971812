/*
 * Turns a prepared report into an RTF document in which the text objects are table rows in the
 * text flow and the other graphics are shapes placed at page coordinates. For a page, exportRtf
 * first writes a tiny paragraph that carries the result of pageShapes, then the rows from
 * tableRows, with spacers that bring them down to their printed height. Graphics that repeat a
 * cell's box or border are left out of the shapes, since the cell has its own. Fonts and colours
 * get their numbers while the body is built, so the header that lists them is composed after the
 * body, though it stands before it.
 */
#include "ReportExport.h"
#include "ReportRender.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <algorithm>

namespace corv::report {

namespace {

// A twip is 1/1440 inch: 210 mm gives 11906.
int twips(double mm)
{
    return qRound(mm * 1440 / 25.4);
}

// Drawing properties such as lineWidth take EMU, 36000 to a millimetre: a 0.2 mm line gives 7200.
int emu(double mm)
{
    return qRound(mm * 36000);
}

constexpr double Near = 0.05; // mm within which a line lies on a cell's edge

/** Colours of the document, numbered as \colortbl numbers them (0 is "auto"). */
class Colors
{
public:
    // Gives the colour's number and adds it when it is new. Transparency is masked off, so colours
    // that differ in nothing else share an entry. The first colour gets 1, because the table opens
    // with an empty entry.
    int index(const QColor &c)
    {
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        int i = int(m_list.indexOf(rgb));
        if (i < 0) {
            i = int(m_list.size());
            m_list << rgb;
        }
        return i + 1;
    }
    // To be called after the last index(): a colour numbered later would be missing from the text
    // returned here.
    QString table() const
    {
        QString t = QStringLiteral("{\\colortbl;");
        for (QRgb c : m_list)
            t += QStringLiteral("\\red%1\\green%2\\blue%3;")
                     .arg(qRed(c))
                     .arg(qGreen(c))
                     .arg(qBlue(c));
        return t + QLatin1Char('}');
    }

private:
    QList<QRgb> m_list;
};

/** Fonts of the document by family, numbered as \fonttbl numbers them. */
class Fonts
{
public:
    // Numbers start at 0, so the first family used is also the document's default font, which the
    // header names with \deff0. Bold and italic make no entry of their own; cellText switches them
    // on for its run.
    int index(const QString &family)
    {
        int i = int(m_list.indexOf(family));
        if (i < 0) {
            i = int(m_list.size());
            m_list << family;
        }
        return i;
    }
    QString table() const
    {
        QString t = QStringLiteral("{\\fonttbl");
        // A report without text cells still gets one font, so that \deff0 has an entry to point
        // to.
        const QStringList list =
            m_list.isEmpty() ? QStringList{QStringLiteral("DejaVu Sans")} : m_list;
        for (int i = 0; i < list.size(); ++i)
            t += QStringLiteral("{\\f%1\\fnil\\fcharset204 %2;}").arg(i).arg(rtfEscape(list[i]));
        return t + QLatin1Char('}');
    }

private:
    QStringList m_list;
};

// Tells whether a line repeats a border that a cell draws itself. It must span one whole side of a
// single cell, and that side must be set in the cell's frame. With a cell from x 10 to 50 whose
// framed bottom is at y 25, a line from (10, 25) to (50, 25) matches; one that runs on to x 60
// does not and stays a shape.
bool onCellEdge(const QLineF &l, const Page &page)
{
    const auto same = [](double a, double b) { return qAbs(a - b) < Near; };
    for (const CellItem &c : page.cells) {
        const QRectF r = c.rect;
        const bool vertical = same(l.x1(), l.x2());
        const bool horizontal = same(l.y1(), l.y2());
        // Minimum and maximum, because a line may be given from either end.
        if (vertical && same(qMin(l.y1(), l.y2()), r.top()) &&
            same(qMax(l.y1(), l.y2()), r.bottom()) &&
            (((c.frame & FrameLeft) && same(l.x1(), r.left())) ||
             ((c.frame & FrameRight) && same(l.x1(), r.right()))))
            return true;
        if (horizontal && same(qMin(l.x1(), l.x2()), r.left()) &&
            same(qMax(l.x1(), l.x2()), r.right()) &&
            (((c.frame & FrameTop) && same(l.y1(), r.top())) ||
             ((c.frame & FrameBottom) && same(l.y1(), r.bottom()))))
            return true;
    }
    return false;
}

// Only position and size are compared, not colours: a rectangle on a cell's box counts as that
// cell's background or outline.
bool isCellRect(const QRectF &rect, const Page &page)
{
    for (const CellItem &c : page.cells)
        if (qAbs(rect.left() - c.rect.left()) < Near && qAbs(rect.top() - c.rect.top()) < Near &&
            qAbs(rect.width() - c.rect.width()) < Near &&
            qAbs(rect.height() - c.rect.height()) < Near)
            return true;
    return false;
}

/** A barcode's bar: narrow, filled, without an outline. */
bool isBar(const RectItem &r)
{
    return r.fill.isValid() && !r.stroke.isValid() && r.rect.width() <= 1.5 && r.rect.height() >= 2;
}

/** Areas of the page's barcodes: their bars side by side and the digits under them. */
QList<QRectF> barcodeAreas(const Page &page)
{
    QList<QRectF> areas;
    for (const Primitive &p : page.items) {
        const auto *r = std::get_if<RectItem>(&p);
        if (!r || !isBar(*r))
            continue;
        // A bar joins an area of the same top and bottom when the gap between them is at most 2
        // mm, so the spaces inside a code do not split it. An area that ends at x 30 takes a bar
        // starting at 31.8; one starting at 33 opens a new area.
        bool joined = false;
        for (QRectF &a : areas) {
            if (qAbs(a.top() - r->rect.top()) < Near &&
                qAbs(a.bottom() - r->rect.bottom()) < Near && r->rect.left() <= a.right() + 2 &&
                r->rect.right() >= a.left() - 2) {
                a |= r->rect;
                joined = true;
                break;
            }
        }
        if (!joined)
            areas << r->rect;
    }
    for (QRectF &a : areas) {
        for (const Primitive &p : page.items) {
            const auto *t = std::get_if<TextItem>(&p);
            if (t && qAbs(t->rect.top() - a.bottom()) < 0.5 && t->rect.left() < a.right() &&
                t->rect.right() > a.left())
                a |= t->rect;
        }
    }
    return areas;
}

/** A part of the page drawn as a PNG, for what a word processor has no object of its own. */
QByteArray pngOf(const Page &page, const QRectF &area, QSize *pixels)
{
    Page part;
    part.size = area.size();
    for (const Primitive &p : page.items) {
        // A line has no rect, so its box is made from its end points, normalized because it may
        // run up or to the left.
        const QRectF box = std::visit(
            [](const auto &i) {
                if constexpr (std::is_same_v<std::decay_t<decltype(i)>, LineItem>)
                    return QRectF(i.line.p1(), i.line.p2()).normalized();
                else
                    return i.rect;
            },
            p);
        // Only what lies wholly inside the area is drawn; an item that sticks out by more than the
        // tolerance is skipped.
        if (!area.adjusted(-Near, -Near, Near, Near).contains(box))
            continue;
        // The page is const, so a copy is moved, to make the area's corner the origin of the small
        // page.
        Primitive moved = p;
        std::visit(
            [&](auto &i) {
                if constexpr (std::is_same_v<std::decay_t<decltype(i)>, LineItem>)
                    i.line.translate(-area.topLeft());
                else
                    i.rect.translate(-area.topLeft());
            },
            moved);
        part.items.push_back(std::move(moved));
    }
    // At 300 dpi an area of 40 by 15 mm becomes 472 by 177 pixels. The caller needs the pixel size
    // for the picture's header.
    const QImage image = renderPage(part, 300);
    *pixels = image.size();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Placement shared by the shapes: measured from the page's corner, with text neither wrapping
// around the shape nor hidden by it. Shapes with a higher z lie over those with a lower one.
QString shapeFrame(const QRectF &r, int z)
{
    return QStringLiteral("\\shpleft%1\\shptop%2\\shpright%3\\shpbottom%4\\shpbxpage\\shpbxignore"
                          "\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz%5")
        .arg(twips(r.left()))
        .arg(twips(r.top()))
        .arg(twips(r.right()))
        .arg(twips(r.bottom()))
        .arg(z);
}

QString prop(const char *name, const QString &value)
{
    // The value goes in unescaped, which lets pib carry a whole \pict group. Both arguments are
    // replaced in one call, so a percent sign in the value is not taken for a placeholder.
    return QStringLiteral("{\\sp{\\sn %1}{\\sv %2}}").arg(QLatin1String(name), value);
}

// Shape properties take a colour as one decimal number with red in the lowest byte: pure red is
// 255, pure blue 16711680.
QString bgr(const QColor &c)
{
    return QString::number(c.red() + c.green() * 256 + c.blue() * 65536);
}

QString pictureShape(const QRectF &r, const QByteArray &png, QSize pixels, int z)
{
    // picw and pich are the size in pixels, picwgoal and pichgoal the printed size in twips, so
    // the resolution of the image does not change how large it appears.
    const QString pict =
        QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 %5}")
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(twips(r.width()))
            .arg(twips(r.height()))
            .arg(QString::fromLatin1(png.toHex()));
    return QStringLiteral("{\\shp{\\*\\shpinst%1%2%3%4}}")
        .arg(shapeFrame(r, z), prop("shapeType", QStringLiteral("75")),
             prop("fLine", QStringLiteral("0")), prop("pib", pict));
}

/** Lines, outlines and pictures of a page that are no cell's frame: shapes placed on it. */
QString pageShapes(const Page &page)
{
    QString out;
    // Grows with each shape written, which keeps the painting order of the page: a later shape
    // covers an earlier one.
    int z = 0;
    const QList<QRectF> codes = barcodeAreas(page);
    const auto inCode = [&](const QRectF &r) {
        for (const QRectF &a : codes)
            if (a.adjusted(-Near, -Near, Near, Near).contains(r))
                return true;
        return false;
    };
    // Text items match no branch here: text objects reach the document through the page's cells,
    // and digits inside a barcode area through its picture.
    for (const Primitive &p : page.items) {
        if (const auto *l = std::get_if<LineItem>(&p)) {
            if (onCellEdge(l->line, page))
                continue;
            const QRectF box = QRectF(l->line.p1(), l->line.p2()).normalized();
            // The normalized box no longer tells which diagonal the line follows. From (10, 30) to
            // (40, 20) the product is 30 * -10, below zero, so the shape is flipped to rise to the
            // right.
            const bool flip = (l->line.x2() - l->line.x1()) * (l->line.y2() - l->line.y1()) < 0;
            out += QStringLiteral("{\\shp{\\*\\shpinst%1%2%3%4%5%6}}")
                       .arg(shapeFrame(box, ++z), prop("shapeType", QStringLiteral("20")),
                            prop("lineColor", bgr(l->color)),
                            prop("lineWidth", QString::number(emu(l->width))),
                            prop("fFilled", QStringLiteral("0")),
                            flip ? prop("fFlipV", QStringLiteral("1")) : QString());
        } else if (const auto *r = std::get_if<RectItem>(&p)) {
            // Bars and whatever rectangle lies within a barcode's area come out in its picture
            // below; written here as well, they would be doubled.
            if (isCellRect(r->rect, page) || isBar(*r) || inCode(r->rect))
                continue;
            QString props = prop("shapeType", QStringLiteral("1"));
            // Fill and outline are switched off explicitly when absent, because a shape has both
            // by default.
            props += r->fill.isValid()
                         ? prop("fFilled", QStringLiteral("1")) + prop("fillColor", bgr(r->fill))
                         : prop("fFilled", QStringLiteral("0"));
            props += r->stroke.isValid() && r->width > 0
                         ? prop("lineColor", bgr(r->stroke)) +
                               prop("lineWidth", QString::number(emu(r->width)))
                         : prop("fLine", QStringLiteral("0"));
            out += QStringLiteral("{\\shp{\\*\\shpinst%1%2}}").arg(shapeFrame(r->rect, ++z), props);
        } else if (const auto *im = std::get_if<ImageItem>(&p)) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            im->image.save(&buffer, "PNG");
            out += pictureShape(im->rect, png, im->image.size(), ++z);
        }
    }
    // The barcodes come last and so lie over the page's other shapes.
    for (const QRectF &a : codes) {
        QSize pixels;
        const QByteArray png = pngOf(page, a, &pixels);
        out += pictureShape(a, png, pixels, ++z);
    }
    return out;
}

QString cellText(const CellItem &c, Fonts &fonts, Colors &colors)
{
    QString text = rtfEscape(c.text);
    // Done after the escaping, which would otherwise treat the backslash of \line as text.
    text.replace(QLatin1Char('\n'), QStringLiteral("\\line "));
    const char *align = c.align == HAlign::Center  ? "\\qc"
                        : c.align == HAlign::Right ? "\\qr"
                                                   : "\\ql";
    // Font size is in half-points: 10 pt is written as 20. The text is replaced in the same call
    // as the last switches, so a "%1" typed in a report stays as it is.
    return QStringLiteral("\\pard\\intbl%1{\\f%2\\fs%3\\cf%4%5%6%7 %8}\\cell")
        .arg(QLatin1String(align))
        .arg(fonts.index(c.font.family))
        .arg(qRound(c.font.pointSize * 2))
        .arg(colors.index(c.color))
        .arg(c.font.bold ? QStringLiteral("\\b") : QString(),
             c.font.italic ? QStringLiteral("\\i") : QString(),
             c.font.underline ? QStringLiteral("\\ul") : QString(), text);
}

} // namespace

bool exportRtf(const PreparedReport &report, const QString &fileName, QString *error)
{
    Fonts fonts;
    Colors colors;
    QString body;
    const double left = report.marginLeft;
    for (int p = 0; p < report.pages.size(); ++p) {
        const Page &page = report.pages[p];
        if (p > 0)
            body += QStringLiteral("\\page\n");
        // The shapes of the page ride on a paragraph of one point at its top.
        constexpr double AnchorMm = 0.35;
        body += QStringLiteral("\\pard\\plain\\sb0\\sa0\\sl-%1\\slmult0{\\fs2 %2}\\par\n")
                    .arg(twips(AnchorMm))
                    .arg(pageShapes(page));
        // Estimated height in millimetres that the text flow has reached on this page; it starts
        // below the anchor paragraph.
        double y = report.marginTop + AnchorMm;
        for (const auto &row : tableRows(page)) {
            // A row needs at least one cell. Its height runs from the top of the first cell to the
            // lowest bottom among them.
            double top = row.front()->rect.top(), bottom = top;
            for (const CellItem *c : row)
                bottom = qMax(bottom, c->rect.bottom());
            // Space down to the row, so that it stands where it prints (the footer at the foot).
            if (top - y > 0.05)
                body += QStringLiteral("\\pard\\plain\\sb0\\sa0\\sl-%1\\slmult0{\\fs2\\~}\\par\n")
                            .arg(twips(top - y));
            // With y at 20, a row from 25 to 30 gets a 5 mm spacer and y becomes 30. A row from 18
            // to 24 cannot go back up: it follows directly and y becomes 26.
            y = qMax(y, top) + (bottom - top);
            // The negative height makes it exact, so a tall text cannot push the following rows
            // down.
            body += QStringLiteral("\\trowd\\trgaph0\\trleft0\\trrh-%1"
                                   "\\trpaddl28\\trpaddr28\\trpaddt0\\trpaddb0"
                                   "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3")
                        .arg(twips(bottom - top));
            // RTF wants the definitions of a row's cells before their contents, so the contents
            // are gathered here and appended once the definitions are complete.
            QString cells;
            double x = left;
            for (const CellItem *c : row) {
                if (c->rect.left() - x > 0.05) { // the gap before it: an empty cell
                    // \cellx is the cell's right edge counted from the left margin: a gap that
                    // ends at 30 mm with a margin of 10 gives 1134 twips.
                    body += QStringLiteral("\\cellx%1").arg(twips(c->rect.left() - left));
                    cells += QStringLiteral("\\pard\\intbl\\cell");
                }
                const int w = qMax(1, twips(c->lineWidth));
                // Borders, alignment and shading belong to the next \cellx, so they must be
                // written before it.
                const auto side = [&](int flag, const char *name) {
                    return c->frame & flag ? QStringLiteral("\\clbrdr%1\\brdrs\\brdrw%2\\brdrcf%3")
                                                 .arg(QLatin1String(name))
                                                 .arg(w)
                                                 .arg(colors.index(c->color))
                                           : QString();
                };
                body += side(FrameTop, "t") + side(FrameLeft, "l") + side(FrameBottom, "b") +
                        side(FrameRight, "r");
                body += c->valign == VAlign::Center   ? QStringLiteral("\\clvertalc")
                        : c->valign == VAlign::Bottom ? QStringLiteral("\\clvertalb")
                                                      : QStringLiteral("\\clvertalt");
                if (c->fill.isValid())
                    body += QStringLiteral("\\clcbpat%1").arg(colors.index(c->fill));
                // Right edges have to increase along a row. When the previous cell ends at 50 and
                // this one at 45, it is given 50.1.
                const double right = qMax(c->rect.right(), x + 0.1);
                body += QStringLiteral("\\cellx%1").arg(twips(right - left));
                cells += cellText(*c, fonts, colors);
                x = right;
            }
            body += QLatin1Char('\n') + cells + QStringLiteral("\\row\n");
        }
        // A table is closed by a paragraph; one of a point, so that a page filled to its
        // bottom margin does not spill an empty page.
        body += QStringLiteral("\\pard\\plain\\sb0\\sa0\\sl-%1\\slmult0{\\fs2 }\\par\n")
                    .arg(twips(AnchorMm));
    }
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n");
    rtf += fonts.table() + QLatin1Char('\n') + colors.table() + QLatin1Char('\n');
    if (!report.pages.isEmpty()) {
        // The paper is set once for the whole document, from the first page.
        const QSizeF size = report.pages.first().size;
        rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
                   .arg(twips(size.width()))
                   .arg(twips(size.height()))
                   .arg(twips(report.marginLeft))
                   .arg(twips(report.marginRight))
                   .arg(twips(report.marginTop))
                   // Below the footer, which the flow puts where it prints, room for the
                   // rounding of every row and a reader's own spacing.
                   .arg(twips(qMax(0.0, report.marginBottom - 5)))
                   .arg(size.width() > size.height() ? QStringLiteral("\\landscape") : QString());
    }
    rtf += body + QStringLiteral("}\n");
    // toLatin1 cannot keep characters outside Latin-1, so cell texts and font names have to pass
    // through rtfEscape before they get here.
    return writeExportFile(fileName, rtf.toLatin1(), error);
}

} // namespace corv::report
