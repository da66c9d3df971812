#include "TextLayout.h"

#include "Expression.h"
#include "Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <memory>

namespace corv::report {

namespace {

constexpr double MeasureDpmm = 10; // 254 dpi: measuring device, 0.1 mm a pixel

const QPaintDevice *measureDevice()
{
    static QImage image = [] {
        QImage im(1, 1, QImage::Format_RGB32);
        im.setDotsPerMeterX(int(MeasureDpmm * 1000));
        im.setDotsPerMeterY(int(MeasureDpmm * 1000));
        return im;
    }();
    return &image;
}

const QFontMetricsF &metrics(const FontSpec &spec)
{
    // Few fonts per report; keep their metrics for the whole run. Layout asks for the same
    // font many times in a row, so the last one is checked before the table.
    struct Entry
    {
        FontSpec spec;
        std::shared_ptr<QFontMetricsF> metrics;
    };
    static QList<Entry> cache;
    static int last = -1;
    if (last >= 0 && cache[last].spec == spec)
        return *cache[last].metrics;
    for (int i = 0; i < cache.size(); ++i) {
        if (cache[i].spec == spec) {
            last = i;
            return *cache[i].metrics;
        }
    }
    cache.append(Entry{spec, std::make_shared<QFontMetricsF>(makeFont(spec), measureDevice())});
    last = int(cache.size()) - 1;
    return *cache[last].metrics;
}

// Page marks stand for numbers of up to three digits while lines are measured.
QString measurable(const QString &text)
{
    if (!text.contains(PageNumberMark) && !text.contains(PageCountMark))
        return text;
    QString t = text;
    t.replace(PageNumberMark, QStringLiteral("000")).replace(PageCountMark, QStringLiteral("000"));
    return t;
}

} // namespace

QFont makeFont(const FontSpec &spec)
{
    // Before the first font is resolved: a system without DejaVu would substitute another.
    registerReportFonts();
    QFont f(spec.family);
    f.setPointSizeF(spec.pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double lineHeightMm(const FontSpec &spec)
{
    return metrics(spec).height() / MeasureDpmm;
}

double textWidthMm(const FontSpec &spec, const QString &text)
{
    return metrics(spec).horizontalAdvance(measurable(text)) / MeasureDpmm;
}

QStringList layoutLines(const QString &text, const FontSpec &spec, double widthMm, bool wordWrap)
{
    QStringList lines;
    const QStringList paragraphs = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (!wordWrap || textWidthMm(spec, para) <= widthMm) {
            lines << para;
            continue;
        }
        // A single word wider than the box is cut by characters.
        const auto push = [&](QString line) {
            while (line.size() > 1 && textWidthMm(spec, line) > widthMm) {
                int n = line.size() - 1;
                while (n > 1 && textWidthMm(spec, line.left(n)) > widthMm)
                    --n;
                lines << line.left(n);
                line = line.mid(n);
            }
            lines << line;
        };
        QString line;
        for (const QString &word : para.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || textWidthMm(spec, candidate) <= widthMm) {
                line = candidate;
                continue;
            }
            push(line);
            line = word;
        }
        push(line);
    }
    return lines;
}

} // namespace corv::report
