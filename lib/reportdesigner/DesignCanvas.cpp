/*
 * Shows a report template as a page of captioned bands and turns mouse and keyboard input into
 * edits of it. The template keeps millimetres, with object positions measured from the top left of
 * their band; scale() and the rect methods turn them into widget pixels for painting and picking
 * alike. Edits are made on a copy of the template and handed to the document with apply, and the
 * document's changed signal then prunes the selection, resizes the widget and repaints. Selection
 * is held as band and object indexes, and selecting objects drops the selected band and the other
 * way round. During a drag the geometry comes from a working copy, which reaches the document on
 * release.
 */
#include "DesignCanvas.h"

#include "report/ReportFile.h"
#include "report/ReportRender.h"
#include "report/TextLayout.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace corv::report {

namespace {

constexpr double Margin = 24;    // grey around the page, px
constexpr double CaptionPx = 17; // caption strip above each band, px
// Side of a selection handle, px. It is centred on the edge of the box, so 3 px stick out;
// paintedRect leaves room for that.
constexpr double HandlePx = 6;
constexpr double EdgePx = 3; // how near the bottom edge of a band a press grabs it

QColor captionColor(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return QColor(0xd6, 0xe4, 0xf5);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
        return QColor(0xe4, 0xe4, 0xe4);
    case BandKind::MasterData:
        return QColor(0xf5, 0xe6, 0xc8);
    // Kinds without a case of their own share this colour, so a kind added later still gets a
    // visible strip.
    default:
        return QColor(0xe0, 0xf0, 0xd8);
    }
}

/** Box of an object for picking: a line of no height still has a few pixels to hit. */
QRectF pickRect(const QRectF &r)
{
    // Normalized first, because a line drawn leftwards or upwards may have a negative size. With 2
    // px added on each side a horizontal line becomes a strip 4 px high.
    return r.normalized().adjusted(-2, -2, 2, 2);
}

} // namespace

DesignCanvas::DesignCanvas(DesignDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Move events must come without a button held too: mouseMoveEvent changes the cursor over the
    // bottom edge of a band.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Страница шаблона"));
    setToolTip(QStringLiteral(
        "Щелчок выбирает объект, Shift или Ctrl добавляет к выбору, рамка выбирает несколько.\n"
        "PageDown/PageUp — следующий/предыдущий объект, Ctrl+PageDown/PageUp — полоса; стрелки "
        "двигают, Shift+стрелки меняют размер (у полосы — высоту), Ctrl — шаг 0,1 мм; Enter или "
        "F2 — к тексту объекта; Ctrl+A выбирает всё, Esc снимает выбор, Delete удаляет.\n"
        "Объект, перенесённый на другую полосу, переходит к ней. Alt при перетаскивании "
        "отключает привязку к сетке; нижний край полосы тянется мышью."));
    // prune comes first, since painting and sizing after it index the bands with what is selected.
    // The explicit resize is needed besides updateGeometry because the widget sets its own size
    // from the zoom and the page.
    connect(doc, &DesignDocument::changed, this, [this] {
        prune();
        updateGeometry();
        resize(sizeHint());
        update();
    });
}

// Clamps to 25–400 %, so callers may pass a value out of range and should read m_zoom afterwards.
// zoomChanged is not emitted here; wheelEvent does that itself.
void DesignCanvas::setZoom(int percent)
{
    m_zoom = qBound(25, percent, 400);
    resize(sizeHint());
    update();
}

double DesignCanvas::scale() const
{
    // Pixels per millimetre at 96 dpi: 100 % gives about 3.78, so a page 210 mm wide takes about
    // 794 px.
    return m_zoom / 100.0 * 96 / 25.4;
}

// The template that geometry is computed from: the working copy while objects or a band edge are
// dragged, otherwise the document's. Drags change geometry and heights but not the number or order
// of bands and objects, so the same ObjRef fits both.
const ReportTemplate &DesignCanvas::shown() const
{
    return m_drag != Drag::None && m_drag != Drag::Rubber ? m_dragTpl : m_doc->tpl();
}

QRectF DesignCanvas::pageRect() const
{
    const ReportTemplate &t = shown();
    const double k = scale();
    // Bands are stacked from the top margin, each with a caption strip that takes no room on
    // paper, so together they may need more height than the sheet has.
    double bandsBottom = Margin + t.page.marginTop * k;
    for (const Band &b : t.bands)
        bandsBottom += CaptionPx + b.height * k;
    const QSizeF size = t.page.size();
    // The sheet grows when the bands do not fit. At 100 %, three bands of 100 mm with margins of
    // 10 mm need 320 mm plus 51 px of captions, about 1260 px, against 1123 px for a sheet of 297
    // mm. bandsBottom already contains the grey Margin, hence the subtraction.
    const double height = qMax(size.height() * k, bandsBottom - Margin + t.page.marginBottom * k);
    return QRectF(Margin, Margin, size.width() * k, height);
}

