/*
 * Small independent helpers for text, flags, lists and version numbers. They keep no state; only
 * VersionToInt reports bad input, by throwing.
 */
#include "RoutsString.h"

#include "core/AppError.h"

#include <QVariant>
#include <limits>

namespace {

bool isBlankChar(QChar c)
{
    // The category test adds the control characters above the space, such as U+007F. A
    // non-breaking space is neither, so it counts as text.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool FlagIsTrue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    // Only the first character decides and nothing is trimmed, so " T" is false.
    const QChar c = text.at(0);
    return c == QLatin1Char('T') || c == QLatin1Char('t') || c == QLatin1Char('Y') ||
           c == QLatin1Char('y');
}

bool IsBlank(const QString &text)
{
    for (QChar c : text) {
        if (!isBlankChar(c))
            return false;
    }
    return true;
}

QString IntToStrZ(qint64 value, int width)
{
    // Magnitude as unsigned so that the smallest qint64 prints correctly.
    const quint64 mag = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // The sign uses up part of the width: -5 at width 4 pads "5" to three digits and gives "-005".
    return sign + QString::number(mag).rightJustified(width - sign.size(), QLatin1Char('0'));
}

QString StripNbsp(const QString &text)
{
    QString out = text;
    out.remove(QChar(0x00A0));
    return out;
}

TStringArray SplitString(const QString &text, const QString &separator)
{
    // QString::split would cut at every character here.
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

int IndexOfInt(const TIntegerArray &array, int value)
{
    return int(array.indexOf(value));
}

TIntegerArray CopyIntArray(const TIntegerArray &array)
{
    return array;
}

TStringArray CopyStringArray(const TStringArray &array)
{
    return array;
}

int VersionToInt(const QString &text)
{
    QString rest = text.trimmed();
    qsizetype first = 0;
    while (first < rest.size() && !isAsciiDigit(rest.at(first)))
        ++first;
    rest = rest.mid(first);
    if (rest.isEmpty())
        return -1;
    if (rest.endsWith(QLatin1Char('A')))
        rest.chop(1);

    const QStringList pieces = rest.split(QLatin1Char('.'));
    qint64 parts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // At most nine digits per piece keeps the sum below well inside qint64. An empty piece, as
        // in "1..2", is rejected too.
        bool ok = !piece.isEmpty() && piece.size() <= 9;
        for (QChar c : piece)
            ok = ok && isAsciiDigit(c);
        if (!ok) {
            throw corv::AppError(
                QStringLiteral("Неверный номер версии \"%1\": \"%2\" не является целым числом")
                    .arg(text, piece));
        }
        parts[i] = piece.toLongLong();
    }
    // Two decimal places each for the second and third piece: 1.2.3 gives 10000 + 200 + 3 = 10203.
    // Versions compare in order as long as those pieces stay below 100.
    const qint64 result = parts[0] * 10000 + parts[1] * 100 + parts[2];
    if (result > std::numeric_limits<int>::max()) {
        throw corv::AppError(
            QStringLiteral("Неверный номер версии \"%1\": слишком большое число").arg(text));
    }
    return int(result);
}
