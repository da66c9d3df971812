/*
 * Converts between QString and Windows-1251 bytes. Pure ASCII is copied directly; other text goes
 * through an iconv descriptor kept per thread, in a loop that resumes after byte 0x98 is carried
 * over by hand. Encoding stops at the first character the code page lacks and reports it, either
 * as a false result or as an AppError with a readable text. Decoding instead keeps a byte iconv
 * rejects as the character of the same number.
 */
#include "CodePage.h"

#include "AppError.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace corv {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// The byte order is named because plain "UTF-16" may add or expect a byte order mark, while
// QString holds bare units in the machine's order.
constexpr const char *Utf16 = "UTF-16LE";
#else
constexpr const char *Utf16 = "UTF-16BE";
#endif

/** One iconv descriptor per thread and direction; opening one costs more than a conversion. */
class Converter
{
public:
    // A failed iconv_open() is not reported here but by get(), on each use.
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    iconv_t get()
    {
        if (m_cd == iconv_t(-1))
            throw AppError(QStringLiteral("Преобразование в кодировку Windows-1251 недоступно"));
        // Returns the descriptor to its initial state, so a conversion abandoned halfway leaves
        // nothing behind for the next.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t encoder()
{
    // A descriptor holds conversion state and must not be used by two threads at once.
    thread_local Converter c("CP1251", Utf16);
    return c.get();
}

iconv_t decoder()
{
    thread_local Converter c(Utf16, "CP1251");
    return c.get();
}

// The byte 0x98 has no character in glibc's table; Windows maps it to U+0098.
constexpr char16_t Undefined1251 = 0x98;

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Joins a surrogate pair, so D83D DE00 gives U+1F600; an unpaired surrogate is returned as it is.
// At least one unit must be readable.
char32_t codePointAt(const char16_t *p, size_t units)
{
    if (QChar::isHighSurrogate(p[0]) && units >= 2 && QChar::isLowSurrogate(p[1]))
        return QChar::surrogateToUcs4(p[0], p[1]);
    return p[0];
}

} // namespace

// Writes *out only on success and *badChar only on refusal; badChar may be null.
bool toCp1251(const QString &text, QByteArray *out, char32_t *badChar)
{
    if (isAscii(text)) {
        *out = text.toLatin1();
        return true;
    }
    iconv_t cd = encoder();
    // One byte per UTF-16 unit is enough, since a Windows-1251 character takes one byte.
    QByteArray result(text.size(), Qt::Uninitialized);
    auto *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    char *o = result.data();
    size_t outLeft = size_t(result.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        // EILSEQ is a character that cannot be converted, EINVAL a pair cut off at the end of the
        // text. In both cases iconv leaves the input pointer on the culprit, which the code below
        // reads.
        if (errno != EILSEQ && errno != EINVAL)
            throw AppError(QStringLiteral("Ошибка преобразования текста в кодировку Windows-1251"));
        const auto *p = reinterpret_cast<const char16_t *>(in);
        if (*p == Undefined1251) {
            *o++ = char(0x98);
            --outLeft;
            in += 2;
            inLeft -= 2;
            // iconv goes on behind the character: for U+0416 U+0098 U+042F it writes C6, the loop
            // adds 98, and the next call writes DF.
            continue;
        }
        if (badChar)
            *badChar = codePointAt(p, inLeft / 2);
        return false;
    }
    result.truncate(int(o - result.data()));
    *out = result;
    return true;
}

QByteArray toCp1251(const QString &text)
{
    QByteArray out;
    char32_t bad = 0;
    if (!toCp1251(text, &out, &bad))
        throw AppError(cp1251RefusalText(bad));
    return out;
}

QString fromCp1251(const QByteArray &bytes)
{
    bool ascii = true;
    for (char b : bytes)
        if (uchar(b) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);

    iconv_t cd = decoder();
    QString result(bytes.size(), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    auto *o = reinterpret_cast<char *>(result.data());
    size_t outLeft = size_t(result.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            throw AppError(
                QStringLiteral("Ошибка преобразования текста из кодировки Windows-1251"));
        // Only 0x98 is undefined; keep it as its C1 character rather than lose it.
        const char16_t c = char16_t(uchar(*in));
        // The output pointer counts bytes, so the unit is copied as two bytes, and the length is
        // halved at the end.
        std::memcpy(o, &c, 2);
        o += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    result.truncate(int((o - reinterpret_cast<char *>(result.data())) / 2));
    return result;
}

QString cp1251RefusalText(char32_t badChar)
{
    const QString code =
        QStringLiteral("U+%1").arg(uint(badChar), 4, 16, QLatin1Char('0')).toUpper();
    // A combining mark would attach itself to the opening quote, so marks, like control characters
    // and lone surrogates, are shown by code only: U+0301 appears as just that.
    const bool printable = QChar::isPrint(badChar) && !QChar::isMark(badChar);
    const QString shown =
        printable ? QStringLiteral("«%1» (%2)").arg(QString::fromUcs4(&badChar, 1), code) : code;
    return QStringLiteral("Символ %1 нельзя записать в кодировке Windows-1251: "
                          "замените или удалите его.")
        .arg(shown);
}

} // namespace corv
