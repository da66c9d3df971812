/*
 * Writes the text cells of a prepared report to a single Excel sheet; the drawn primitives of the
 * pages are not used. The left edges of the cells, taken over the whole report, form one column
 * grid, and the rows that tableRows finds are placed on it page after page without a break. Text
 * that reads as a number is stored as one, with a format that shows the same count of decimals.
 * libxlsxwriter builds the workbook in a temporary folder, and once the book is closed its bytes
 * go to writeExportFile.
 */
#include "ReportExport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <xlsxwriter.h>

namespace corv::report {

namespace {

// Used both to build the grid and to look a cell up in it; the two need the same tolerance.
constexpr double SameColumnMm = 0.5;
/** Millimetres of one unit of a spreadsheet's column width (a character of its font). */
constexpr double MmPerCharacter = 1.9;

/** Left edges of every cell of the report, merged within half a millimetre: the columns. */
QList<double> columnEdges(const PreparedReport &report)
{
    QList<double> lefts;
    for (const Page &page : report.pages)
        for (const CellItem &c : page.cells)
            lefts << c.rect.left();
    // Sorting lets each value be compared with the last kept edge alone: 10, 10.3 and 10.6 leave
    // 10 and 10.6.
    std::sort(lefts.begin(), lefts.end());
    QList<double> edges;
    for (double x : lefts)
        if (edges.isEmpty() || x - edges.last() >= SameColumnMm)
            edges << x;
    return edges;
}

// Takes the last edge that is not beyond the cell's left side, give or take the tolerance: with
// edges 10, 40 and 80, a cell at 40.3 is in column 1. The result is 0 when no edge fits.
int columnOf(const QList<double> &edges, double left)
{
    int best = 0;
    for (int i = 0; i < edges.size(); ++i)
        if (edges[i] <= left + SameColumnMm)
            best = i;
    return best;
}

} // namespace

// Both pointers must be valid; they are left untouched when the text does not have the form of a
// number.
bool spreadsheetNumber(const QString &text, double *value, int *decimals)
{
    // "1 234,50", "-30", "0,5" as the report prints them in the locale; not "007" or a phone
    // number: those stay texts.
    const QLocale locale;
    // The locale's separators as code points: safe inside a character class.
    const auto code = [](const QString &sep) {
        QString out;
        for (const QChar c : sep)
            out += QStringLiteral("\\x{%1}").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return out;
    };
    const QString group = code(locale.groupSeparator());
    const QString point = code(locale.decimalPoint());
    // The whole part is a lone 0, groups of three digits, or up to 12 digits without a leading
    // zero. Groups are tried first, so where the locale groups with commas "1,234" is 1234, not
    // 1.234.
    const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9]\\d{0,2}(?:[ \\x{00A0}\\x{202F}%1]\\d{3})+|[1-9]\\d{0,11})"
                       "(?:[.,%2](\\d{1,6}))?$")
            .arg(group, point));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = number.match(trimmed);
    if (!m.hasMatch())
        return false;
    static const QRegularExpression NonDigits(QStringLiteral("\\D"));
    const QString digits = m.captured(1).remove(NonDigits);
    const QString plain = (trimmed.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString()) +
                          digits + QLatin1Char('.') + m.captured(2) + QLatin1Char('0');
    bool ok = false;
    *value = plain.toDouble(&ok);
    *decimals = int(m.captured(2).size());
    return ok;
}

