#pragma once

#include "ReportPages.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;

namespace corv::report {

/** Paper of exactly the page's size in millimetres, without margins. */
QPageLayout pageLayout(const Page &page);

/** Paints a page on a device whose pixel is 1/dotsPerMm millimetre, from its top-left corner. */
void paintPage(QPainter &painter, const Page &page, double dotsPerMm);

/** The page as a white image at the given resolution. */
QImage renderPage(const Page &page, double dpi = 150);

/**
 * Writes every page to a PDF whose pages have exactly the report's size in millimetres.
 * Returns false with a Russian message in *error when the file cannot be written.
 */
bool writePdf(const PreparedReport &report, const QString &fileName, QString *error = nullptr);

} // namespace corv::report
