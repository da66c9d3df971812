#pragma once

#include "ReportModel.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace corv::report {

/** One line of text laid out already; painted in its rect without further wrapping. */
struct TextItem
{
    QRectF rect;
    QString text;
    FontSpec font;
    HAlign align = HAlign::Left;
    QColor color = Qt::black;
};

struct LineItem
{
    QLineF line;
    double width = 0.2;
    QColor color = Qt::black;
};

/** A filled and/or outlined rectangle; barcode bars are filled ones without an outline. */
struct RectItem
{
    QRectF rect;
    QColor fill;   // invalid: none
    QColor stroke; // invalid: none
    double width = 0.2;
};

struct ImageItem
{
    QRectF rect;
    QImage image;
};

using Primitive = std::variant<TextItem, LineItem, RectItem, ImageItem>;

/**
 * A text object as printed, whole: the exports that rebuild a table (CSV, spreadsheet, word
 * processor) use these, since a wrapped text is several TextItems and an empty one none.
 */
struct CellItem
{
    QRectF rect;  // the object's box on the page, grown by stretching
    QString text; // the full value, line breaks as typed
    /** Placement of a band the cell came with: the cells of one band row share it. */
    int row = 0;
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    int frame = 0; // FrameSide flags
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill; // invalid: none
};

/** A prepared page: primitives in painting order, every length in millimetres from its corner. */
struct Page
{
    QSizeF size;
    std::vector<Primitive> items;
    /** Every text object placed on the page, in placing order. */
    std::vector<CellItem> cells;
};

struct PreparedReport
{
    QList<Page> pages;
    /** Problems met while preparing (unknown data source, bad barcode data), in Russian. */
    QStringList warnings;
    /** The template's margins, mm: exports that lay out a page of their own keep them. */
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};

} // namespace corv::report
