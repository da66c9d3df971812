#pragma once

#include "ReportPages.h"

#include <QString>

namespace corv::report {

/**
 * Writes the texts of a prepared report as CSV: one record per printed line of text (texts whose
 * tops agree within half a millimetre, page by page), cells left to right, separated by ";",
 * UTF-8 with a byte order mark so that spreadsheet programs take it as Unicode.
 * Returns false with a Russian message in *error when the file cannot be written.
 */
bool exportCsv(const PreparedReport &report, const QString &fileName, QString *error = nullptr);

/**
 * Writes the report as RTF for word processors: the page size of the report, one paragraph per
 * printed line of text with tab stops where its texts begin, fonts kept, a page break between
 * pages. Lines, frames and pictures are not carried over.
 */
bool exportRtf(const PreparedReport &report, const QString &fileName, QString *error = nullptr);

/**
 * Text escaped for RTF: control characters of RTF, and every non-ASCII character as \uN followed
 * by its Windows-1251 byte (or "?") for readers without Unicode.
 */
QString rtfEscape(const QString &text);

/** One CSV record: cells quoted when they hold the separator, a quote or a line break. */
QString csvRecord(const QStringList &cells);

} // namespace corv::report
