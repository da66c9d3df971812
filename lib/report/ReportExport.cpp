#include "ReportExport.h"

#include "core/CodePage.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>

namespace corv::report {

namespace {

constexpr double SameLineMm = 0.5;

using TextLine = std::vector<const TextItem *>;

/** Texts of a page grouped into printed lines, top to bottom, each left to right. */
std::vector<TextLine> textLines(const Page &page)
{
    std::vector<const TextItem *> texts;
    for (const Primitive &item : page.items)
        if (const auto *t = std::get_if<TextItem>(&item))
            texts.push_back(t);
    std::stable_sort(texts.begin(), texts.end(), [](const TextItem *a, const TextItem *b) {
        return a->rect.top() < b->rect.top();
    });
    std::vector<TextLine> lines;
    for (size_t i = 0; i < texts.size();) {
        size_t end = i + 1;
        while (end < texts.size() && texts[end]->rect.top() - texts[i]->rect.top() < SameLineMm)
            ++end;
        TextLine line(texts.begin() + i, texts.begin() + end);
        std::stable_sort(line.begin(), line.end(), [](const TextItem *a, const TextItem *b) {
            return a->rect.left() < b->rect.left();
        });
        lines.push_back(std::move(line));
        i = end;
    }
    return lines;
}

} // namespace

bool writeExportFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
        file.cancelWriting();
    }
    if (error)
        *error = QStringLiteral("Не удалось записать файл «%1»: %2")
                     .arg(QDir::toNativeSeparators(fileName), file.errorString());
    return false;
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

int twips(double mm)
{
    return qRound(mm * 1440 / 25.4);
}

} // namespace

QString csvRecord(const QStringList &cells)
{
    QStringList out;
    for (const QString &cell : cells) {
        if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) ||
            cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))) {
            QString quoted = cell;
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

bool exportRtf(const PreparedReport &report, const QString &fileName, QString *error)
{
    QStringList fonts;
    QString body;
    for (int p = 0; p < report.pages.size(); ++p) {
        const Page &page = report.pages[p];
        if (p > 0)
            body += QStringLiteral("\\page\n");
        for (const TextLine &line : textLines(page)) {
            body += QStringLiteral("\\pard\\plain");
            for (size_t i = 1; i < line.size(); ++i)
                body += QStringLiteral("\\tx%1").arg(twips(line[i]->rect.left()));
            body += QStringLiteral("\\li%1 ").arg(twips(line.front()->rect.left()));
            for (size_t i = 0; i < line.size(); ++i) {
                const FontSpec &f = line[i]->font;
                int index = int(fonts.indexOf(f.family));
                if (index < 0) {
                    index = int(fonts.size());
                    fonts << f.family;
                }
                if (i > 0)
                    body += QStringLiteral("\\tab ");
                body += QStringLiteral("{\\f%1\\fs%2%3%4%5 %6}")
                            .arg(index)
                            .arg(qRound(f.pointSize * 2))
                            .arg(f.bold ? QStringLiteral("\\b") : QString(),
                                 f.italic ? QStringLiteral("\\i") : QString(),
                                 f.underline ? QStringLiteral("\\ul") : QString(),
                                 rtfEscape(line[i]->text));
            }
            body += QStringLiteral("\\par\n");
        }
    }
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl");
    if (fonts.isEmpty())
        fonts << QStringLiteral("DejaVu Sans");
    for (int i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1\\fnil\\fcharset204 %2;}").arg(i).arg(rtfEscape(fonts[i]));
    rtf += QStringLiteral("}\n");
    if (!report.pages.isEmpty()) {
        const QSizeF size = report.pages.first().size;
        rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0%3\n")
                   .arg(twips(size.width()))
                   .arg(twips(size.height()))
                   .arg(size.width() > size.height() ? QStringLiteral("\\landscape") : QString());
    }
    rtf += body + QStringLiteral("}\n");
    return writeExportFile(fileName, rtf.toLatin1(), error);
}

} // namespace corv::report
