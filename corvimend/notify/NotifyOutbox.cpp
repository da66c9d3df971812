/*
 * Gives the operator's view of the message queue: it lists messages under a filter, and puts one
 * back in the queue or cancels it. Resend and Cancel work alike: one update that names the states
 * it accepts, then, if no row changed, a look at the row to word the reason. From these two and
 * from the permission checks an empty string means yes. The functions that read or change rows do
 * not ask for permission themselves, so the caller has to do it first.
 */
#include "NotifyOutbox.h"

#include "common/RoutsString.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "session/Global.h"
#include "session/Rights.h"

#include <QRegularExpression>

using corv::notify::Channel;
using corv::notify::Event;
using corv::notify::OutboxState;

namespace notify {

// A number outside the enum, which the cast in ReadOutbox lets through, is shown as digits rather
// than as a blank.
QString StateName(OutboxState state)
{
    switch (state) {
    case OutboxState::Waiting:
        return QStringLiteral("Ожидает");
    case OutboxState::Sending:
        return QStringLiteral("Отправляется");
    case OutboxState::Sent:
        return QStringLiteral("Отправлено");
    case OutboxState::Failed:
        return QStringLiteral("Ошибка");
    case OutboxState::Cancelled:
        return QStringLiteral("Отменено");
    }
    return QString::number(int(state));
}

QString ChannelName(Channel channel)
{
    return channel == Channel::Email ? QStringLiteral("Эл. почта") : QStringLiteral("SMS");
}

QString EventName(Event event)
{
    switch (event) {
    case Event::Accepted:
        return QStringLiteral("Принят");
    case Event::Ready:
        return QStringLiteral("Готов");
    case Event::Overdue:
        return QStringLiteral("Просрочен");
    }
    return QString::number(int(event));
}

// Allows up to six letters or dashes, then one to nine digits, so the number fits an int. The
// Unicode option makes \w cover Cyrillic; without it "АА" would not match. Group 1 keeps just the
// last letter of a series, so the series is cut out as the text before the digits: in "АА 000123"
// they start at 3, which gives "АА" and 123. Ten digits match nothing.
std::optional<OrderNumber> ParseOrderNumber(const QString &text)
{
    // A series is letters (and the odd dash) before the digits, with or without a blank.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([^\\W\\d_]|-){0,6}?\\s*(\\d{1,9})\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qsizetype digits = m.capturedStart(2);
    return OrderNumber{text.left(digits).trimmed(), m.captured(2).toInt()};
}

// Left joins keep a message whose order is gone, with an empty number and customer. A filter by
// number drops such rows, as a null D.NUMBER equals nothing. WHERE 1 = 1 lets the conditions below
// start with AND in any combination.
QList<OutboxRow> ReadOutbox(corv::db::Connection &db, const OutboxFilter &f)
{
    // Fixed texts only; every value is bound.
    QString sql = QStringLiteral(
        "SELECT O.ID, O.CREATED, O.DOCU_ID, D.SERIES, D.NUMBER, Z.NAME, O.EVENT, O.CHANNEL, "
        "O.RECIPIENT, O.SUBJECT, O.BODY, O.STATE, O.ATTEMPTS, O.NEXT_TRY, O.SENT_AT, "
        "O.LAST_ERROR FROM NOTIFY_OUTBOX O LEFT JOIN DOCU D ON D.ID = O.DOCU_ID "
        "LEFT JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID WHERE 1 = 1");
    corv::db::Params params;
    if (f.state) {
        sql += QStringLiteral(" AND O.STATE = :STATE");
        params.append({QStringLiteral("STATE"), int(*f.state)});
    }
    if (f.channel) {
        sql += QStringLiteral(" AND O.CHANNEL = :CHANNEL");
        params.append({QStringLiteral("CHANNEL"), int(*f.channel)});
    }
    if (f.from.isValid()) {
        sql += QStringLiteral(" AND O.CREATED >= :D1");
        params.append({QStringLiteral("D1"), QDateTime(f.from, QTime(0, 0))});
    }
    // The end day counts whole: for 3 January the bound is midnight of the 4th, exclusive, so
    // 23:59:59 on the 3rd is in.
    if (f.to.isValid()) {
        sql += QStringLiteral(" AND O.CREATED < :D2");
        params.append({QStringLiteral("D2"), QDateTime(f.to.addDays(1), QTime(0, 0))});
    }
    // The number is compared as an integer, so "123" and "000123" find the same orders; the series
    // is compared trimmed and in capitals on both sides.
    if (!f.number.trimmed().isEmpty()) {
        const std::optional<OrderNumber> n = ParseOrderNumber(f.number);
        if (!n)
            return {};
        sql += QStringLiteral(" AND D.NUMBER = :NUM");
        params.append({QStringLiteral("NUM"), n->number});
        if (!n->series.isEmpty()) {
            sql += QStringLiteral(" AND UPPER(TRIM(D.SERIES)) = :SER");
            params.append({QStringLiteral("SER"), n->series.toUpper()});
        }
    }
    sql += QStringLiteral(" ORDER BY O.CREATED DESC, O.ID DESC");
    QList<OutboxRow> out;
    for (const QVariantList &row : db.select(sql, params).rows) {
        OutboxRow r;
        r.id = row.value(0).toInt();
        r.created = row.value(1).toDateTime();
        r.docuId = row.value(2).toInt();
        // Digits are padded to six places, 123 giving "000123"; an order with no series shows them
        // alone.
        if (!row.value(4).isNull()) {
            const QString series = row.value(3).toString().trimmed();
            const QString digits = IntToStrZ(row.value(4).toInt(), 6);
            r.number = series.isEmpty() ? digits : series + u' ' + digits;
        }
        r.customer = row.value(5).toString().trimmed();
        r.event = Event(row.value(6).toInt());
        r.channel = Channel(row.value(7).toInt());
        r.recipient = row.value(8).toString().trimmed();
        r.subject = row.value(9).toString();
        r.body = row.value(10).toString();
        r.state = OutboxState(row.value(11).toInt());
        r.attempts = row.value(12).toInt();
        r.nextTry = row.value(13).toDateTime();
        r.sentAt = row.value(14).toDateTime();
        r.lastError = row.value(15).toString();
        out << r;
    }
    return out;
}

namespace {

/** Why a message in `state` is not changed; `resend` tells which of the two was asked. */
QString refusal(std::optional<OutboxState> state, bool resend)
{
    // Words the state found after an update that changed nothing. An empty result means the action
    // is allowed in that state, so the row seems to have changed between the update and the read;
    // the callers then answer with ChangedElsewhere.
    if (!state)
        return QStringLiteral("Сообщение не найдено: его удалили на другом рабочем месте.");
    switch (*state) {
    case OutboxState::Sending:
        return QStringLiteral("Сообщение сейчас отправляется: дождитесь, пока отправка "
                              "закончится, и обновите список.");
    case OutboxState::Sent:
        return resend ? QStringLiteral("Сообщение уже отправлено: второй раз оно не отправляется.")
                      : QStringLiteral("Сообщение уже отправлено: отменить его нельзя.");
    case OutboxState::Waiting:
        return resend ? QStringLiteral("Сообщение и так ожидает отправки.") : QString();
    case OutboxState::Cancelled:
        return resend ? QString() : QStringLiteral("Сообщение уже отменено.");
    case OutboxState::Failed:
        return QString();
    }
    return QString();
}

const QString ChangedElsewhere =
    QStringLiteral("Сообщение изменили на другом рабочем месте: обновите список.");

/** Runs the guarded update; a row the sender holds locked right now is being sent. */
int changeState(corv::db::Connection &db, const QString &sql, const corv::db::Params &params,
                bool *locked)
{
    // A conflict is reported through `locked` with a count of 0, and any other database error goes
    // on to the caller. `locked` is not written otherwise, so the caller sets it to false first.
    try {
        return db.execute(sql, params);
    } catch (const corv::db::DatabaseError &e) {
        if (!corv::db::isConflict(e))
            throw;
        *locked = true;
        return 0;
    }
}

std::optional<OutboxState> stateOf(corv::db::Connection &db, int id)
{
    const corv::db::ResultSet rs =
        db.select(QStringLiteral("SELECT STATE FROM NOTIFY_OUTBOX WHERE ID = :ID"),
                  {{QStringLiteral("ID"), id}});
    if (rs.isEmpty())
        return std::nullopt;
    return OutboxState(rs.rows.first().first().toInt());
}

} // namespace

// The state is checked by the update itself, so a sender claiming the message at the same
// moment either finds it changed or makes the update find nothing; then the state read
// afterwards says why.
QString Resend(corv::db::Connection &db, int id)
{
    // Attempts restart at 0 and the next try is now, so earlier failures no longer count and no
    // old delay holds the message back.
    bool locked = false;
    const int n = changeState(
        db,
        QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = :WAITING, ATTEMPTS = 0, "
                       "LAST_ERROR = NULL, NEXT_TRY = CURRENT_TIMESTAMP, CLAIMED_BY = NULL, "
                       "CLAIMED_AT = NULL WHERE ID = :ID AND STATE IN (:FAILED, :CANCELLED)"),
        {{QStringLiteral("WAITING"), int(OutboxState::Waiting)},
         {QStringLiteral("FAILED"), int(OutboxState::Failed)},
         {QStringLiteral("CANCELLED"), int(OutboxState::Cancelled)},
         {QStringLiteral("ID"), id}},
        &locked);
    if (n == 1)
        return QString();
    // After a conflict the row is not read again but taken as being sent, since a plain read could
    // still show the state from before the other side's commit.
    const QString why = refusal(locked ? OutboxState::Sending : stateOf(db, id), true);
    return why.isEmpty() ? ChangedElsewhere : why;
}

