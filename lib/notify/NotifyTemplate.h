#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace corv::notify {

/** The values of NOTIFY_TEMPLATE.CHANNEL and NOTIFY_OUTBOX.CHANNEL. */
enum class Channel { Sms = 1, Email = 2 };

/** What sends a message (NOTIFY_TEMPLATE.EVENT): an order status, or being overdue. */
enum class Event { Accepted = 0, Ready = 2, Overdue = 10 };

/** NOTIFY_OUTBOX.STATE. */
enum class OutboxState { Waiting = 0, Sending = 1, Sent = 2, Failed = 3, Cancelled = 4 };

/** The names a template may use between braces, in the order they are offered. */
const QStringList &placeholders();

/** A template's values by placeholder name (without braces). */
using Values = QHash<QString, QString>;

struct Rendered
{
    QString text;
    /** Names between braces that have no value, each once, in order of appearance; they stay
     *  in the text as written so that a mistake is seen rather than silently dropped. */
    QStringList unknown;
};

/**
 * The template with every "{Name}" replaced by its value. "{{" and "}}" stand for a brace
 * itself; a brace without its pair is text.
 */
Rendered render(const QString &templateText, const Values &values);

/** How an SMS text is counted by the gateways. */
struct SmsSize
{
    int characters = 0; // septets for GSM-7, UTF-16 units for UCS-2
    int parts = 0;      // 0 for an empty text
    bool unicode = false;
    int perPart = 160; // the capacity of one part of this text's kind
};

/**
 * A text of the GSM-7 alphabet takes 160 septets in one part and 153 in each of several
 * (characters of its extension table count twice and are never split); any other text goes
 * as UCS-2: 70 units in one part, 67 in each of several (a surrogate pair is never split).
 */
SmsSize smsSize(const QString &text);

} // namespace corv::notify
