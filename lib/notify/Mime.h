#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace corv::notify {

/** One plain-text e-mail as it goes over SMTP. */
struct MailMessage
{
    QString fromAddress;
    QString fromName; // optional display name
    QString to;
    QString subject;
    QString body;
    QDateTime date;    // the current time when invalid
    QString messageId; // made from the time, a random part and the sender's domain when empty
};

/** Whether `address` is a bare address "user@host" that is safe to put in a header. */
bool isMailAddress(const QString &address);

/**
 * The message in Internet format: UTF-8 text in base64 lines, the subject and the display name
 * as encoded words, Date in RFC 5322 form (English names whatever the locale), a Message-ID,
 * CR LF line ends. Line breaks in the subject become spaces, so no header can be injected.
 */
QByteArray buildMail(const MailMessage &message);

/** `text` as one or more RFC 2047 encoded words, each within 75 characters; plain ASCII
 *  without specials stays as it is. */
QByteArray encodedWords(const QString &text);

} // namespace corv::notify
