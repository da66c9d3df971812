/*
 * Changes report templates for the designer and keeps each change as an undoable step. The free
 * functions work on a ReportTemplate given to them: they align, move, restack, copy, paste and
 * name objects, place new ones and bands, turn an object into drawable primitives and check a
 * template against known names. Objects are addressed by ObjRef, a pair of indexes, so functions
 * that reorder lists return where the objects went, and older refs must not be used after them.
 * The document takes a finished template through apply(), which pushes a command holding the whole
 * template before and after. Undo and redo both end in set(), which replaces the template and
 * emits changed().
 */
#include "DesignDocument.h"

#include "report/Barcode.h"
#include "report/Expression.h"
#include "report/ReportFile.h"
#include "report/TextLayout.h"

#include <QRegularExpression>
#include <QSet>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace corv::report {

namespace {

// The same insets the engine gives a text, so that the design shows where lines will fall.
constexpr double PadX = 0.5;
constexpr double PadY = 0.2;
// Point size of the caption under a barcode; it replaces the size in the object's own font.
constexpr double BarcodeTextPt = 7;

// bandKindCount() reports the length of this list, so a new band kind has to be added here to be
// counted.
const BandKind Kinds[] = {BandKind::ReportTitle, BandKind::PageHeader,   BandKind::MasterHeader,
                          BandKind::MasterData,  BandKind::MasterFooter, BandKind::ReportSummary,
                          BandKind::PageFooter,  BandKind::GroupHeader,  BandKind::GroupFooter};

} // namespace

double snapToGrid(double value, double step)
{
    if (step <= 0)
        return value;
    return std::round(value / step) * step;
}

// Fewest objects a mode makes sense for. Centring needs no partner, spreading needs a middle
// object between two fixed ends, and the other modes need a reference plus one object to change.
int alignMinimum(AlignMode mode)
{
    switch (mode) {
    case AlignMode::CenterInBand:
        return 1;
    case AlignMode::SpreadX:
    case AlignMode::SpreadY:
        return 3;
    default:
        return 2;
    }
}

namespace {

// Makes the gaps between neighbours equal while the two ends of the row stay put. The list is
// taken by value because it is sorted here and the caller's order must survive. Needs at least two
// objects, or the gap divides by zero; alignObjects() ensures three.
bool spread(ReportTemplate &tpl, QList<ObjRef> objects, bool across)
{
    const auto geom = [&](const ObjRef &r) -> QRectF & {
        return tpl.bands[r.band].objects[r.object].geometry;
    };
    // Sorting by the leading edge makes the first and last entries the ends of the row, whatever
    // order the objects were selected in.
    std::sort(objects.begin(), objects.end(), [&](const ObjRef &a, const ObjRef &b) {
        return across ? geom(a).left() < geom(b).left() : geom(a).top() < geom(b).top();
    });
    double total = 0;
    for (const ObjRef &r : objects)
        total += across ? geom(r).width() : geom(r).height();
    const double first = across ? geom(objects.first()).left() : geom(objects.first()).top();
    const double last = across ? geom(objects.last()).right() : geom(objects.last()).bottom();
    // Free length shared among the gaps. Widths 10, 20, 10 with lefts 0, 15, 60 give (70 - 0 - 40)
    // / 2 = 15, so the lefts become 0, 25, 60. Where the boxes need more room than there is, the
    // gap is negative and they overlap evenly.
    const double gap = (last - first - total) / (objects.size() - 1);
    double at = first;
    bool moved = false;
    for (const ObjRef &r : objects) {
        QRectF &g = geom(r);
        const QRectF before = g;
        if (across) {
            g.moveLeft(at);
            at += g.width() + gap;
        } else {
            g.moveTop(at);
            at += g.height() + gap;
        }
        // The ends are recomputed by adding up gaps, so rounding noise is expected; the tolerance
        // keeps it from counting as a move.
        moved =
            moved || qAbs(g.left() - before.left()) > 1e-9 || qAbs(g.top() - before.top()) > 1e-9;
    }
    return moved;
}

} // namespace

