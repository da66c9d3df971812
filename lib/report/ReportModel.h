#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace corv::report {

/** Paper of a report; every length in millimetres. Width and height are the portrait sizes. */
struct PageSetup
{
    double width = 210;
    double height = 297;
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    /**
     * Roll paper of endless height: the report is one page as tall as its content; height is
     * only what the designer shows.
     */
    bool endless = false;

    /** Size as printed, orientation applied. */
    QSizeF size() const { return landscape ? QSizeF(height, width) : QSizeF(width, height); }
    /** Printable area inside the margins, in page coordinates. */
    QRectF contentRect() const;

    static PageSetup a4() { return {}; }
    static PageSetup a5() { return PageSetup{148, 210}; }
    /** Receipt roll of the given width and page height. */
    static PageSetup roll(double width, double height);
    /** Receipt roll cut where the content ends. */
    static PageSetup endlessRoll(double width);
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    MasterHeader,
    MasterData,
    MasterFooter,
    ReportSummary,
    PageFooter,
    GroupHeader,
    GroupFooter
};

struct FontSpec
{
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

enum class ObjectKind { Text, Line, Rectangle, Picture, Barcode };
enum class BarcodeType { Ean13, Code128 };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

/**
 * One object of a band. Geometry is relative to the band's top-left corner, in millimetres.
 * A line runs from the geometry's top-left to its bottom-right corner.
 */
struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry;
    /** Text: expression; barcode: expression of the data to encode. */
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    int frame = 0; // FrameSide flags; for a rectangle its outline is always drawn
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill; // invalid: no fill
    bool wordWrap = false;
    /** Grows the object, and its band, to hold all the wrapped text. */
    bool stretch = false;
    BarcodeType barcode = BarcodeType::Code128;
    /** Picture: image file data (PNG, JPEG) kept inside the template. */
    QByteArray imageData;
    /**
     * Picture: drawn as large as fits the box without distortion, centred. Off in templates
     * that do not say so, which were drawn with the picture stretched to its box.
     */
    bool keepAspect = false;
    /**
     * Text: how the values of its references print: "" as they come, "money" (grouped, two
     * decimals), "0", "0.0", "0.00"... (grouped, that many decimals), or a date pattern such as
     * "dd.MM.yyyy" or "d MMMM yyyy".
     */
    QString format = {};
    /** Text, picture, line, rectangle, barcode: printed only when this condition holds. */
    QString visibleIf = {};
    /** Text: drawn in highlightColor (and highlightFill when given) when this holds. */
    QString highlightIf = {};
    QColor highlightColor = QColor(0xc0, 0, 0);
    QColor highlightFill = {};
    /** The designer's: a locked object is not moved or resized by the mouse or the arrows. */
    bool locked = false;
};

/** Where a picture of that size goes in a box when it keeps its proportions: centred, fitted. */
inline QRectF aspectFitted(const QRectF &box, const QSizeF &image)
{
    if (image.isEmpty() || box.isEmpty())
        return box;
    const QSizeF size = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

struct Band
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;
    /** Master data: name of the report data source that gives its rows. */
    QString dataSource;
    /**
     * Master header, group header: printed again at the top of each page the rows (of its
     * group) continue on.
     */
    bool repeatOnEveryPage = false;
    QList<ReportObject> objects;
    /**
     * Group header: an expression such as "[frdsReport.GR_ID]"; a new group starts where its
     * value changes from one row to the next.
     */
    QString condition = {};
};

/**
 * A report template. Bands print in their order; a master header belongs to the next master
 * data band, a master footer to the previous one. Group headers stand between a master data
 * band and its header (outermost group first), group footers between it and its footer
 * (innermost first).
 */
class ReportTemplate
{
public:
    PageSetup page;
    QList<Band> bands;
    /**
     * Objects below a stretching text in the same columns move down by its growth. Templates of
     * format version 1 were laid out with objects staying put, and keep that.
     */
    bool moveBelowStretch = true;

    /** Band of that name, letter case ignored; nullptr when there is none. */
    Band *findBand(const QString &name);
    const Band *findBand(const QString &name) const;
    /** Ties the named band to a data source; false when the template has no such band. */
    bool bindBand(const QString &bandName, const QString &dataSource);
    /** Object of that name in any band, letter case ignored. */
    ReportObject *findObject(const QString &name);
};

QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind *kind);

} // namespace corv::report
