/*
 * Paints a prepared report through one QPainter and switches the paper layout between pages; an
 * empty report counts as success and leaves the printer untouched.
 */
#include "reportui/ReportPrint.h"

#include "report/ReportRender.h"

#include <QPainter>
#include <QPrinter>

namespace corv::report {

bool printReport(const PreparedReport &report, QPrinter &printer)
{
    if (report.pages.isEmpty())
        return true;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // Set before newPage(), because QPrinter applies a new layout only from the next page
            // on.
            printer.setPageLayout(pageLayout(report.pages[i]));
            printer.newPage();
        }
        // The painter starts at the paper's corner (full page), as page coordinates do.
        const double k = printer.resolution() / 25.4;
        // At 254 dpi k is 10 dots per millimetre.
        paintPage(painter, report.pages[i], k);
    }
    return painter.end();
}

} // namespace corv::report