// Top of the caption strip of a band, not of its body. Captions keep 17 px at every zoom, so a
// distance between two bands cannot be had by scaling millimetres alone; go through bandRect for
// it.
double DesignCanvas::bandTop(int band) const
{
    const ReportTemplate &t = shown();
    const double k = scale();
    double y = Margin + t.page.marginTop * k;
    for (int i = 0; i < band && i < t.bands.size(); ++i)
        y += CaptionPx + t.bands[i].height * k;
    return y;
}

QRectF DesignCanvas::captionRect(int band) const
{
    const ReportTemplate &t = shown();
    const double k = scale();
    return QRectF(Margin + t.page.marginLeft * k, bandTop(band), t.page.contentRect().width() * k,
                  CaptionPx);
}

// The body starts right under the caption, and its top left corner is the origin of the band's
// objects. The index is not checked here, unlike in bandTop.
QRectF DesignCanvas::bandRect(int band) const
{
    const ReportTemplate &t = shown();
    const double k = scale();
    const QRectF c = captionRect(band);
    return QRectF(c.left(), c.bottom(), c.width(), t.bands[band].height * k);
}

// Not normalized: a negative width or height stays negative, and callers that need a proper box
// normalize it. The reference must exist in the shown template.
QRectF DesignCanvas::objectRect(const ObjRef &ref) const
{
    const double k = scale();
    const QRectF g = shown().bands[ref.band].objects[ref.object].geometry;
    const QPointF o = bandRect(ref.band).topLeft();
    return QRectF(o.x() + g.x() * k, o.y() + g.y() * k, g.width() * k, g.height() * k);
}