// Returns whether something really moved, so a caller can tell a change from a request that had no
// effect. Too few objects for the mode leave the template untouched.
bool alignObjects(ReportTemplate &tpl, const QList<ObjRef> &objects, AlignMode mode)
{
    if (objects.size() < alignMinimum(mode))
        return false;
    if (mode == AlignMode::SpreadX || mode == AlignMode::SpreadY)
        return spread(tpl, objects, mode == AlignMode::SpreadX);
    if (mode == AlignMode::CenterInBand) {
        // Centres on the printable width of the page, one object at a time, so several objects may
        // end up over each other. A 30 mm box on 190 mm gets left = 80.
        const double width = tpl.page.contentRect().width();
        bool moved = false;
        for (const ObjRef &r : objects) {
            QRectF &g = tpl.bands[r.band].objects[r.object].geometry;
            const double left = (width - g.width()) / 2;
            moved = moved || qAbs(g.left() - left) > 1e-9;
            g.moveLeft(left);
        }
        return moved;
    }
    // The first object in the list is the reference and never changes, hence the loop from 1. The
    // order of the list therefore decides the result.
    const QRectF ref = tpl.bands[objects[0].band].objects[objects[0].object].geometry;
    bool moved = false;
    for (int i = 1; i < objects.size(); ++i) {
        QRectF &g = tpl.bands[objects[i].band].objects[objects[i].object].geometry;
        const QRectF before = g;
        switch (mode) {
        case AlignMode::Left:
            // The move calls shift a box and keep its size; setWidth() and setHeight() below keep
            // the left and top edges and move the opposite ones.
            g.moveLeft(ref.left());
            break;
        case AlignMode::Right:
            g.moveRight(ref.right());
            break;
        case AlignMode::Top:
            g.moveTop(ref.top());
            break;
        case AlignMode::Bottom:
            g.moveBottom(ref.bottom());
            break;
        case AlignMode::SameWidth:
            g.setWidth(ref.width());
            break;
        case AlignMode::SameHeight:
            g.setHeight(ref.height());
            break;
        case AlignMode::CenterX:
            g.moveLeft(ref.center().x() - g.width() / 2);
            break;
        case AlignMode::CenterY:
            g.moveTop(ref.center().y() - g.height() / 2);
            break;
        default:
            break;
        }
        moved = moved || g != before;
    }
    return moved;
}

// Puts objects[i] into bands[i] with its top at tops[i], measured in the target band; the left
// edge is kept. The three lists run in parallel and must be equally long, with valid band indexes.
// Returns the new refs in the order of the input.
QList<ObjRef> moveObjectsToBands(ReportTemplate &tpl, const QList<ObjRef> &objects,
                                 const QList<int> &bands, const QList<double> &tops)
{
    // Build every band's new list first, so that no index moves while it is still needed.
    QList<QList<ReportObject>> lists(tpl.bands.size());
    // With A, B, C in a band and A leaving, this holds -1, 0, 1: the objects that stay close up,
    // and their refs have to follow.
    QList<QList<int>> newIndex(tpl.bands.size()); // old object index -> new one, or -1
    for (int b = 0; b < tpl.bands.size(); ++b)
        newIndex[b].fill(-1, tpl.bands[b].objects.size());
    const auto movedAt = [&](int b, int o) {
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i].band == b && objects[i].object == o)
                return i;
        return -1;
    };
    // First pass: objects that stay in their band, selected or not, keep their order there. Those
    // leaving are skipped and keep -1, which the second pass does not read for them.
    for (int b = 0; b < tpl.bands.size(); ++b) {
        for (int o = 0; o < tpl.bands[b].objects.size(); ++o) {
            const int i = movedAt(b, o);
            if (i >= 0 && bands[i] != b)
                continue;
            ReportObject obj = tpl.bands[b].objects[o];
            if (i >= 0)
                obj.geometry.moveTop(tops[i]);
            newIndex[b][o] = int(lists[b].size());
            lists[b] << obj;
        }
    }
    QList<ObjRef> result = objects;
    // Second pass: arrivals are appended after the objects already there, so it needs the lists of
    // the first pass complete. An object sent to a band that holds two gets index 2.
    for (int i = 0; i < objects.size(); ++i) {
        const ObjRef &r = objects[i];
        if (bands[i] == r.band) {
            result[i] = {r.band, newIndex[r.band][r.object]};
            continue;
        }
        ReportObject obj = tpl.bands[r.band].objects[r.object];
        obj.geometry.moveTop(tops[i]);
        result[i] = {bands[i], int(lists[bands[i]].size())};
        lists[bands[i]] << obj;
    }
    // Only now are the bands overwritten; up to here both passes read objects through the old
    // indexes.
    for (int b = 0; b < tpl.bands.size(); ++b)
        tpl.bands[b].objects = lists[b];
    return result;
}

