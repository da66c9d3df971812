#pragma once

#include "report/ReportPages.h"

class QPrinter;

namespace corv::report {

/**
 * Prints every page on the printer chosen by the caller, each page on paper of its own size
 * (a receipt roll keeps its width and length). Returns false when the printer cannot start.
 */
bool printReport(const PreparedReport &report, QPrinter &printer);

} // namespace corv::report