// Handles are numbered clockwise from the top left corner: 0 to 2 along the top, 3 in the middle
// of the right side, 4 to 6 along the bottom from right to left, 7 in the middle of the left side.
// dragTo derives the edges to move from these numbers, so both must change together.
QRectF DesignCanvas::handleRect(const QRectF &box, int handle) const
{
    const QRectF b = box.normalized();
    static const double Xs[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0};
    static const double Ys[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
    const QPointF c(b.left() + b.width() * Xs[handle], b.top() + b.height() * Ys[handle]);
    return QRectF(c.x() - HandlePx / 2, c.y() - HandlePx / 2, HandlePx, HandlePx);
}

QSize DesignCanvas::sizeHint() const
{
    const QRectF p = pageRect();
    return QSize(int(p.right() + Margin), int(p.bottom() + Margin));
}

// The band that an action without a target of its own applies to. It tries the selected band, the
// band of the object selected last, the band last clicked or selected, then the first one; -1
// means that the template has no bands.
int DesignCanvas::currentBand() const
{
    const int n = int(m_doc->tpl().bands.size());
    if (m_band >= 0 && m_band < n)
        return m_band;
    if (!m_selection.isEmpty())
        return m_selection.last().band;
    if (m_lastBand >= 0 && m_lastBand < n)
        return m_lastBand;
    return n > 0 ? 0 : -1;
}

void DesignCanvas::selectObjects(const QList<ObjRef> &objects)
{
    // The list keeps its order, and the order matters: the first object gets the blue handles and
    // the place of the keyboard menu, the last one is where stepSelection and currentBand start.
    m_selection = objects;
    m_band = -1;
    prune();
    update();
    emit selectionChanged();
}

void DesignCanvas::selectBand(int band)
{
    m_selection.clear();
    m_band = band;
    // Remembered apart from m_band, so that currentBand can still return this band after
    // clearSelection.
    m_lastBand = band;
    update();
    emit selectionChanged();
}

void DesignCanvas::clearSelection()
{
    m_selection.clear();
    m_band = -1;
    update();
    emit selectionChanged();
}

void DesignCanvas::selectAll()
{
    QList<ObjRef> all;
    const ReportTemplate &t = m_doc->tpl();
    for (int b = 0; b < t.bands.size(); ++b)
        for (int o = 0; o < t.bands[b].objects.size(); ++o)
            all << ObjRef{b, o};
    selectObjects(all);
}

// Hands each object over to the band that its vertical middle lies in and returns the references
// valid after that. Band positions are taken from the shown template, so t must have the same
// bands with the same heights.
QList<ObjRef> DesignCanvas::rehome(ReportTemplate &t, const QList<ObjRef> &objects, bool snap) const
{
    const double k = scale();
    QList<int> bands;
    QList<double> tops;
    bool moves = false;
    for (const ObjRef &r : objects) {
        const QRectF g = t.bands[r.band].objects[r.object].geometry;
        const double middle = bandRect(r.band).top() + g.center().y() * k;
        int target = r.band;
        // The test includes the top and excludes the bottom, so a band of no height is no target.
        // A middle over a caption strip or outside the bands matches nothing and the object keeps
        // its band.
        for (int b = 0; b < t.bands.size(); ++b) {
            const QRectF body = bandRect(b);
            if (b != r.band && body.top() <= middle && middle < body.bottom())
                target = b;
        }
        double top = g.top();
        if (target != r.band) {
            // Keeps the place on the page while the origin changes. At 100 %, an object at 25 mm,
            // 5 mm high, in a band of 20 mm has its middle at 27.5; the next body starts 20 mm
            // plus 17 px lower, at about 24.5, so the new top is 0.5 mm before snapping. It can be
            // negative when only the middle has crossed over.
            top = snapped(g.top() + (bandRect(r.band).top() - bandRect(target).top()) / k, snap);
            moves = true;
        }
        bands << target;
        tops << top;
    }
    // The three lists run in parallel, one entry per object, with the old band and top for those
    // that stay. When nothing changes band, t and the references are left alone.
    return moves ? moveObjectsToBands(t, objects, bands, tops) : objects;
}

void DesignCanvas::prune()
{
    // Undo may take away what was selected.
    const ReportTemplate &t = m_doc->tpl();
    const auto gone = [&](const ObjRef &r) {
        return r.band < 0 || r.band >= t.bands.size() || r.object < 0 ||
               r.object >= t.bands[r.band].objects.size();
    };
    const qsizetype before = m_selection.size();
    m_selection.removeIf(gone);
    bool changed = m_selection.size() != before;
    if (m_band >= t.bands.size()) {
        m_band = -1;
        changed = true;
    }
    if (changed)
        emit selectionChanged();
}

// Goes backwards through bands and objects, the reverse of the painting order, so the object drawn
// on top is hit first. Callers read a negative band as nothing hit.
ObjRef DesignCanvas::objectAt(QPointF pos) const
{
    const ReportTemplate &t = m_doc->tpl();
    for (int b = int(t.bands.size()) - 1; b >= 0; --b)
        for (int o = int(t.bands[b].objects.size()) - 1; o >= 0; --o)
            if (pickRect(objectRect({b, o})).contains(pos))
                return {b, o};
    return {};
}

// Caption and body both count as the band. To the left or right of the content width there is no
// band, even inside the page.
int DesignCanvas::bandAt(QPointF pos) const
{
    for (int b = 0; b < m_doc->tpl().bands.size(); ++b)
        if (captionRect(b).united(bandRect(b)).contains(pos))
            return b;
    return -1;
}

// Painting items and extent of an object, kept by its appearance so that painting and dragging
// need not lay out text again. The reference is good only until the next call, which may clear the
// table.
const DesignCanvas::Look &DesignCanvas::look(const ReportObject &o) const
{
    const QChar sep(0x1f);
    const FontSpec &f = o.font;
    // Everything that changes the drawing has to be in the key; a property left out would keep
    // showing its old look. Position is left out on purpose, so moving an object finds the same
    // entry. Flags are packed into sums: bold and underlined is 1 + 4 = 5. Image data goes in by
    // address and size, which spares reading the bytes at each paint.
    const QString key =
        QString::number(int(o.kind)) + sep + o.text + sep + f.family + sep +
        QString::number(f.pointSize) + sep +
        QString::number(f.bold + 2 * f.italic + 4 * f.underline) + sep +
        QString::number(o.geometry.width()) + sep + QString::number(o.geometry.height()) + sep +
        QString::number(int(o.hAlign) * 16 + int(o.vAlign) * 4 + o.wordWrap * 2 + o.stretch) + sep +
        QString::number(o.frame) + sep + QString::number(o.lineWidth) + sep + o.color.name() + sep +
        (o.fill.isValid() ? o.fill.name() : QString()) + sep + QString::number(int(o.barcode)) +
        sep + QString::number(o.keepAspect) + sep +
        QString::number(quintptr(o.imageData.constData())) + sep +
        QString::number(o.imageData.size());
    auto it = m_looks.find(key);
    if (it != m_looks.end())
        return *it;
    if (m_looks.size() > 50000) // what was edited away since
        m_looks.clear();
    ReportObject at0 = o;
    // The items are built at the origin; paintEvent and paintedRect add the object's own position.
    at0.geometry.moveTopLeft(QPointF(0, 0));
    Look l;
    l.page.items = designItems(at0);
    QRectF bounds = at0.geometry.normalized();
    for (const Primitive &item : l.page.items) {
        std::visit(
            [&](const auto &i) {
                using T = std::decay_t<decltype(i)>;
                if constexpr (std::is_same_v<T, LineItem>) {
                    bounds |= QRectF(i.line.p1(), i.line.p2()).normalized();
                } else if constexpr (std::is_same_v<T, TextItem>) {
                    // Painted without clipping: a long text runs over either side.
                    const double over = qMax(0.0, textWidthMm(i.font, i.text) - i.rect.width());
                    // The excess is added on both sides, which covers any alignment. A text 50 mm
                    // wide in a box from 0 to 30 has an excess of 20 and gets the bounds -20 to
                    // 50.
                    bounds |= i.rect.adjusted(-over, 0, over, 0);
                } else {
                    bounds |= i.rect;
                }
            },
            item);
    }
    // A text with references is cut to its box on the canvas, so its bounds are the box with half
    // a millimetre around it, however long the text is.
    l.clip = o.kind == ObjectKind::Text && hasReferences(o);
    l.bounds = l.clip ? at0.geometry.normalized().adjusted(-0.5, -0.5, 0.5, 0.5) : bounds;
    return *m_looks.insert(key, std::move(l));
}

// Area in pixels to repaint for an object: its look, its box even where nothing is drawn in it,
// and the selection handles with 2 px to spare. It takes the template as a parameter because
// mouseMoveEvent needs the geometry of the working copy before and after a step.
QRectF DesignCanvas::paintedRect(const ReportTemplate &t, const ObjRef &ref) const
{
    const double k = scale();
    const ReportObject &o = t.bands[ref.band].objects[ref.object];
    const QRectF b = look(o).bounds.translated(o.geometry.topLeft());
    // The band's place as drawn now: during a drag bands above may have changed height.
    const QPointF origin = bandRect(ref.band).topLeft();
    return QRectF(origin + b.topLeft() * k, b.size() * k)
        .united(QRectF(origin + o.geometry.topLeft() * k, o.geometry.size() * k).normalized())
        .adjusted(-HandlePx - 2, -HandlePx - 2, HandlePx + 2, HandlePx + 2);
}

void DesignCanvas::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8c, 0x8c, 0x8c));
    const ReportTemplate &t = shown();
    const double k = scale();
    const QRectF page = pageRect();
    p.fillRect(page.translated(3, 3), QColor(0x5a, 0x5a, 0x5a));
    p.fillRect(page, Qt::white);
    paintRulers(p, page);

    const QRectF content(page.left() + t.page.marginLeft * k, page.top() + t.page.marginTop * k,
                         t.page.contentRect().width() * k,
                         page.height() - (t.page.marginTop + t.page.marginBottom) * k);
    p.setPen(QPen(QColor(0xa0, 0xb8, 0xd8), 1, Qt::DashLine));
    p.drawRect(content);

    const QFont captionFont(QStringLiteral("DejaVu Sans"), 8);
    for (int b = 0; b < t.bands.size(); ++b) {
        const Band &band = t.bands[b];
        const QRectF cap = captionRect(b);
        const QRectF body = bandRect(b);
        p.fillRect(cap, m_band == b ? QColor(0x6f, 0x9b, 0xd8) : captionColor(band.kind));
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.setFont(captionFont);
        QString caption = bandKindTitle(band.kind) + QStringLiteral(": ") + band.name;
        if (!band.dataSource.isEmpty())
            caption += QStringLiteral("  [") + band.dataSource + QLatin1Char(']');
        if (band.repeatOnEveryPage)
            caption += QStringLiteral("  (на каждой странице)");
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);

        // Grid dots every 5 mm, faint, for the eye; snapping uses the finer step.
        p.setPen(QColor(0xd8, 0xd8, 0xd8));
        for (double x = 0; x * k < body.width(); x += 5)
            for (double y = 5; y * k < body.height(); y += 5)
                p.drawPoint(QPointF(body.left() + x * k, body.top() + y * k));

        p.save();
        p.translate(body.topLeft());
        // An object below its band's height still shows (the band grows to it in print), and
        // a text runs over its box as it does in print. Only what the update exposes is drawn.
        const QRectF exposed = e->rect().toRectF().translated(-body.topLeft());
        for (const ReportObject &o : band.objects) {
            const Look &l = look(o);
            const QPointF at = o.geometry.topLeft() * k;
            const QRectF covers(at + l.bounds.topLeft() * k, l.bounds.size() * k);
            // The 2 px also give a horizontal or vertical line some thickness: a rectangle of no
            // height or width intersects nothing, and the line would be skipped.
            if (!covers.adjusted(-2, -2, 2, 2).intersects(exposed))
                continue;
            p.save();
            p.translate(at);
            if (l.clip)
                p.setClipRect(QRectF(QPointF(0, 0), o.geometry.size() * k).adjusted(-2, -2, 2, 2),
                              Qt::IntersectClip);
            paintPage(p, l.page, k);
            p.restore();
            // The box of what nothing outlines, so that an empty text can still be found.
            if (o.kind != ObjectKind::Line && o.kind != ObjectKind::Rectangle &&
                (o.frame & FrameAll) != FrameAll) {
                p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(at, o.geometry.size() * k));
            }
        }
        p.restore();

        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
        p.drawLine(QPointF(body.left(), body.bottom()), QPointF(body.right(), body.bottom()));
    }

    // Drawn after all the bands, so that no later band or object covers a frame or handle.
    for (const ObjRef &r : m_selection) {
        const QRectF box = objectRect(r);
        p.setPen(QPen(QColor(0x20, 0x50, 0xc0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.normalized());
        const QColor handle =
            r == m_selection.first() ? QColor(0x20, 0x50, 0xc0) : QColor(0x20, 0x20, 0x20);
        for (int h = 0; h < 8; ++h) {
            if (isLocked(r)) { // hollow: it cannot be taken hold of
                p.setPen(handle);
                p.drawRect(handleRect(box, h));
            } else {
                p.fillRect(handleRect(box, h), handle);
            }
        }
    }
    if (m_drag == Drag::Rubber) {
        p.setPen(QPen(QColor(0x20, 0x50, 0xc0), 1, Qt::DashLine));
        p.setBrush(QColor(0x20, 0x50, 0xc0, 40));
        p.drawRect(QRectF(m_pressPos, m_dragPos).normalized());
    }
}

// A reference that does not exist counts as not locked. The answer comes from the document, which
// holds the same locks as the working copy during a drag.
bool DesignCanvas::isLocked(const ObjRef &r) const
{
    const ReportTemplate &t = m_doc->tpl();
    return r.band >= 0 && r.band < t.bands.size() && r.object >= 0 &&
           r.object < t.bands[r.band].objects.size() && t.bands[r.band].objects[r.object].locked;
}

void DesignCanvas::paintRulers(QPainter &p, const QRectF &page) const
{
    // Millimetres from the page's corner along its top and left edges, in the grey margin.
    const double k = scale();
    const QRectF top(page.left(), 0, page.width(), Margin - 4);
    const QRectF left(0, page.top(), Margin - 4, page.height());
    p.fillRect(top, QColor(0xf4, 0xf4, 0xf4));
    p.fillRect(left, QColor(0xf4, 0xf4, 0xf4));
    p.setPen(QColor(0x50, 0x50, 0x50));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    p.setFont(f);
    // Labels need about 30 px between them. A centimetre is wide enough from about 80 % zoom;
    // below that they come every 20 mm, and under about 40 % every 50 mm. They show centimetres,
    // so 20 mm reads 2.
    const int every = k * 10 >= 30 ? 10 : k * 10 >= 15 ? 20 : 50; // mm between labels
    for (int mm = 0; mm * k <= page.width(); ++mm) {
        const double x = page.left() + mm * k;
        const double len = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 2;
        // Single millimetre ticks appear from 3 px apart; below that only those at 5 and 10 mm are
        // drawn, as the rest would merge into a bar.
        if (mm % 5 == 0 || k >= 3)
            p.drawLine(QPointF(x, top.bottom()), QPointF(x, top.bottom() - len));
        if (mm % every == 0 && mm > 0)
            p.drawText(QPointF(x + 2, top.bottom() - 9), QString::number(mm / 10));
    }
    for (int mm = 0; mm * k <= page.height(); ++mm) {
        const double y = page.top() + mm * k;
        const double len = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 2;
        if (mm % 5 == 0 || k >= 3)
            p.drawLine(QPointF(left.right(), y), QPointF(left.right() - len, y));
        if (mm % every == 0 && mm > 0)
            p.drawText(QRectF(0, y + 1, left.right() - 9, 10), Qt::AlignRight | Qt::AlignTop,
                       QString::number(mm / 10));
    }
}

void DesignCanvas::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(e); // the scroll area scrolls
        return;
    }
    // One notch of a usual wheel is 120. The integer division turns a smaller turn into 0 steps,
    // and the zoom stays.
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0)
        return;
    setZoom(m_zoom + steps * (m_zoom >= 200 ? 25 : 10));
    // Reports m_zoom and not the sum computed above, since setZoom may have clamped it.
    emit zoomChanged(m_zoom);
    e->accept();
}