bool exportXlsx(const PreparedReport &report, const QString &fileName, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1»: %2")
                         .arg(QDir::toNativeSeparators(fileName), why);
        return false;
    };
    // The library writes a file of its own: made aside, then put in place as every export is.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("не удалось создать временную папку"));
    const QByteArray tmp = QFile::encodeName(dir.filePath(QStringLiteral("report.xlsx")));
    lxw_workbook *book = workbook_new(tmp.constData());
    if (!book)
        return fail(QStringLiteral("не удалось начать книгу"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Отчёт");
    const QList<double> edges = columnEdges(report);
    double pageRight = 0;
    for (const Page &page : report.pages)
        pageRight = qMax(pageRight, page.size.width());
    for (int i = 0; i < edges.size(); ++i) {
        // The last column has no neighbour and runs to the right side of the widest page.
        const double right = i + 1 < edges.size() ? edges[i + 1] : pageRight;
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i),
                             qMax(2.0, (right - edges[i]) / MmPerCharacter), nullptr);
    }

    QHash<QString, lxw_format *> formats;
    const auto formatOf = [&](const CellItem &c, int decimals) {
        // Cells with the same key share one format. Whatever property of the cell is applied below
        // has to be part of the key, or a cell would get the look of another.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(c.font.bold)
                                .arg(c.font.italic)
                                .arg(int(c.align))
                                .arg(c.frame)
                                .arg(decimals)
                                .arg(c.fill.isValid() ? c.fill.name() : QString());
        auto it = formats.find(key);
        if (it != formats.end())
            return *it;
        // The workbook owns its formats, so the pointers in the hash are valid only until
        // workbook_close.
        lxw_format *f = workbook_add_format(book);
        if (c.font.bold)
            format_set_bold(f);
        if (c.font.italic)
            format_set_italic(f);
        format_set_align(f, c.align == HAlign::Center  ? LXW_ALIGN_CENTER
                            : c.align == HAlign::Right ? LXW_ALIGN_RIGHT
                                                       : LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        format_set_text_wrap(f);
        if (c.frame & FrameLeft)
            format_set_left(f, LXW_BORDER_THIN);
        if (c.frame & FrameTop)
            format_set_top(f, LXW_BORDER_THIN);
        if (c.frame & FrameRight)
            format_set_right(f, LXW_BORDER_THIN);
        if (c.frame & FrameBottom)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (c.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(c.fill.rgb() & 0xFFFFFF));
        }
        // Texts come with -1 and get no number format; 0 gives "#,##0" and 2 gives "#,##0.00".
        if (decimals >= 0) {
            const QByteArray code =
                decimals == 0 ? QByteArray("#,##0") : "#,##0." + QByteArray(decimals, '0');
            format_set_num_format(f, code.constData());
        }
        formats.insert(key, f);
        return f;
    };

    // Not reset between pages, so the next page goes on below the previous one.
    lxw_row_t row = 0;
    bool ok = true;
    for (const Page &page : report.pages) {
        for (const auto &cells : tableRows(page)) {
            double height = 0;
            int lastColumn = -1;
            for (const CellItem *c : cells) {
                // Two texts that start in one column of the grid: the second takes the next.
                const int col = qMax(columnOf(edges, c->rect.left()), lastColumn + 1);
                lastColumn = col;
                height = qMax(height, c->rect.height());
                double number = 0;
                int decimals = 0;
                lxw_error e;
                if (spreadsheetNumber(c->text, &number, &decimals))
                    e = worksheet_write_number(sheet, row, lxw_col_t(col), number,
                                               formatOf(*c, decimals));
                else
                    e = worksheet_write_string(sheet, row, lxw_col_t(col),
                                               c->text.toUtf8().constData(), formatOf(*c, -1));
                // A failed cell is remembered instead of returning at once, so that workbook_close
                // below is still reached.
                ok = ok && e == LXW_NO_ERROR;
            }
            // The tallest cell sets the row's height: 5 mm is about 14.2 points.
            worksheet_set_row(sheet, row, height * 72 / 25.4, nullptr); // points
            ++row;
        }
    }
    // Closing writes the file and frees the book, so it comes before both the check for errors and
    // the reading.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR)
        return fail(QStringLiteral("не удалось собрать книгу Excel"));
    QFile made(QFile::decodeName(tmp));
    if (!made.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("не удалось прочитать собранную книгу"));
    // Read while dir still exists: the temporary folder is removed with its file when the function
    // returns.
    return writeExportFile(fileName, made.readAll(), error);
}

} // namespace corv::report
