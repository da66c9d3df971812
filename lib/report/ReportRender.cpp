/*
 * Draws prepared pages with QPainter, either into a raster image or into a PDF. Lengths stay in
 * millimetres until paintPage multiplies them by the device's pixels per millimetre, so renderPage
 * and writePdf differ in the device they set up and the factor they pass. writePdf needs a strict
 * order: the painter ends, the PDF writer goes away, and only then is the file committed.
 */
#include "ReportRender.h"

#include "TextLayout.h"
#include "core/AppError.h"
#include "core/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace corv::report {

QPageLayout pageLayout(const Page &page)
{
    // Portrait holds for a wide page too: Landscape would make Qt swap a width and height that are
    // already as printed.
    return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

namespace {

QRectF scaled(const QRectF &r, double k)
{
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

QPen pen(const QColor &color, double widthMm, double k)
{
    // At least one pixel wide: 0.1 mm at 150 dpi is 0.59 pixel and becomes 1.
    QPen p(color, qMax(1.0, widthMm * k));
    // Qt's default square cap would lengthen a line by half its width at both ends.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

int alignFlags(HAlign a)
{
    switch (a) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double k)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Primitive &item : page.items) {
        if (const auto *t = std::get_if<TextItem>(&item)) {
            painter.setFont(makeFont(t->font));
            painter.setPen(t->color);
            painter.drawText(scaled(t->rect, k),
                             alignFlags(t->align) | Qt::AlignVCenter | Qt::TextSingleLine |
                                 Qt::TextDontClip,
                             t->text);
        } else if (const auto *l = std::get_if<LineItem>(&item)) {
            painter.setPen(pen(l->color, l->width, k));
            painter.drawLine(QLineF(l->line.p1() * k, l->line.p2() * k));
        } else if (const auto *r = std::get_if<RectItem>(&item)) {
            const QRectF rect = scaled(r->rect, k);
            if (r->fill.isValid())
                painter.fillRect(rect, r->fill);
            if (r->stroke.isValid() && r->width > 0) {
                painter.setPen(pen(r->stroke, r->width, k));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
        } else if (const auto *im = std::get_if<ImageItem>(&item)) {
            painter.drawImage(scaled(im->rect, k), im->image);
        }
    }
    painter.restore();
}

QImage renderPage(const Page &page, double dpi)
{
    const double k = dpi / 25.4;
    // A page without size still gives an image of one pixel, not a null one. A4 at 150 dpi gives
    // 1240 by 1754.
    QImage image(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)),
                 QImage::Format_RGB32);
    // Qt sizes point fonts by the device's resolution, so it has to agree with k before the
    // painter opens.
    image.setDotsPerMeterX(qRound(k * 1000));
    image.setDotsPerMeterY(qRound(k * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, k);
    return image;
}

bool writePdf(const PreparedReport &report, const QString &fileName, QString *error)
{
    // Written beside and renamed: an earlier PDF of the name stays whole when this one fails.
    corv::SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Corvimend"));
        if (!report.pages.isEmpty()) {
            // Set before the painter starts, because starting it opens the first page; later pages
            // get their layout before newPage for the same reason.
            writer.setPageLayout(pageLayout(report.pages.first()));
            QPainter painter(&writer);
            const double k = writer.resolution() / 25.4;
            for (int i = 0; i < report.pages.size(); ++i) {
                if (i > 0) {
                    writer.setPageLayout(pageLayout(report.pages[i]));
                    writer.newPage();
                }
                paintPage(painter, report.pages[i], k);
            }
            painter.end();
        }
    }
    try {
        file.commit();
        return true;
    } catch (const corv::AppError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace corv::report
