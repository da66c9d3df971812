/*
 * Turns a MailMessage into the bytes of a finished e-mail. buildMail writes the headers in order,
 * then a blank line and the base64 body; the helpers format the date, flatten line breaks and
 * encode text that plain ASCII cannot carry. Names and subjects must pass through oneLine before
 * encoding, so that a break in them cannot end the header. isMailAddress is a separate test that
 * buildMail does not call, so addresses have to be checked beforehand.
 */
#include "Mime.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

namespace corv::notify {

namespace {

QByteArray rfc5322Date(const QDateTime &moment)
{
    static const char *const Days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = moment.isValid() ? moment : QDateTime::currentDateTime();
    // Whole minutes east of UTC. The sign is printed separately and the rest uses the absolute
    // value: -210 gives -0330, where dividing the negative number directly would spoil the
    // padding.
    const int offset = t.offsetFromUtc() / 60;
    const QDate d = t.date();
    const QTime tm = t.time();
    // The names come from the tables above and not from QLocale, so they stay English. dayOfWeek()
    // and month() count from 1, hence the - 1.
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(Days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(Months[d.month() - 1]))
        .arg(d.year())
        .arg(tm.hour(), 2, 10, QLatin1Char('0'))
        .arg(tm.minute(), 2, 10, QLatin1Char('0'))
        .arg(tm.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QString oneLine(const QString &text)
{
    QString s = text;
    // The pair goes first, so that CR LF becomes one space and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// Accepts printable ASCII, spaces included, but refuses the equals sign and question mark that
// build an encoded word, and the double quote. An empty text passes.
bool plainAtom(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e || c == u'=' || c == u'?' || c == u'"')
            return false;
    }
    return true;
}

/** The sender's display name: an ASCII name with specials (a comma, angle brackets, an @)
 *  goes quoted, or it would read as further addresses. */
QByteArray displayName(const QString &name)
{
    static const QRegularExpression specials(QStringLiteral("[()<>\\[\\]:;@\\\\,.]"));
    const QByteArray words = encodedWords(name);
    // Plain text never starts with "=?", because plainAtom refuses both characters, so this prefix
    // reliably tells an encoded name. Encoded words must not be put in quotes, or they would be
    // shown undecoded.
    if (words.startsWith("=?") || !name.contains(specials))
        return words;
    QByteArray quoted = words;
    // Only the backslash needs escaping: a name with a double quote has already been encoded.
    quoted.replace("\\", "\\\\");
    return '"' + quoted + '"';
}

} // namespace

bool isMailAddress(const QString &address)
{
    // Ends with \z because $ would also match before a final line feed and let that through into a
    // header.
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?\\z"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

QByteArray encodedWords(const QString &text)
{
    if (plainAtom(text))
        return text.toLatin1();
    // "=?UTF-8?B?" + base64 + "?=" within 75: at most 45 bytes of UTF-8 per word, cut between
    // characters so that no word holds half of one.
    QByteArray out;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, since its halves cannot be converted to
        // UTF-8 separately.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        i += n - 1;
        // 45 bytes make 60 base64 characters, 72 with the 12 of the frame. Thirty Cyrillic letters
        // of two bytes each split into 22 (44 bytes) and 8. The CR LF and space between words fold
        // the header, and readers drop that gap when decoding.
        if (chunk.size() + ch.size() > 45) {
            out +=
                (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += ch;
    }
    if (!chunk.isEmpty())
        out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
    return out;
}

QByteArray buildMail(const MailMessage &m)
{
    QString messageId = m.messageId;
    if (messageId.isEmpty()) {
        // Everything after the first @; an address without one gives an empty domain and falls
        // back to localhost.
        const QString domain = m.fromAddress.section(QLatin1Char('@'), 1);
        messageId = QStringLiteral("%1.%2@%3")
                        .arg(QDateTime::currentMSecsSinceEpoch())
                        .arg(QRandomGenerator::global()->generate64(), 0, 16)
                        .arg(domain.isEmpty() ? QStringLiteral("localhost") : domain);
    }
    QByteArray out;
    out += "Date: " + rfc5322Date(m.date) + "\r\n";
    const QString name = oneLine(m.fromName);
    if (name.isEmpty())
        out += "From: <" + m.fromAddress.toLatin1() + ">\r\n";
    else
        // The address on a line of its own: a long encoded name leaves no room beside it.
        out += "From: " + displayName(name) + "\r\n <" + m.fromAddress.toLatin1() + ">\r\n";
    out += "To: <" + m.to.toLatin1() + ">\r\n";
    out += "Subject: " + encodedWords(oneLine(m.subject)) + "\r\n";
    out += "Message-ID: <" + messageId.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    QString body = m.body;
    // First brings all line ends to LF, then all to CR LF. Without the first step an existing CR
    // LF would turn into CR CR LF.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray encoded = body.toUtf8().toBase64();
    // Cuts the base64 into lines of 76 characters, the MIME limit; an empty body adds no line.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

} // namespace corv::notify
