/*
 * Supplies the message templates with their default texts, checks and stores them, and finds the
 * order a preview is shown on. ReadTemplates lays the stored rows over DefaultTemplate, so its
 * callers get a row for each of the six pairs of event and channel, whether or not the table has
 * one. StoreTemplates does not call CheckTemplates, so a caller has to check the rows before it
 * writes them. The order lookups answer 0 when nothing is found, and the last two functions word
 * the size of an SMS and the unknown fields for the settings page.
 */
#include "NotifyTemplates.h"

#include "NotifyOutbox.h"
#include "db/Connection.h"

using corv::notify::Channel;
using corv::notify::Event;

namespace notify {

namespace {

// The columns' lengths in NOTIFY_TEMPLATE.
constexpr int BodyLength = 2000;
// Also the maximum length of the page's subject field and the length to which the queue cuts a
// rendered subject.
constexpr int SubjectLength = 200;

// Stored as fields, not as values: a changed phone number shows in messages rendered later without
// any template being edited.
const QString Signature = QStringLiteral("{Организация}, тел. {Телефон организации}");

} // namespace

// ReadTemplates loops over this list too, so an event left out here would not be read even if the
// table had a row for it.
QList<Event> TemplateEvents()
{
    return {Event::Ready, Event::Accepted, Event::Overdue};
}

TemplateRow DefaultTemplate(Event event, Channel channel)
{
    TemplateRow t;
    t.event = event;
    t.channel = channel;
    switch (event) {
    case Event::Accepted:
        t.subject = QStringLiteral("Заказ {Номер} принят");
        t.body = QStringLiteral("Здравствуйте, {Заказчик}! Ваш заказ {Номер} принят, срок "
                                "{Срок}. ") +
                 Signature;
        break;
    case Event::Ready:
        t.subject = QStringLiteral("Заказ {Номер} готов");
        t.body = QStringLiteral("Здравствуйте, {Заказчик}! Ваш заказ {Номер} готов, к оплате "
                                "{К оплате} руб. ") +
                 Signature;
        break;
    case Event::Overdue:
        t.days = 3;
        t.subject = QStringLiteral("Заказ {Номер} ждёт вас");
        t.body = QStringLiteral("Здравствуйте, {Заказчик}! Ваш заказ {Номер} готов с {Срок} и "
                                "ждёт вас, к оплате {К оплате} руб. ") +
                 Signature;
        break;
    }
    // Matches StoreTemplates, which writes NULL as the subject of an SMS row.
    if (channel == Channel::Sms)
        t.subject.clear();
    return t;
}

// The rows come from the table in no set order; the two outer loops fix the order of the result,
// and a row of some other event or channel is passed over.
QList<TemplateRow> ReadTemplates(corv::db::Connection &db)
{
    const corv::db::ResultSet rs = db.select(
        QStringLiteral("SELECT EVENT, CHANNEL, ACTIVE, DAYS, SUBJECT, BODY FROM NOTIFY_TEMPLATE"));
    QList<TemplateRow> out;
    for (Event event : TemplateEvents()) {
        for (Channel channel : {Channel::Sms, Channel::Email}) {
            TemplateRow t = DefaultTemplate(event, channel);
            for (const QVariantList &row : rs.rows) {
                if (row.value(0).toInt() != int(event) || row.value(1).toInt() != int(channel))
                    continue;
                // A stored row replaces the default as a whole: a body stored empty stays empty
                // instead of falling back to the default text.
                t.active = row.value(2).toInt() == 1;
                t.days = row.value(3).toInt();
                t.subject = row.value(4).toString();
                t.body = row.value(5).toString();
            }
            out << t;
        }
    }
    return out;
}

// Stops at the first problem, in the order of the rows, so the user gets one message at a time.
QString CheckTemplates(const QList<TemplateRow> &rows)
{
    for (const TemplateRow &t : rows) {
        const QString name = EventName(t.event) + QStringLiteral(", ") + ChannelName(t.channel);
        // The lengths come before the test for active because an inactive text is written to the
        // same columns and has to fit as well.
        if (t.body.size() > BodyLength)
            return QStringLiteral("%1: текст длиннее %2 символов.").arg(name).arg(BodyLength);
        if (t.subject.size() > SubjectLength)
            return QStringLiteral("%1: тема длиннее %2 символов.").arg(name).arg(SubjectLength);
        if (!t.active)
            continue;
        if (t.body.trimmed().isEmpty())
            return QStringLiteral("%1: введите текст сообщения или снимите «Отправлять».")
                .arg(name);
        if (t.channel == Channel::Email && t.subject.trimmed().isEmpty())
            return QStringLiteral("%1: введите тему письма или снимите «Отправлять».").arg(name);
        if (t.event == Event::Overdue && t.days < 1)
            return QStringLiteral("%1: просроченным заказ считается хотя бы через день после "
                                  "срока.")
                .arg(name);
    }
    return QString();
}

// MATCHING makes event and channel the key: a pair already in the table is updated, a new one
// inserted, so storing twice still leaves one row.
void StoreTemplates(corv::db::Transaction &tx, const QList<TemplateRow> &rows)
{
    corv::db::PreparedStatement st(
        tx, QStringLiteral("UPDATE OR INSERT INTO NOTIFY_TEMPLATE (EVENT, CHANNEL, ACTIVE, DAYS, "
                           "SUBJECT, BODY) VALUES (:EVENT, :CHANNEL, :ACTIVE, :DAYS, :SUBJECT, "
                           ":BODY) MATCHING (EVENT, CHANNEL)"));
    for (const TemplateRow &t : rows) {
        st.execute({{QStringLiteral("EVENT"), int(t.event)},
                    {QStringLiteral("CHANNEL"), int(t.channel)},
                    {QStringLiteral("ACTIVE"), t.active ? 1 : 0},
                    {QStringLiteral("DAYS"), qMax(0, t.days)},
                    {QStringLiteral("SUBJECT"),
                     t.channel == Channel::Email ? QVariant(t.subject) : QVariant()},
                    {QStringLiteral("BODY"), t.body}});
    }
}

// ID decides between orders accepted on the same date.
int LatestOrderId(corv::db::Connection &db)
{
    const corv::db::ResultSet rs =
        db.select(QStringLiteral("SELECT FIRST 1 ID FROM DOCU ORDER BY DATEP DESC, ID DESC"));
    return rs.isEmpty() ? 0 : rs.rows.first().first().toInt();
}

int OrderIdByNumber(corv::db::Connection &db, const QString &number)
{
    const std::optional<OrderNumber> n = ParseOrderNumber(number);
    if (!n)
        return 0;
    QString sql = QStringLiteral("SELECT FIRST 1 ID FROM DOCU WHERE NUMBER = :NUM");
    corv::db::Params params{{QStringLiteral("NUM"), n->number}};
    // Without a series the same number can belong to several orders, and the latest one wins. With
    // one, both sides are compared in upper case, so a typed "аа" finds a stored "АА".
    if (!n->series.isEmpty()) {
        sql += QStringLiteral(" AND UPPER(TRIM(SERIES)) = :SER");
        params.append({QStringLiteral("SER"), n->series.toUpper()});
    }
    sql += QStringLiteral(" ORDER BY DATEP DESC, ID DESC");
    const corv::db::ResultSet rs = db.select(sql, params);
    return rs.isEmpty() ? 0 : rs.rows.first().first().toInt();
}

QString SmsSizeText(const corv::notify::SmsSize &size)
{
    QString text = QStringLiteral("Символов: %1, SMS: %2").arg(size.characters).arg(size.parts);
    // The room in one part is given for Unicode, where an SMS part holds fewer characters.
    if (size.unicode)
        text += QStringLiteral(" (Юникод: по %1 символов в SMS)").arg(size.perPart);
    return text;
}

// The names arrive without braces and get them back here, so that they look as they do in the
// template.
QString UnknownFieldsText(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    QStringList braced;
    for (const QString &n : names)
        braced << u'{' + n + u'}';
    return (names.size() == 1 ? QStringLiteral("Неизвестное поле: ")
                              : QStringLiteral("Неизвестные поля: ")) +
           braced.join(QStringLiteral(", "));
}

} // namespace notify