// Moves the picked objects to the end of their band's list (front) or to its start (back). Each
// band is handled on its own, and the picked objects keep their order relative to each other.
QList<ObjRef> restackObjects(ReportTemplate &tpl, const QList<ObjRef> &objects, bool toFront)
{
    QList<ObjRef> result = objects;
    for (int b = 0; b < tpl.bands.size(); ++b) {
        QList<int> moved; // indexes in this band, in their present order
        for (const ObjRef &r : objects)
            if (r.band == b)
                moved << r.object;
        if (moved.isEmpty())
            continue;
        // Sorted, a position in this list equals the position in picked, which the index
        // calculation below relies on.
        std::sort(moved.begin(), moved.end());
        QList<ReportObject> &list = tpl.bands[b].objects;
        QList<ReportObject> rest, picked;
        for (int i = 0; i < list.size(); ++i)
            (moved.contains(i) ? picked : rest) << list[i];
        list = toFront ? rest + picked : picked + rest;
        // Of five objects, 1 and 3 are brought to front: rest holds 0, 2, 4, so base is 3 and the
        // new indexes are 3 and 4. Sent to back they become 0 and 1.
        const int base = toFront ? int(rest.size()) : 0;
        for (ObjRef &r : result)
            if (r.band == b)
                r.object = base + int(moved.indexOf(r.object));
    }
    return result;
}

// Packs the objects into a one-band template and writes that in the template file format, so the
// clipboard needs no format of its own. The bands they came from are not recorded; geometry is
// stored as it is.
QByteArray copiedObjects(const ReportTemplate &tpl, const QList<ObjRef> &objects)
{
    ReportTemplate clip;
    clip.page = tpl.page;
    Band band;
    band.name = QStringLiteral("Clipboard");
    for (const ObjRef &r : objects)
        band.objects << tpl.bands[r.band].objects[r.object];
    clip.bands << band;
    return templateBytes(clip);
}

// Counterpart of copiedObjects(): reads the first band only. Bytes that are not a readable
// template raise ReportFileError and give an empty list, as does a template without bands, so
// foreign clipboard content is no error.
QList<ReportObject> objectsFromCopy(const QByteArray &bytes)
{
    try {
        const ReportTemplate clip = templateFromBytes(bytes, QStringLiteral("буфер обмена"));
        return clip.bands.isEmpty() ? QList<ReportObject>() : clip.bands.first().objects;
    } catch (const ReportFileError &) {
        return {};
    }
}

// Appends the objects to the band and returns their refs. The band index must be valid; the
// objects are a private copy, free to be shifted and renamed.
QList<ObjRef> pasteObjects(ReportTemplate &tpl, int band, QList<ReportObject> objects)
{
    QList<ReportObject> &list = tpl.bands[band].objects;
    // Counts as the same place when kind and top-left corner agree within 0.01 mm; size and
    // content are not compared.
    const auto lying = [&](const ReportObject &o) {
        for (const ReportObject &there : list)
            if (there.kind == o.kind && qAbs(there.geometry.left() - o.geometry.left()) < 0.01 &&
                qAbs(there.geometry.top() - o.geometry.top()) < 0.01)
                return true;
        return false;
    };
    // Shifts the group as a whole until none of it covers a twin, which keeps its layout. Pasting
    // a copy of an object at (10, 10) lands at (12, 12), the next paste at (14, 14). The limit
    // ends the search after 100 shifts, 200 mm each way.
    for (int guard = 0; guard < 100; ++guard) {
        bool any = false;
        for (const ReportObject &o : objects)
            any = any || lying(o);
        if (!any)
            break;
        for (ReportObject &o : objects)
            o.geometry.translate(2, 2);
    }
    QList<ObjRef> refs;
    for (ReportObject &o : objects) {
        // The object is named before it is appended, and the next one already sees that name in
        // the template, so two pasted texts cannot get the same one.
        o.name = uniqueName(tpl, objectPrefix(o.kind));
        o.locked = false;
        refs << ObjRef{band, int(list.size())};
        list << o;
    }
    return refs;
}