QString Cancel(corv::db::Connection &db, int id)
{
    bool locked = false;
    // Nothing but the state changes here: the attempts and the last error stay on the cancelled
    // row until Resend clears them.
    const int n =
        changeState(db,
                    QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = :CANCELLED WHERE ID = :ID "
                                   "AND STATE IN (:WAITING, :FAILED)"),
                    {{QStringLiteral("CANCELLED"), int(OutboxState::Cancelled)},
                     {QStringLiteral("WAITING"), int(OutboxState::Waiting)},
                     {QStringLiteral("FAILED"), int(OutboxState::Failed)},
                     {QStringLiteral("ID"), id}},
                    &locked);
    if (n == 1)
        return QString();
    const QString why = refusal(locked ? OutboxState::Sending : stateOf(db, id), false);
    return why.isEmpty() ? ChangedElsewhere : why;
}

QString ViewRefusal(const TGL &gl)
{
    if (!gl.Connected)
        return QStringLiteral("Нет подключения к базе данных.");
    // As the journal opens an order: to see it or to change it.
    if (!MayOpenDocument(gl, DocFamily::Orders))
        return QStringLiteral("Уведомления заказчикам видит тот, кому разрешён просмотр "
                              "квитанций.");
    return QString();
}

QString ChangeRefusal(const TGL &gl)
{
    if (const QString why = ViewRefusal(gl); !why.isEmpty())
        return why;
    // Editing is asked on top of viewing, so a lost connection or a missing view right gives
    // ViewRefusal's own text.
    if (!MayDocument(gl, DocFamily::Orders, DocRight::Edit))
        return QStringLiteral("Отправлять снова и отменять уведомления может тот, кому разрешено "
                              "изменение квитанций.");
    return QString();
}

} // namespace notify
