#pragma once

#include "DesignDocument.h"

#include <QHash>
#include <QWidget>

namespace corv::report {

/**
 * The page as the designer draws it: bands stacked under caption strips, objects as they
 * print (expressions in place of values), selection handles. Editing by mouse and keyboard
 * goes to the document as undoable steps; a drag is one step when the button is released.
 */
class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit DesignCanvas(DesignDocument *doc, QWidget *parent = nullptr);

    /** Zoom in percent of the paper's real size on a 96 dpi screen. */
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    bool snapping() const { return m_snap; }
    void setSnapping(bool on) { m_snap = on; }
    /** Grid step of snapping, mm. */
    double gridStep() const { return m_grid; }
    /** Pixels per millimetre at the current zoom. */
    double scale() const;

    const QList<ObjRef> &selection() const { return m_selection; }
    /** Band a new object goes to: the selected band, that of the selection, or the last clicked. */
    int currentBand() const;
    /** Selected band when a band, not objects, is selected; -1 otherwise. */
    int selectedBand() const { return m_band; }
    void selectObjects(const QList<ObjRef> &objects);
    void selectBand(int band);
    void clearSelection();
    /** Every object of every band (Ctrl+A). */
    void selectAll();

    /** Body of a band (below its caption), in widget pixels. */
    QRectF bandRect(int band) const;
    /** Caption strip of a band, in widget pixels. */
    QRectF captionRect(int band) const;
    /** An object's box in widget pixels. */
    QRectF objectRect(const ObjRef &ref) const;

    /** Moves or resizes the selected objects by millimetres, as one undoable step. */
    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    void deleteSelection();
    /** Selects the next (1) or previous (-1) object in print order: the keyboard's way to pick. */
    void stepSelection(int step);

    QSize sizeHint() const override;

signals:
    void selectionChanged();
    /** Ctrl+wheel asked for another zoom (already set). */
    void zoomChanged(int percent);
    /** A right click: the menu of what is under the mouse (already selected), at pos. */
    void menuRequested(const QPoint &globalPos);
    /** A double click on an object: its text is to be edited. */
    void editRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };

    /** How an object draws, relative to its top-left corner (mm), and what it covers. */
    struct Look
    {
        Page page;
        QRectF bounds;
        bool clip = false; // an expression: drawn within its box
    };
    /**
     * The look of an object, kept while what it draws stays the same: laying out thousands of
     * texts at every mouse step of a drag is what made dragging slow.
     */
    const Look &look(const ReportObject &o) const;
    /** Widget pixels an object paints, its handles and overflowing text included. */
    QRectF paintedRect(const ReportTemplate &t, const ObjRef &ref) const;

    const ReportTemplate &shown() const;
    double bandTop(int band) const; // top of the band's caption strip, px
    QRectF pageRect() const;
    QRectF handleRect(const QRectF &box, int handle) const;
    ObjRef objectAt(QPointF pos) const;
    bool isLocked(const ObjRef &r) const;
    void paintRulers(QPainter &p, const QRectF &page) const;
    int bandAt(QPointF pos) const;
    void prune();
    /**
     * Moves objects whose middle now lies over another band's body into that band, keeping
     * where they are on the page; returns where they are then.
     */
    QList<ObjRef> rehome(ReportTemplate &t, const QList<ObjRef> &objects, bool snap) const;
    void dragTo(QPointF pos, bool snap);
    double snapped(double v, bool snap) const { return snap ? snapToGrid(v, m_grid) : v; }

    DesignDocument *m_doc;
    int m_zoom = 100;
    bool m_snap = true;
    double m_grid = 1;
    QList<ObjRef> m_selection;
    int m_band = -1;
    int m_lastBand = -1;

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QPointF m_dragPos;
    ObjRef m_anchor;
    int m_handle = -1;
    int m_dragBand = -1;
    ReportTemplate m_dragTpl;
    bool m_dragChanged = false;
    mutable QHash<QString, Look> m_looks;
};

} // namespace corv::report