// Takes the lowest free number from 1 up, so gaps are reused: with Memo1 and Memo3 present the
// answer is Memo2. Bands and objects share one set of names, compared without regard to case.
QString uniqueName(const ReportTemplate &tpl, const QString &prefix)
{
    const auto used = [&](const QString &name) {
        for (const Band &b : tpl.bands) {
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
            for (const ReportObject &o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        }
        return false;
    };
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!used(name))
            return name;
    }
}

QString objectPrefix(ObjectKind kind)
{
    // Indexed by the numeric value of the kind: the entries must follow the order of ObjectKind,
    // and a new kind needs one here, or the read runs past the end.
    static const char *const Prefixes[] = {"Memo", "Line", "Shape", "Picture", "Barcode"};
    return QLatin1String(Prefixes[int(kind)]);
}

// Only builds the object; the caller adds it to a band. Until then its name is not taken, so a
// second call would return the same one.
ReportObject newObject(const ReportTemplate &tpl, ObjectKind kind, QPointF topLeft)
{
    ReportObject o;
    o.kind = kind;
    o.name = uniqueName(tpl, objectPrefix(kind));
    switch (kind) {
    case ObjectKind::Text:
        o.geometry = QRectF(topLeft, QSizeF(30, 5));
        o.text = o.name;
        break;
    case ObjectKind::Line:
        // Zero height makes the line horizontal, since a line is drawn from the top-left to the
        // bottom-right corner of its box.
        o.geometry = QRectF(topLeft, QSizeF(30, 0));
        break;
    case ObjectKind::Rectangle:
        o.geometry = QRectF(topLeft, QSizeF(30, 10));
        break;
    case ObjectKind::Picture:
        o.geometry = QRectF(topLeft, QSizeF(20, 20));
        o.keepAspect = true;
        break;
    case ObjectKind::Barcode:
        o.geometry = QRectF(topLeft, QSizeF(40, 15));
        o.text = QStringLiteral("[Number]");
        break;
    }
    return o;
}

// Finds a top-left corner in the band where a box of this size overlaps nothing. In a 10 mm band
// with one 30 x 5 object at (0, 0), another of that size tries (0, 0), finds it taken and gets
// (30, 0).
QPointF freePlace(const ReportTemplate &tpl, int band, const QSizeF &size)
{
    const Band &b = tpl.bands[band];
    const double width = tpl.page.contentRect().width();
    double lowest = 0;
    for (const ReportObject &o : b.objects)
        lowest = qMax(lowest, o.geometry.normalized().bottom());
    // Places that touch what is there already, top to bottom and left to right; a crowded
    // band is not searched (it would take long) and gets the new object under all the rest.
    constexpr int MaxSearched = 400;
    if (b.objects.size() <= MaxSearched) {
        // Candidates are the origin and the edges of existing objects. 400 objects give up to 801
        // values per axis, each pair tested against every object, which is why the search has a
        // limit.
        QList<double> xs{0}, ys{0};
        for (const ReportObject &o : b.objects) {
            const QRectF g = o.geometry.normalized();
            xs << g.right() << g.left();
            ys << g.bottom() << g.top();
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        for (double y : ys) {
            if (y < 0 || y + size.height() > b.height + 0.01)
                continue;
            for (double x : xs) {
                if (x < 0 || x + size.width() > width + 0.01)
                    continue;
                // Touching edges are not overlapping: shrink the probe a little.
                const QRectF probe = QRectF(QPointF(x, y), size).adjusted(0.01, 0.01, -0.01, -0.01);
                bool free = true;
                for (const ReportObject &o : b.objects) {
                    QRectF g = o.geometry.normalized();
                    // A rectangle without height or width intersects nothing in Qt, so a line
                    // would not block a box laid across it.
                    if (g.height() < 0.01) // a horizontal line still takes its row
                        g.setHeight(0.01);
                    if (g.width() < 0.01)
                        g.setWidth(0.01);
                    if (probe.intersects(g)) {
                        free = false;
                        break;
                    }
                }
                if (free)
                    return QPointF(x, y);
            }
        }
    }
    // Nothing fitted: the left margin, below the lowest object. This may lie beyond the band's
    // height.
    return QPointF(0, b.objects.isEmpty() ? 0 : lowest);
}

QString bandKindTitle(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("Заголовок отчёта");
    case BandKind::PageHeader:
        return QStringLiteral("Заголовок страницы");
    case BandKind::MasterHeader:
        return QStringLiteral("Заголовок данных");
    case BandKind::MasterData:
        return QStringLiteral("Данные");
    case BandKind::MasterFooter:
        return QStringLiteral("Подвал данных");
    case BandKind::ReportSummary:
        return QStringLiteral("Итог отчёта");
    case BandKind::PageFooter:
        return QStringLiteral("Подвал страницы");
    case BandKind::GroupHeader:
        return QStringLiteral("Заголовок группы");
    case BandKind::GroupFooter:
        return QStringLiteral("Подвал группы");
    }
    return bandKindName(kind);
}

