#include "PasswordScrambler.h"

#include "core/CodePage.h"

namespace basemover {

namespace {

int digit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return 0;
}

quint16 advance(quint16 key, quint8 stored)
{
    // The 32-bit arithmetic cannot overflow (at most 65790 * 15643 + 28207); the cast keeps the
    // low 16 bits.
    return quint16((quint32(key) + stored) * scrambler::Multiplier + scrambler::Addend);
}

} // namespace

QByteArray HexToBytes(const QString &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < text.size(); i += 2)
        bytes += char(16 * digit(text[i]) + digit(text[i + 1]));
    return bytes;
}

QString DecodePassword(const QString &text)
{
    quint16 key = scrambler::StartValue;
    QByteArray plain;
    for (const char c : HexToBytes(text)) {
        const quint8 b = quint8(c);
        plain += char(b ^ (key >> 8));
        key = advance(key, b);
    }
    return corv::fromCp1251(plain);
}

QString EncodePassword(const QString &password)
{
    quint16 key = scrambler::StartValue;
    QString text;
    for (const char c : corv::toCp1251(password)) {
        // "A" is 0x41; XORed with 0xA5, the first key's high byte, it gives "E4".
        const quint8 b = quint8(quint8(c) ^ (key >> 8));
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        key = advance(key, b);
    }
    return text;
}

} // namespace basemover
