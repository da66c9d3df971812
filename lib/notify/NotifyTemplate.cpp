/*
 * Fills message templates and counts how many SMS parts a text takes. render makes a single pass
 * over the template, copying text, replacing known names and collecting unknown ones. smsSize
 * first decides whether every character fits the GSM alphabet and then counts in septets or,
 * failing that, in UTF-16 units. The two do not call each other, and the size of a message depends
 * on its rendered text, not on the template.
 */
#include "NotifyTemplate.h"

namespace corv::notify {

const QStringList &placeholders()
{
    static const QStringList names = {
        QStringLiteral("Заказчик"),    QStringLiteral("Номер"),
        QStringLiteral("К оплате"),    QStringLiteral("Срок"),
        QStringLiteral("Дата приёма"), QStringLiteral("Сумма"),
        QStringLiteral("Организация"), QStringLiteral("Телефон организации")};
    return names;
}

Rendered render(const QString &templateText, const Values &values)
{
    Rendered r;
    r.text.reserve(templateText.size() + 64);
    const qsizetype n = templateText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = templateText.at(i);
        // Doubled braces are tested before names. With the value 5 for Номер, "{{{Номер}}}" gives
        // "{5}": the first two braces make one, the name is replaced, the last two make one.
        if ((c == u'{' || c == u'}') && i + 1 < n && templateText.at(i + 1) == c) {
            r.text += c;
            ++i;
            continue;
        }
        if (c == u'{') {
            const qsizetype close = templateText.indexOf(u'}', i + 1);
            const qsizetype nextOpen = templateText.indexOf(u'{', i + 1);
            // A name may not contain another opening brace: in "{a {Номер}" the first brace stays
            // text and the second starts the name.
            if (close > i && (nextOpen < 0 || nextOpen > close)) {
                const QString name = templateText.mid(i + 1, close - i - 1).trimmed();
                const auto it = values.constFind(name);
                if (it != values.cend()) {
                    // The value is appended to the output and not scanned again, so braces inside
                    // it stay as they are.
                    r.text += *it;
                } else {
                    r.text += QStringView(templateText).mid(i, close - i + 1);
                    if (!r.unknown.contains(name))
                        r.unknown << name;
                }
                i = close;
                continue;
            }
        }
        r.text += c;
    }
    return r;
}

namespace {

// GSM 03.38: the basic table (one septet) and the extension table (escape + one septet).
const QString &gsmBasic()
{
    static const QString s =
        QStringLiteral("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                       "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà");
    return s;
}

const QString &gsmExtension()
{
    static const QString s = QStringLiteral("^{}\\[~]|€\f");
    return s;
}

} // namespace

SmsSize smsSize(const QString &text)
{
    SmsSize size;
    bool gsm = true;
    int septets = 0;
    // One character outside both tables, such as most Cyrillic letters, switches the whole text to
    // UCS-2, and the septets counted so far are dropped.
    for (const QChar c : text) {
        if (gsmBasic().contains(c)) {
            ++septets;
        } else if (gsmExtension().contains(c)) {
            septets += 2;
        } else {
            gsm = false;
            break;
        }
    }
    if (gsm) {
        size.characters = septets;
        size.perPart = 160;
        if (septets > 160) {
            size.perPart = 153;
            // Count parts by walking the text: an escape pair never straddles two parts.
            int parts = 1, used = 0;
            for (const QChar c : text) {
                const int w = gsmExtension().contains(c) ? 2 : 1;
                if (used + w > 153) {
                    ++parts;
                    used = 0;
                }
                used += w;
            }
            size.parts = parts;
        } else {
            size.parts = septets > 0 ? 1 : 0;
        }
        return size;
    }
    size.unicode = true;
    const int units = int(text.size());
    size.characters = units;
    size.perPart = 70;
    if (units > 70) {
        size.perPart = 67;
        int parts = 1, used = 0;
        // The same walk in units: 66 letters, an emoji and 66 letters are 134 units, or 2 × 67,
        // yet take 3 parts because the pair moves to part two whole.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int w = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            if (used + w > 67) {
                ++parts;
                used = 0;
            }
            used += w;
            i += w - 1;
        }
        size.parts = parts;
    } else {
        size.parts = units > 0 ? 1 : 0;
    }
    return size;
}

} // namespace corv::notify