int bandKindCount()
{
    return int(std::size(Kinds));
}

// The name is the kind's name with a capital and a number, so bandKindName() must not return an
// empty string here. The band is only built, not inserted; bandInsertIndex() tells where it
// belongs.
Band newBand(const ReportTemplate &tpl, BandKind kind)
{
    QString prefix = bandKindName(kind);
    prefix[0] = prefix[0].toUpper();
    Band b;
    b.kind = kind;
    b.name = uniqueName(tpl, prefix);
    b.height = kind == BandKind::MasterData ? 6 : 10;
    return b;
}

int objectCount(const ReportTemplate &tpl)
{
    int n = 0;
    for (const Band &b : tpl.bands)
        n += int(b.objects.size());
    return n;
}

// For page header, data, summary, page footer: a group header goes to 1, a group footer or another
// data band to 2, another summary to 3, another page footer to 4.
int bandInsertIndex(const ReportTemplate &tpl, BandKind kind)
{
    // Page bands and the title keep to their ends; data bands go after the last data band.
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::PageHeader: {
        int i = 0;
        while (i < tpl.bands.size() && (tpl.bands[i].kind == BandKind::PageHeader ||
                                        tpl.bands[i].kind == BandKind::ReportTitle))
            ++i;
        return i;
    }
    case BandKind::PageFooter:
        return int(tpl.bands.size());
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: {
        // Groups wrap the last data band: headers right above it, footers right below.
        for (int i = int(tpl.bands.size()) - 1; i >= 0; --i)
            if (tpl.bands[i].kind == BandKind::MasterData)
                return kind == BandKind::GroupHeader ? i : i + 1;
        // Without a data band there is nothing to wrap, and the group band is placed like an
        // ordinary one.
        [[fallthrough]];
    }
    default: {
        int i = int(tpl.bands.size());
        // Walks up over the page footers at the end, and over summaries too unless a summary is
        // being added, which then follows the existing ones.
        while (i > 0 && (tpl.bands[i - 1].kind == BandKind::PageFooter ||
                         (kind != BandKind::ReportSummary &&
                          tpl.bands[i - 1].kind == BandKind::ReportSummary)))
            --i;
        return i;
    }
    }
}

// The parser asks the callback whether a source exists. Answering yes to every name makes the
// result depend on the text alone, not on the data at hand.
bool hasReferences(const ReportObject &o)
{
    return !Expression::parse(o.text, [](const QString &) { return true; }).isLiteral();
}