void DesignCanvas::contextMenuEvent(QContextMenuEvent *e)
{
    // What is under the mouse is what the menu is about; a selection containing it stays.
    if (e->reason() == QContextMenuEvent::Mouse) {
        const ObjRef hit = objectAt(e->pos());
        if (hit.band >= 0 && !m_selection.contains(hit))
            selectObjects({hit});
        else if (hit.band < 0) {
            const int band = bandAt(e->pos());
            if (band >= 0)
                selectBand(band);
            else
                clearSelection();
        }
        emit menuRequested(e->globalPos());
        return;
    }
    // From the keyboard (the menu key, Shift+F10): at the selection.
    QPoint at = rect().center();
    if (!m_selection.isEmpty())
        at = objectRect(m_selection.first()).center().toPoint();
    else if (m_band >= 0)
        at = captionRect(m_band).center().toPoint();
    emit menuRequested(mapToGlobal(at));
}

void DesignCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setFocus();
    const QPointF pos = e->position();
    m_pressPos = m_dragPos = pos;
    // The copy is made before m_drag is set, because from then on shown() reads it. dragTo relies
    // on it being equal to the document at the start of the drag.
    m_dragTpl = m_doc->tpl();
    m_dragChanged = false;
    const bool toggle = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);

    if (!toggle) {
        // The order of the tests decides what a press means: handles, band edges, objects,
        // captions, empty space. Handles come first because they reach outside their object and
        // may lie over another one. Where the handles of a tiny object overlap, the lowest number
        // wins.
        for (const ObjRef &r : m_selection) {
            if (isLocked(r))
                continue;
            for (int h = 0; h < 8; ++h) {
                if (handleRect(objectRect(r), h).adjusted(-1, -1, 1, 1).contains(pos)) {
                    m_drag = Drag::Resize;
                    m_anchor = r;
                    m_handle = h;
                    return;
                }
            }
        }
    }
    // An edge wins over an object lying across it within 3 px, with or without Shift and Ctrl.
    for (int b = 0; b < m_doc->tpl().bands.size(); ++b) {
        if (qAbs(pos.y() - bandRect(b).bottom()) <= EdgePx && bandRect(b).left() <= pos.x() &&
            pos.x() <= bandRect(b).right()) {
            m_drag = Drag::BandHeight;
            m_dragBand = b;
            selectBand(b);
            return;
        }
    }
    const ObjRef hit = objectAt(pos);
    if (hit.band >= 0) {
        m_lastBand = hit.band;
        // With Shift or Ctrl a press only adds or removes the object; no drag starts from it.
        if (toggle) {
            QList<ObjRef> sel = m_selection;
            if (sel.contains(hit))
                sel.removeAll(hit);
            else
                sel << hit;
            selectObjects(sel);
            return;
        }
        // Pressing an object that is already selected keeps the whole selection, so that a group
        // can be dragged by any unlocked member.
        if (!m_selection.contains(hit))
            selectObjects({hit});
        if (isLocked(hit)) // selected, for its properties, but it stays where it is
            return;
        m_drag = Drag::Move;
        m_anchor = hit;
        return;
    }
    const int band = bandAt(pos);
    if (band >= 0 && captionRect(band).contains(pos)) {
        selectBand(band);
        return;
    }
    // An empty place in a body does not select the band but makes it the current one for
    // currentBand when nothing else is selected.
    if (band >= 0)
        m_lastBand = band;
    if (!toggle)
        clearSelection();
    m_drag = Drag::Rubber;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    if (m_drag == Drag::None) {
        bool onEdge = false;
        for (int b = 0; b < m_doc->tpl().bands.size() && !onEdge; ++b)
            onEdge = qAbs(pos.y() - bandRect(b).bottom()) <= EdgePx &&
                     bandRect(b).left() <= pos.x() && pos.x() <= bandRect(b).right();
        setCursor(onEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF before = m_dragPos;
    m_dragPos = pos;
    if (m_drag == Drag::Rubber) {
        // Covers the old and the new frame together; with the new one alone, a shrinking frame
        // would leave its previous outline behind.
        update(QRectF(m_pressPos, before)
                   .normalized()
                   .united(QRectF(m_pressPos, pos).normalized())
                   .toAlignedRect()
                   .adjusted(-2, -2, 2, 2));
        return;
    }
    // A band edge shifts all the bands below it, so the whole widget is drawn again.
    if (m_drag != Drag::Move && m_drag != Drag::Resize) {
        dragTo(pos, m_snap && !(e->modifiers() & Qt::AltModifier));
        update();
        return;
    }
    // Only where the moved objects were and are now is drawn again.
    QRectF dirty;
    // Must be collected before dragTo overwrites the geometry; the second loop adds the new
    // places.
    for (const ObjRef &r : m_selection)
        dirty |= paintedRect(m_dragTpl, r);
    dragTo(pos, m_snap && !(e->modifiers() & Qt::AltModifier));
    for (const ObjRef &r : m_selection)
        dirty |= paintedRect(m_dragTpl, r);
    update(dirty.toAlignedRect());
}

// Works out the drag afresh from the press position and the document's geometry at every step, so
// rounding to the grid does not add up, and coming back to the start restores the original
// exactly.
void DesignCanvas::dragTo(QPointF pos, bool snap)
{
    const double k = scale();
    const double dx = (pos.x() - m_pressPos.x()) / k;
    const double dy = (pos.y() - m_pressPos.y()) / k;
    const ReportTemplate &orig = m_doc->tpl();
    // Moves and resizes change only the selected objects of the copy made at the press; a
    // fresh copy of thousands of objects at every mouse step is what dragging cannot afford.
    if (m_drag != Drag::Move && m_drag != Drag::Resize)
        m_dragTpl = orig;
    switch (m_drag) {
    case Drag::Move: {
        // The object under the mouse lands on the grid; the others keep their distance to it.
        const QRectF a = orig.bands[m_anchor.band].objects[m_anchor.object].geometry;
        // Only the shift of the pressed object is snapped. If it goes from 3 to 8 mm, mx is 5 and
        // a neighbour at 10.5 goes to 15.5, off the grid but at the same distance.
        const double mx = snapped(a.x() + dx, snap) - a.x();
        const double my = snapped(a.y() + dy, snap) - a.y();
        for (const ObjRef &r : m_selection)
            if (!isLocked(r))
                m_dragTpl.bands[r.band].objects[r.object].geometry =
                    orig.bands[r.band].objects[r.object].geometry.translated(mx, my);
        // False again when the mouse returns to the start, and the release then applies nothing.
        m_dragChanged = mx != 0 || my != 0;
        break;
    }
    // Resizes the object whose handle was pressed, not the rest of the selection. Corner handles
    // set two of the four flags, side handles one.
    case Drag::Resize: {
        QRectF g = orig.bands[m_anchor.band].objects[m_anchor.object].geometry;
        const bool left = m_handle == 0 || m_handle == 6 || m_handle == 7;
        const bool right = m_handle >= 2 && m_handle <= 4;
        const bool top = m_handle <= 2;
        const bool bottom = m_handle >= 4 && m_handle <= 6;
        // An edge stops at the opposite one instead of crossing it: with edges at 10 and 30,
        // dragging the left one to 35 gives 30 and a width of 0.
        if (left)
            g.setLeft(qMin(snapped(g.left() + dx, snap), g.right()));
        if (right)
            g.setRight(qMax(snapped(g.right() + dx, snap), g.left()));
        if (top)
            g.setTop(qMin(snapped(g.top() + dy, snap), g.bottom()));
        if (bottom)
            g.setBottom(qMax(snapped(g.bottom() + dy, snap), g.top()));
        m_dragTpl.bands[m_anchor.band].objects[m_anchor.object].geometry = g;
        m_dragChanged = g != orig.bands[m_anchor.band].objects[m_anchor.object].geometry;
        break;
    }
    case Drag::BandHeight: {
        const double h = orig.bands[m_dragBand].height;
        m_dragTpl.bands[m_dragBand].height = qMax(0.0, snapped(h + dy, snap));
        m_dragChanged = m_dragTpl.bands[m_dragBand].height != h;
        break;
    }
    case Drag::Rubber:
    case Drag::None:
        break;
    }
    // sizeHint follows the working copy here, so the widget grows or shrinks with the page while a
    // band edge is dragged.
    resize(sizeHint());
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    // Reset before anything else, so that shown() and the rect methods go back to the document.
    // rehome then measures against its bands, whose heights a move has not changed.
    m_drag = Drag::None;
    if (drag == Drag::Rubber) {
        const QRectF area = QRectF(m_pressPos, e->position()).normalized();
        QList<ObjRef> sel = (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
                                ? m_selection
                                : QList<ObjRef>();
        const ReportTemplate &t = m_doc->tpl();
        // A frame of 2 px or less both ways is a plain click and picks nothing. Otherwise touching
        // an object is enough; it need not lie inside.
        if (area.width() > 2 || area.height() > 2)
            for (int b = 0; b < t.bands.size(); ++b)
                for (int o = 0; o < t.bands[b].objects.size(); ++o)
                    if (area.intersects(pickRect(objectRect({b, o}))) && !sel.contains({b, o}))
                        sel << ObjRef{b, o};
        selectObjects(sel);
        return;
    }
    if (m_dragChanged) {
        // Indexed by the value of Drag, so the order must follow its enumerators. The empty ends
        // belong to no drag and the selection frame, which do not get here with a change.
        static const char *const Names[] = {"", "Перемещение", "Изменение размера",
                                            "Изменение высоты полосы", ""};
        // Dropped over another band, an object belongs to it from now on.
        const QList<ObjRef> before = m_selection;
        // The selection gets its new references before apply, so that prune, run on the changed
        // signal, checks them against the template they belong to.
        if (drag == Drag::Move)
            m_selection =
                rehome(m_dragTpl, m_selection, m_snap && !(e->modifiers() & Qt::AltModifier));
        // The document gets the drag as a single change, however many mouse steps it took.
        m_doc->apply(m_dragTpl, QString::fromUtf8(Names[int(drag)]));
        if (m_selection != before)
            emit selectionChanged();
    }
    update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *e)
{
    const ObjRef hit = objectAt(e->position());
    if (e->button() != Qt::LeftButton || hit.band < 0)
        return;
    // The release that follows a double click then finds no drag and does nothing.
    m_drag = Drag::None;
    selectObjects({hit});
    emit editRequested();
}

void DesignCanvas::keyPressEvent(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const double step = (e->modifiers() & Qt::ControlModifier) ? 0.1 : m_grid;
    double dx = 0, dy = 0;
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        deleteSelection();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // Hides the step in millimetres declared above: here it is a direction, 1 or -1.
        const int step = e->key() == Qt::Key_PageDown ? 1 : -1;
        if (e->modifiers() & Qt::ControlModifier) { // bands, as PageDown steps objects
            const int n = int(m_doc->tpl().bands.size());
            // Wraps around at both ends: with 4 bands, 3 goes on to (3 + 1 + 4) % 4 = 0 and 0 goes
            // back to 3. Without a selected band it starts at the first or the last. The check
            // also keeps the remainder from dividing by zero.
            if (n > 0)
                selectBand(m_band < 0 ? (step > 0 ? 0 : n - 1) : (m_band + step + n) % n);
        } else {
            stepSelection(step);
        }
        return;
    }
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selection.isEmpty()) {
            // The base handler ignores the key, so it passes to the parent widget. Escape does the
            // same once nothing is selected: the first press clears, the next one goes on.
            QWidget::keyPressEvent(e);
            return;
        }
        emit editRequested();
        return;
    case Qt::Key_Escape:
        if (!m_selection.isEmpty() || m_band >= 0) {
            clearSelection();
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Down makes the band higher and Up lower. Other arrow presses with just a band selected fall
    // through to the base handler.
    if (m_selection.isEmpty() && m_band >= 0 && shift && dy != 0) {
        // A band's height from the keyboard, as its edge is dragged with the mouse.
        ReportTemplate t = m_doc->tpl();
        Band &b = t.bands[m_band];
        b.height = qBound(0.0, b.height + dy, MaxTemplatePageMm);
        m_doc->apply(t, QStringLiteral("Изменение высоты полосы"));
        return;
    }
    if (m_selection.isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (shift)
        resizeSelection(dx, dy);
    else
        moveSelection(dx, dy);
}

// Steps through all objects in band order, starting from the one selected last, and leaves a
// single object selected.
void DesignCanvas::stepSelection(int step)
{
    QList<ObjRef> all;
    const ReportTemplate &t = m_doc->tpl();
    for (int b = 0; b < t.bands.size(); ++b)
        for (int o = 0; o < t.bands[b].objects.size(); ++o)
            all << ObjRef{b, o};
    if (all.isEmpty())
        return;
    const qsizetype at = m_selection.isEmpty() ? -1 : all.indexOf(m_selection.last());
    qsizetype next = at < 0 ? (step > 0 ? 0 : all.size() - 1) : at + step;
    // The size is added because the remainder of a negative number is negative in C++: from index
    // 0 back, (-1 + 5) % 5 gives 4 among five objects.
    next = (next + all.size()) % all.size();
    selectObjects({all[next]});
}

void DesignCanvas::moveSelection(double dx, double dy)
{
    if (m_selection.isEmpty())
        return;
    ReportTemplate t = m_doc->tpl();
    bool any = false;
    for (const ObjRef &r : m_selection) {
        if (isLocked(r))
            continue;
        t.bands[r.band].objects[r.object].geometry.translate(dx, dy);
        any = true;
    }
    // With everything locked there is nothing to apply, and the document gets no empty change.
    if (!any)
        return;
    const QList<ObjRef> before = m_selection;
    // A step of the grid lands on the grid in the new band too; a fine step stays fine.
    m_selection = rehome(t, m_selection, m_snap && qMax(qAbs(dx), qAbs(dy)) >= m_grid - 1e-9);
    m_doc->apply(t, QStringLiteral("Перемещение"));
    if (m_selection != before)
        emit selectionChanged();
}

// Changes every unlocked object of the selection by the same amount, unlike a handle drag, which
// changes one. The top left corner stays, and sizes stop at 0.
void DesignCanvas::resizeSelection(double dw, double dh)
{
    if (m_selection.isEmpty())
        return;
    ReportTemplate t = m_doc->tpl();
    for (const ObjRef &r : m_selection) {
        if (isLocked(r))
            continue;
        QRectF &g = t.bands[r.band].objects[r.object].geometry;
        g.setWidth(qMax(0.0, g.width() + dw));
        g.setHeight(qMax(0.0, g.height() + dh));
    }
    m_doc->apply(t, QStringLiteral("Изменение размера"));
}

// Objects go before bands: a band is removed only when no object is selected, and its objects go
// with it.
void DesignCanvas::deleteSelection()
{
    ReportTemplate t = m_doc->tpl();
    if (!m_selection.isEmpty()) {
        QList<ObjRef> sel = m_selection;
        // Highest index first, so that the indexes still to remove stay valid.
        std::sort(sel.begin(), sel.end(), [](const ObjRef &a, const ObjRef &b) {
            return a.band != b.band ? a.band > b.band : a.object > b.object;
        });
        for (const ObjRef &r : sel)
            t.bands[r.band].objects.removeAt(r.object);
        // Cleared before apply, since the references now name removed objects or ones that have
        // moved up into their places.
        m_selection.clear();
        m_doc->apply(t, QStringLiteral("Удаление"));
        emit selectionChanged();
    } else if (m_band >= 0 && m_band < t.bands.size()) {
        t.bands.removeAt(m_band);
        m_band = -1;
        m_doc->apply(t, QStringLiteral("Удаление полосы"));
        emit selectionChanged();
    }
}

} // namespace corv::report
