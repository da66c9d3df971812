#include "ShortText.h"

#include <QStringList>

namespace corv {

namespace {

const QChar Ellipsis(0x2026);

/** Moves a cut position off the middle of a surrogate pair. */
qsizetype safeCut(const QString &text, qsizetype pos)
{
    if (pos > 0 && pos < text.size() && text.at(pos).isLowSurrogate())
        return pos - 1;
    return pos;
}

} // namespace

QString shortenMiddle(const QString &text, int maxChars)
{
    maxChars = qMax(maxChars, 3);
    if (text.size() <= maxChars)
        return text;
    const qsizetype keep = maxChars - 1;
    const qsizetype head = safeCut(text, (keep + 1) / 2);
    qsizetype tailStart = text.size() - (keep - head);
    if (tailStart < text.size() && text.at(tailStart).isLowSurrogate())
        ++tailStart;
    return text.left(head) + Ellipsis + text.mid(tailStart);
}

QString shortenLongLines(const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Splitting at "\n" alone keeps "\r\n" and lone "\r" line ends where they were; a line cut
    // here may lose an inner "\r", which only the details need.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.size() <= maxChars)
            continue;
        QStringList parts = line.split(u'\r');
        for (QString &part : parts)
            part = shortenMiddle(part, maxChars);
        line = parts.join(u'\r');
    }
    return lines.join(u'\n');
}

} // namespace corv