// The result is in drawing order, later items on top: for a text the fill, then the lines, then
// the frame. Coordinates are those of the object's geometry.
std::vector<Primitive> designItems(const ReportObject &o)
{
    std::vector<Primitive> items;
    const QRectF g = o.geometry;
    switch (o.kind) {
    case ObjectKind::Text: {
        if (o.fill.isValid())
            items.push_back(RectItem{g, o.fill, QColor(), 0});
        const double lh = lineHeightMm(o.font);
        QStringList lines = layoutLines(o.text, o.font, g.width() - 2 * PadX, o.wordWrap);
        // As printed: a stretching text shows every line, another only what its box holds. An
        // expression stands in for a value of its own length, so it keeps to its box.
        const bool cut = !o.stretch || hasReferences(o);
        // Drops lines from the end until the rest fits, but keeps at least one. Five lines of 4 mm
        // in a 10 mm box: 20.4, 16.4 and 12.4 are too high, 8.4 fits, so two lines remain.
        while (cut && lines.size() > 1 && lines.size() * lh + 2 * PadY > g.height() + 0.01)
            lines.removeLast();
        double y = g.top() + PadY;
        const double textH = lines.size() * lh;
        if (o.vAlign == VAlign::Center)
            y = g.top() + (g.height() - textH) / 2;
        else if (o.vAlign == VAlign::Bottom)
            y = g.bottom() - PadY - textH;
        for (const QString &line : lines) {
            if (!line.isEmpty())
                items.push_back(TextItem{QRectF(g.left() + PadX, y, g.width() - 2 * PadX, lh), line,
                                         o.font, o.hAlign, o.color});
            // Advances for empty lines too; they draw nothing but must keep their space.
            y += lh;
        }
        // The frame is a set of bit flags, one per side, so each side is drawn as a line of its
        // own.
        const auto side = [&](int flag, QPointF a, QPointF b) {
            if (o.frame & flag)
                items.push_back(LineItem{QLineF(a, b), o.lineWidth, o.color});
        };
        side(FrameLeft, g.topLeft(), g.bottomLeft());
        side(FrameTop, g.topLeft(), g.topRight());
        side(FrameRight, g.topRight(), g.bottomRight());
        side(FrameBottom, g.bottomLeft(), g.bottomRight());
        break;
    }
    case ObjectKind::Line:
        items.push_back(LineItem{QLineF(g.topLeft(), g.bottomRight()), o.lineWidth, o.color});
        break;
    case ObjectKind::Rectangle:
        items.push_back(RectItem{g, o.fill, o.color, o.lineWidth});
        break;
    case ObjectKind::Picture: {
        QImage image;
        // A picture without data, or with data Qt cannot decode, draws nothing.
        if (!o.imageData.isEmpty() && image.loadFromData(o.imageData))
            items.push_back(ImageItem{o.keepAspect ? aspectFitted(g, image.size()) : g, image});
        break;
    }
    case ObjectKind::Barcode: {
        // An expression cannot be encoded before printing: sample digits show the bars.
        const QString sample = o.barcode == BarcodeType::Ean13 ? QStringLiteral("460000000000")
                                                               : QStringLiteral("0000123456");
        // The bars come from the sample whatever the text is, while the caption below shows the
        // object's real text.
        const BarcodeSymbol sym = encodeBarcode(o.barcode, sample);
        FontSpec font = o.font;
        font.pointSize = BarcodeTextPt;
        const double th = lineHeightMm(font);
        // The caption takes one line at the bottom and the bars get the rest, but at least 1 mm;
        // in a box too low for both, the caption runs out below it.
        const QRectF bars(g.left(), g.top(), g.width(), qMax(1.0, g.height() - th));
        for (const QRectF &r : barcodeBars(sym, bars))
            items.push_back(RectItem{r, o.color, QColor(), 0});
        items.push_back(TextItem{QRectF(g.left(), bars.bottom(), g.width(), th), o.text, font,
                                 HAlign::Center, o.color});
        break;
    }
    }
    return items;
}

// Collects the sources a template uses, each with its distinct fields. Sources and fields are
// matched without regard to case and keep the spelling met first. A source with no field named
// still gets an entry with an empty list.
QMap<QString, QStringList> referencedFields(const ReportTemplate &tpl)
{
    QMap<QString, QStringList> out;
    QHash<QString, QString> names; // lower-cased -> as first written
    const auto add = [&](const QString &source, const QString &field) {
        QString &name = names[source.toLower()];
        if (name.isEmpty())
            name = source;
        QStringList &fields = out[name];
        if (!field.isEmpty() && !fields.contains(field, Qt::CaseInsensitive))
            fields << field;
    };
    // Band sources go in before the texts are parsed, because known() looks them up. It reads the
    // same growing map, so a source discovered in one text is known when the next is parsed.
    for (const Band &b : tpl.bands)
        if (!b.dataSource.isEmpty())
            add(b.dataSource, QString());
    const auto known = [&](const QString &s) { return names.contains(s.toLower()); };
    for (const Band &b : tpl.bands) {
        for (const ReportObject &o : b.objects) {
            if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Barcode)
                continue;
            Expression::parse(o.text, known).forEachReference([&](const Expression::Part &p) {
                using K = Expression::Kind;
                if (p.kind == K::Field || p.kind == K::Sum || p.kind == K::PageSum ||
                    p.kind == K::Avg || p.kind == K::Min || p.kind == K::Max ||
                    (p.kind == K::Count && !p.field.isEmpty()))
                    add(p.source, p.field);
                else if (p.kind == K::Count)
                    add(p.source, QString());
                // Templates leave their data bands unbound (the program binds them when it
                // prints), so "[frdsReportP.NAME]" still names a field of a source.
                else if (p.kind == Expression::Kind::Variable &&
                         p.text.count(QLatin1Char('.')) == 1 &&
                         !p.text.startsWith(QLatin1Char('.')) && !p.text.endsWith(QLatin1Char('.')))
                    add(p.text.section(QLatin1Char('.'), 0, 0),
                        p.text.section(QLatin1Char('.'), 1));
            });
        }
    }
    return out;
}

