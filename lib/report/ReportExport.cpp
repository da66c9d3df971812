/*
 * Turns the cells of laid-out pages into export text and writes it to disk. tableRows regroups the
 * loose cells of a page into rows, csvRecord joins the texts of a row, and exportCsv strings the
 * records together page by page before encoding them. The whole text is built and converted in
 * memory first, so a character the code page lacks is reported before the disk is touched.
 * rtfEscape serves RTF output separately and relies on ansiFallback for non-ASCII characters.
 */
#include "ReportExport.h"

#include "core/AppError.h"
#include "core/CodePage.h"
#include "core/SaveFile.h"

#include <QDir>
#include <algorithm>

namespace corv::report {

namespace {

// Compared strictly: tops of 10.0 and 10.4 mm can share a row, 10.0 and 10.5 cannot.
constexpr double SameLineMm = 0.5;

} // namespace

bool writeExportFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // An AppError becomes a plain false, with its message copied when the caller passed a pointer;
    // exceptions of other types pass through.
    try {
        corv::writeFileSafely(fileName, bytes);
        return true;
    } catch (const corv::AppError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

namespace {

/**
 * The Windows-1251 byte of a character as "\'xx", for readers that ignore \u (the document
 * declares that code page); "?" for what the code page lacks.
 */
QString ansiFallback(QChar c)
{
    const ushort u = c.unicode();
    int byte = -1;
    // The two alphabets run in the same order, so an offset is enough: U+0416 gives 0xC0 + 6 =
    // 0xC6.
    if (u >= 0x0410 && u <= 0x044F)
        byte = 0xC0 + (u - 0x0410);
    else if (u == 0x0401)
        byte = 0xA8; // Ё
    else if (u == 0x0451)
        byte = 0xB8; // ё
    else if (u == 0x2116)
        byte = 0xB9; // №
    else if (u == 0x00AB || u == 0x00BB || u == 0x00A0)
        byte = u; // « » and the no-break space sit where Latin-1 has them
    else if (u == 0x2013)
        byte = 0x96;
    else if (u == 0x2014)
        byte = 0x97;
    if (byte < 0)
        return QStringLiteral("?");
    return QStringLiteral("\\'%1").arg(byte, 2, 16, QLatin1Char('0'));
}

} // namespace

QString csvRecord(const QStringList &cells)
{
    QStringList out;
    for (const QString &cell : cells) {
        if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) ||
            cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))) {
            QString quoted = cell;
            // A quote inside a quoted cell is doubled, so a"b becomes "a""b".
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            out << cell;
        }
    }
    return out.join(QLatin1Char(';'));
}

std::vector<std::vector<const CellItem *>> tableRows(const Page &page)
{
    std::vector<const CellItem *> cells;
    cells.reserve(page.cells.size());
    for (const CellItem &c : page.cells)
        cells.push_back(&c);
    // Stable, so cells with equal tops keep their order on the page. The sorted pointers refer
    // into page.cells, and the returned rows are valid only while that page is.
    std::stable_sort(cells.begin(), cells.end(), [](const CellItem *a, const CellItem *b) {
        return a->rect.top() < b->rect.top();
    });
    std::vector<std::vector<const CellItem *>> rows;
    std::vector<bool> taken(cells.size(), false);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (taken[i])
            continue;
        std::vector<const CellItem *> row{cells[i]};
        for (size_t j = i + 1; j < cells.size(); ++j) {
            // Measured from the first cell of the row, not the previous one, so small steps cannot
            // add up; the sort by top makes the early exit correct.
            if (cells[j]->rect.top() - cells[i]->rect.top() >= SameLineMm)
                break;
            if (!taken[j] && cells[j]->row == cells[i]->row) {
                row.push_back(cells[j]);
                taken[j] = true;
            }
        }
        std::stable_sort(row.begin(), row.end(), [](const CellItem *a, const CellItem *b) {
            return a->rect.left() < b->rect.left();
        });
        rows.push_back(std::move(row));
    }
    return rows;
}

bool exportCsv(const PreparedReport &report, const QString &fileName, QString *error,
               CsvEncoding encoding)
{
    QString text;
    for (const Page &page : report.pages) {
        for (const auto &row : tableRows(page)) {
            QStringList cells;
            for (const CellItem *c : row)
                cells << c->text;
            text += csvRecord(cells) + QStringLiteral("\r\n");
        }
    }
    if (encoding == CsvEncoding::Utf8)
        return writeExportFile(fileName, "\xEF\xBB\xBF" + text.toUtf8(), error);
    // Filled before writing, so a refused text leaves an existing file as it was.
    QByteArray bytes;
    char32_t bad = 0;
    if (!corv::toCp1251(text, &bytes, &bad)) {
        if (error)
            *error = QStringLiteral("Файл «%1» не записан. %2 Или выберите кодировку UTF-8.")
                         .arg(QDir::toNativeSeparators(fileName), corv::cp1251RefusalText(bad));
        return false;
    }
    return writeExportFile(fileName, bytes, error);
}

QString rtfEscape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\tab ");
        else if (u >= 0x20 && u < 0x80)
            out += c;
        else if (u >= 0x80) // RTF wants a signed 16-bit number, then a fallback character
            out += QStringLiteral("\\u%1%2").arg(qint16(u)).arg(ansiFallback(c));
    }
    return out;
}

} // namespace corv::report
