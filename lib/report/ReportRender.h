#pragma once

#include <QImage>
#include <QString>

#include "ReportPages.h"

class QPainter;
class QPrinter;

namespace corv::report {

/** Paints a page on a device whose pixel is 1/dotsPerMm millimetre, from its top-left corner. */
void paintPage(QPainter &painter, const Page &page, double dotsPerMm);

/** The page as a white image at the given resolution. */
QImage renderPage(const Page &page, double dpi = 150);

/**
 * Writes every page to a PDF whose pages have exactly the report's size in millimetres.
 * Returns false with a Russian message in *error when the file cannot be written.
 */
bool writePdf(const PreparedReport &report, const QString &fileName, QString *error = nullptr);

/**
 * Prints every page on the printer chosen by the caller, each page on paper of its own size
 * (a receipt roll keeps its width and length). Returns false when the printer cannot start.
 */
bool printReport(const PreparedReport &report, QPrinter &printer);

} // namespace corv::report