// Reports missing bands first, then goes band by band through sources, positions and expressions.
// An empty list in names means the caller does not know those names, and the matching check is
// left out rather than failing everything.
QList<TemplateProblem> templateProblems(const ReportTemplate &tpl, const TemplateNames &names)
{
    QList<TemplateProblem> out;
    for (const QString &band : names.requiredBands)
        if (!tpl.findBand(band))
            out << TemplateProblem{QStringLiteral("Нет полосы «%1»: в неё программа выводит "
                                                  "строки документа")
                                       .arg(band),
                                   {},
                                   -1};
    QHash<QString, QStringList> fields; // lower-cased source -> its fields
    for (auto it = names.fields.begin(); it != names.fields.end(); ++it)
        fields.insert(it.key().toLower(), it.value());
    // Taken before the bands' own sources are added below, so it holds just what the caller
    // supplied and can still tell an unknown band source.
    const QSet<QString> given(fields.keyBegin(), fields.keyEnd());
    // Registered with no fields, so that texts naming such a source parse as fields of it and do
    // not each repeat the complaint about the band.
    for (const Band &b : tpl.bands)
        if (!b.dataSource.isEmpty() && !fields.contains(b.dataSource.toLower()))
            fields.insert(b.dataSource.toLower(), {});
    const auto known = [&](const QString &s) { return fields.contains(s.toLower()); };
    const double width = tpl.page.contentRect().width();
    for (int b = 0; b < tpl.bands.size(); ++b) {
        const Band &band = tpl.bands[b];
        if (band.kind == BandKind::MasterData && !band.dataSource.isEmpty() && !given.isEmpty() &&
            !given.contains(band.dataSource.toLower()))
            out << TemplateProblem{QStringLiteral("Полоса «%1»: источник данных «%2» не найден")
                                       .arg(band.name, band.dataSource),
                                   {},
                                   b};
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject &o = band.objects[i];
            const ObjRef ref{b, i};
            const QRectF g = o.geometry.normalized();
            if (g.left() < -0.01 || g.right() > width + 0.01 || g.top() < -0.01)
                out << TemplateProblem{
                    QStringLiteral("«%1» выходит за край печатной области страницы").arg(o.name),
                    ref, b};
            if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Barcode)
                continue;
            // Messages already given for this object: a name used twice in one text is reported
            // once.
            QSet<QString> said;
            Expression::parse(o.text, known).forEachReference([&](const Expression::Part &p) {
                QString problem;
                if (p.kind == Expression::Kind::Variable) {
                    const int dot = p.text.indexOf(QLatin1Char('.'));
                    // A dotted name left as a variable means its source was not recognised; the
                    // part before the dot is shown as that source.
                    if (dot > 0 && !names.fields.isEmpty())
                        problem = QStringLiteral("«%1»: неизвестный источник данных «%2»")
                                      .arg(o.name, p.text.left(dot));
                    else if (dot < 0 && !names.variables.isEmpty() &&
                             !names.variables.contains(p.text))
                        problem =
                            QStringLiteral("«%1»: неизвестная переменная «%2»").arg(o.name, p.text);
                } else if ((p.kind == Expression::Kind::Field || p.kind == Expression::Kind::Sum ||
                            p.kind == Expression::Kind::PageSum ||
                            p.kind == Expression::Kind::Avg || p.kind == Expression::Kind::Min ||
                            p.kind == Expression::Kind::Max || p.kind == Expression::Kind::Count) &&
                           !p.field.isEmpty()) {
                    // An empty list means the fields of the source are unknown, so no field of it
                    // is called missing.
                    const QStringList &list = fields.value(p.source.toLower());
                    if (!list.isEmpty() && !list.contains(p.field, Qt::CaseInsensitive))
                        problem = QStringLiteral("«%1»: нет поля «%2» в источнике «%3»")
                                      .arg(o.name, p.field, p.source);
                }
                if (!problem.isEmpty() && !said.contains(problem)) {
                    said.insert(problem);
                    out << TemplateProblem{problem, ref, b};
                }
            });
        }
    }
    return out;
}

