#pragma once

#include "ReportPages.h"

#include <QString>

namespace corv::report {

enum class CsvEncoding {
    /** What Russian spreadsheets open by default, and the code page of the program's files. */
    Windows1251,
    /** With a byte order mark, so that spreadsheet programs take it as Unicode. */
    Utf8
};

/**
 * Rows of a page as a table: the text objects of one band placement whose tops agree within
 * half a millimetre, left to right; empty texts stay as empty cells. Top to bottom.
 */
std::vector<std::vector<const CellItem *>> tableRows(const Page &page);

/**
 * Writes the texts of a prepared report as CSV: one record per band row (tableRows(), page by
 * page), each text object one cell with its whole value, separated by ";".
 * Returns false with a Russian message in *error when the file cannot be written, or when a
 * text holds a character Windows-1251 lacks (the message names it and suggests UTF-8).
 */
bool exportCsv(const PreparedReport &report, const QString &fileName, QString *error = nullptr,
               CsvEncoding encoding = CsvEncoding::Windows1251);

/**
 * Writes the report as RTF for word processors, page for page as it prints: the paper and the
 * margins of the template; each band row a table row of its texts at their places and heights
 * (alignment, fonts, frames as cell borders, fill); the space between rows kept, so that the
 * page footer stands at the page's foot; lines, outlines and pictures that are no cell's frame
 * as shapes on the page, a barcode as a picture of it; a page break between pages.
 */
bool exportRtf(const PreparedReport &report, const QString &fileName, QString *error = nullptr);

/**
 * Writes the report as an XLSX workbook of one sheet: one row per band row (tableRows()), the
 * columns where the texts of all pages begin, frames as cell borders, bold and italic kept; a
 * text that is a number as the report prints it ("1 234,50", "30") is written as that number,
 * with its decimals, so that a spreadsheet can total it. Returns false with a Russian message.
 */
bool exportXlsx(const PreparedReport &report, const QString &fileName, QString *error = nullptr);

/**
 * Whether a printed text is a number a spreadsheet should hold as one: grouped or plain digits
 * with a comma or point and up to six decimals; not one with a leading zero (a code, "007")
 * nor one longer than twelve digits (a phone number, an account).
 */
bool spreadsheetNumber(const QString &text, double *value, int *decimals);

/**
 * The one place an export reaches the disk: written beside and renamed over the old file, so a
 * failed write leaves it whole. Returns false with a Russian message in *error.
 */
bool writeExportFile(const QString &fileName, const QByteArray &bytes, QString *error);

/**
 * Text escaped for RTF: control characters of RTF, and every non-ASCII character as \uN followed
 * by its Windows-1251 byte (or "?") for readers without Unicode.
 */
QString rtfEscape(const QString &text);

/** One CSV record: cells quoted when they hold the separator, a quote or a line break. */
QString csvRecord(const QStringList &cells);

} // namespace corv::report