// Gives each unbound data band the available source whose fields it uses most. Bands already bound
// are left alone.
void bindDataBands(ReportTemplate &tpl, const QStringList &sources)
{
    for (Band &b : tpl.bands) {
        if (b.kind != BandKind::MasterData || !b.dataSource.isEmpty())
            continue;
        // A template holding just this band makes referencedFields() count its fields apart from
        // those of other bands.
        ReportTemplate one;
        one.bands << b;
        QString best;
        int most = 0;
        const QMap<QString, QStringList> used = referencedFields(one);
        for (auto it = used.begin(); it != used.end(); ++it) {
            // Strictly greater, so on a tie the first source in map order stays, and one without
            // fields is never chosen. With 2 fields of one source and 5 of another the second
            // wins; with no match the band stays unbound.
            if (it.value().size() > most && sources.contains(it.key(), Qt::CaseInsensitive)) {
                best = it.key();
                most = int(it.value().size());
            }
        }
        b.dataSource = best;
    }
}

// Fills every source the template mentions with three rows of made-up values: field NAME reads
// "NAME 1", "NAME 2", "NAME 3".
SampleData::SampleData(const ReportTemplate &tpl)
{
    const QMap<QString, QStringList> fields = referencedFields(tpl);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        auto source = std::make_unique<TableDataSource>(it.value());
        for (int row = 1; row <= 3; ++row) {
            QVariantList values;
            for (const QString &f : it.value())
                values << QStringLiteral("%1 %2").arg(f).arg(row);
            source->addRow(values);
        }
        // m_data gets a plain pointer while m_sources owns the object. Moving the unique_ptr does
        // not move the table, so the pointer holds as long as m_sources keeps it.
        m_data.setSource(it.key(), source.get());
        m_sources.push_back(std::move(source));
    }
    // Supplies a placeholder only where no value was found: a variable Total shows as <Total>, and
    // values already set are kept.
    m_data.setHandler([](const QString &name, QVariant &value) {
        if (!value.isValid())
            value = QStringLiteral("<%1>").arg(name);
    });
}

// One undo step as two whole templates, so any edit can be undone without code of its own, at the
// cost of two copies per step.
class TemplateEdit : public QUndoCommand
{
public:
    TemplateEdit(DesignDocument *doc, ReportTemplate before, ReportTemplate after,
                 const QString &text, QString mergeKey)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)),
          m_key(std::move(mergeKey))
    {
    }
    void undo() override { m_doc->set(m_before); }
    void redo() override { m_doc->set(m_after); }
    // Qt never merges commands with id -1, so a step without a key stays separate. Steps with a
    // key share id 1 and are told apart by the key in mergeWith().
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // Qt offers only a command with the same id, hence the cast without a check.
        const auto *o = static_cast<const TemplateEdit *>(other);
        if (o->m_key != m_key)
            return false;
        // Keeps its own m_before and takes the newer result: 10 to 11, 11 to 12 and 12 to 13 under
        // one key become a single step that undoes to 10.
        m_after = o->m_after;
        return true;
    }

private:
    DesignDocument *m_doc;
    ReportTemplate m_before, m_after;
    QString m_key;
};

DesignDocument::DesignDocument(ReportTemplate tpl, QObject *parent)
    : QObject(parent), m_tpl(std::move(tpl))
{
}

// The one way to make an undoable change: the caller edits a copy of the template and hands it
// over. Successive calls with the same non-empty mergeKey can become one step.
void DesignDocument::apply(const ReportTemplate &after, const QString &text,
                           const QString &mergeKey)
{
    // Read after "Отменить" and "Повторить" on the toolbar: "Отменить перемещение".
    QString step = text;
    if (!step.isEmpty())
        step[0] = step[0].toLower();
    // Pushing runs redo() at once, and that is what puts the new template in place; setting it
    // here as well would emit changed() twice. The stack owns the command.
    m_undo.push(new TemplateEdit(this, m_tpl, after, step, mergeKey));
}

// Leaves no undo step, being what the steps themselves call. The whole template is replaced, so
// references into its bands or objects and stored indexes may no longer fit once changed()
// arrives.
void DesignDocument::set(const ReportTemplate &tpl)
{
    m_tpl = tpl;
    emit changed();
}

} // namespace corv::report
