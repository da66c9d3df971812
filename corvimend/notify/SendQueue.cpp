/*
 * Runs the outbox table as a queue shared by the workstations, with STATE as its core: 0 waiting,
 * 1 claimed, 2 sent, 3 given up, 4 declined by the customer. The Queue functions render active
 * templates into new rows. ClaimNextMessage takes a due row from 0 to 1, and the caller ends that
 * claim with MarkSent, MarkFailure or ReleaseClaim; ReleaseStaleClaims frees the rows of a
 * workstation that did none of these in time. Claiming rests on updates that test STATE, so two
 * workstations do not take the same row.
 */
#include "SendQueue.h"

#include "NotifyValues.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "notify/NotifyTemplate.h"

using corv::db::Connection;
using corv::db::Params;
using corv::db::Transaction;
using corv::notify::Channel;
using corv::notify::Event;

namespace notify {

namespace {

// A status without an event, such as 1, queues nothing. Event::Overdue is missing because it
// follows from the due date, not from a status.
std::optional<Event> eventOfStatus(int status)
{
    switch (status) {
    case 0:
        return Event::Accepted;
    case 2:
        return Event::Ready;
    default:
        return std::nullopt;
    }
}

// Overdue messages are queued with operator 0 and so get NULL here.
QVariant nullable(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

/** Writes the messages of `event` for the order under the status row `statusId`. */
int queue(Transaction &tx, int docuId, int statusId, Event event, int operatorId,
          int onlyChannel = 0)
{
    // Returns the number of rows written. 0 is an ordinary result: no active template, no consent,
    // no address, or the message is there already. An `onlyChannel` of 0 lets both channels
    // through.
    Connection &db = tx.connection();
    const corv::db::ResultSet templates =
        db.select(tx,
                  QStringLiteral("SELECT CHANNEL, SUBJECT, BODY FROM NOTIFY_TEMPLATE "
                                 "WHERE EVENT = :E AND ACTIVE = 1 ORDER BY CHANNEL"),
                  {{QStringLiteral("E"), int(event)}});
    if (templates.isEmpty())
        return 0;
    const corv::db::ResultSet customer =
        db.select(tx,
                  QStringLiteral("SELECT Z.NOTIFY_OK, Z.PHONE, Z.EMAIL FROM DOCU D "
                                 "JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID WHERE D.ID = :D"),
                  {{QStringLiteral("D"), docuId}});
    // The inner join drops an order without a customer, and an unset NOTIFY_OK reads as 0, so
    // neither gets a message.
    if (customer.isEmpty() || customer.rows[0][0].toInt() != 1)
        return 0;
    const QString phone = customer.rows[0][1].toString().trimmed();
    const QString email = customer.rows[0][2].toString().trimmed();

    corv::notify::Values values;
    bool valuesRead = false;
    int written = 0;
    for (const QVariantList &t : templates.rows) {
        const int channel = t[0].toInt();
        if (onlyChannel && channel != onlyChannel)
            continue;
        const QString recipient = channel == int(Channel::Sms) ? phone : email;
        if (recipient.isEmpty())
            continue;
        // Status row, event and channel identify a message. One that exists in whatever state is
        // not written again, so the overdue check can run over the same orders repeatedly and
        // still remind once.
        const Params key = {{QStringLiteral("S"), statusId},
                            {QStringLiteral("E"), int(event)},
                            {QStringLiteral("C"), channel}};
        if (db.select(tx,
                      QStringLiteral("SELECT 1 FROM NOTIFY_OUTBOX WHERE STATUS_ID = :S AND "
                                     "EVENT = :E AND CHANNEL = :C"),
                      key)
                .rows.size() > 0)
            continue;
        // Read when the first message turns out to be needed, then shared by the other channel;
        // orders already dealt with cost no such query.
        if (!valuesRead) {
            values = OrderValues(tx, docuId);
            valuesRead = true;
        }
        const QString body = corv::notify::render(t[2].toString(), values).text.trimmed();
        if (body.isEmpty())
            continue;
        const QString subject = corv::notify::render(t[1].toString(), values).text.trimmed();
        // CheckTemplates measured the template, not the result: 1990 characters can pass 2000 once
        // names are filled in, so the rendered texts are cut below.
        Params p = key;
        p << std::pair{QStringLiteral("D"), QVariant(docuId)}
          << std::pair{QStringLiteral("R"), QVariant(recipient.left(100))}
          << std::pair{QStringLiteral("SUBJ"),
                       channel == int(Channel::Email) ? QVariant(subject.left(200)) : QVariant()}
          << std::pair{QStringLiteral("B"), QVariant(body.left(2000))}
          << std::pair{QStringLiteral("O"), nullable(operatorId)};
        db.execute(tx,
                   QStringLiteral("INSERT INTO NOTIFY_OUTBOX (DOCU_ID, STATUS_ID, EVENT, CHANNEL, "
                                  "RECIPIENT, SUBJECT, BODY, PRIEMSCHIK_ID) "
                                  "VALUES (:D, :S, :E, :C, :R, :SUBJ, :B, :O)"),
                   p);
        ++written;
    }
    return written;
}

} // namespace

// Works in the caller's transaction, so the messages are committed together with the status change
// or not at all. The status row must exist already, as its id is part of the message's key.
int QueueStatusMessages(Transaction &tx, int docuId, int statusId, int status, int operatorId)
{
    const std::optional<Event> event = eventOfStatus(status);
    if (!event || statusId <= 0)
        return 0;
    return queue(tx, docuId, statusId, *event, operatorId);
}

// Finds the status row itself, and as queue() skips a message already written for that row, a
// second call adds nothing.
int QueueAcceptedMessages(Transaction &tx, int docuId, int operatorId)
{
    // The order's last status row, when it is "Принят".
    const corv::db::ResultSet s = tx.connection().select(
        tx,
        QStringLiteral("SELECT FIRST 1 ID, STATUS FROM DOCU_STATUS WHERE DOCU_ID = :D "
                       "ORDER BY ID DESC"),
        {{QStringLiteral("D"), docuId}});
    if (s.isEmpty() || s.rows[0][1].toInt() != 0)
        return 0;
    return queue(tx, docuId, s.rows[0][0].toInt(), Event::Accepted, operatorId);
}

int QueueOverdueMessages(Connection &db)
{
    Transaction tx(db);
    // The literal 10 has to equal int(Event::Overdue), by which queue() looks up the same
    // template.
    const corv::db::ResultSet templates = db.select(
        tx, QStringLiteral("SELECT CHANNEL, DAYS FROM NOTIFY_TEMPLATE WHERE EVENT = 10 AND "
                           "ACTIVE = 1"));
    int written = 0;
    for (const QVariantList &t : templates.rows) {
        // A reminder of an order ready and not collected: one not ready yet is the workshop's
        // delay, and "ready and waiting for you" would be untrue.
        const corv::db::ResultSet orders = db.select(
            tx,
            QStringLiteral(
                "SELECT D.ID, (SELECT MAX(S.ID) FROM DOCU_STATUS S WHERE S.DOCU_ID = D.ID) "
                "FROM DOCU D JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID "
                "WHERE D.STATUS = 2 AND Z.NOTIFY_OK = 1 "
                "AND D.DATEV IS NOT NULL AND D.DATEV + CAST(:N AS INTEGER) < CURRENT_DATE "
                "AND D.DATEV + CAST(:N AS INTEGER) >= CURRENT_DATE - 31"),
            {{QStringLiteral("N"), t[1].toInt()}});
        // With DAYS = 3 an order due on 10 January is picked from 14 January to 13 February; the
        // 31-day limit keeps a newly activated template from reminding of long-past orders. An
        // order without a status row is skipped, having no key. The channel is passed on because
        // SMS and e-mail can have different DAYS.
        for (const QVariantList &o : orders.rows)
            if (o[1].isValid())
                written += queue(tx, o[0].toInt(), o[1].toInt(), Event::Overdue, 0, t[0].toInt());
    }
    tx.commit();
    return written;
}

// Doubles the wait with each attempt up to the limit: with 60 and 300 seconds, attempts 1 to 4
// wait 60, 120, 240 and 300. The loop ends at the limit, so a high count cannot overflow, and the
// result is at least one second.
int RetryDelaySeconds(int attempts, const SendPolicy &policy)
{
    qint64 delay = std::max(1, policy.firstDelaySeconds);
    for (int i = 1; i < attempts && delay < policy.maxDelaySeconds; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, std::max(1, policy.maxDelaySeconds)));
}

// The lease has to be longer than a transfer can take, otherwise a message still on its way is
// freed and sent twice. ATTEMPTS stays as it was, since the outcome is unknown.
int ReleaseStaleClaims(Connection &db, int leaseSeconds)
{
    return db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 0, CLAIMED_BY = NULL, "
                                     "CLAIMED_AT = NULL, NEXT_TRY = CURRENT_TIMESTAMP "
                                     "WHERE STATE = 1 AND CLAIMED_AT < "
                                     "DATEADD(SECOND, -CAST(:L AS INTEGER), CURRENT_TIMESTAMP)"),
                      {{QStringLiteral("L"), leaseSeconds}});
}

// Tries up to five due messages and returns the first it can claim. An empty result can therefore
// also mean that others took those five, not that nothing is waiting.
std::optional<OutboxMessage> ClaimNextMessage(Connection &db, const QString &workstation,
                                              const QList<int> &channels)
{
    QStringList list;
    for (int c : channels)
        list << QString::number(c);
    // An empty list would produce "IN ()", which is not valid SQL.
    if (list.isEmpty())
        return std::nullopt;
    const QString due =
        QStringLiteral("SELECT FIRST 5 O.ID, O.CHANNEL, O.ATTEMPTS, O.RECIPIENT, O.SUBJECT, "
                       "O.BODY, Z.NOTIFY_OK FROM NOTIFY_OUTBOX O "
                       "LEFT JOIN DOCU D ON D.ID = O.DOCU_ID "
                       "LEFT JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID "
                       "WHERE O.STATE = 0 AND O.NEXT_TRY <= CURRENT_TIMESTAMP AND O.CHANNEL IN "
                       "(%1) ORDER BY O.NEXT_TRY, O.ID")
            .arg(list.join(QLatin1Char(',')));
    const corv::db::ResultSet rows = db.select(due);
    for (const QVariantList &r : rows.rows) {
        const int id = r[0].toInt();
        try {
            Transaction tx(db);
            // Consent is checked again because the customer may have withdrawn it after the
            // message was queued. State 4 takes the row out of this query's reach.
            if (r[6].isValid() && r[6].toInt() != 1) {
                db.execute(tx,
                           QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 4, LAST_ERROR = "
                                          "'Заказчик отказался от уведомлений' "
                                          "WHERE ID = :ID AND STATE = 0"),
                           {{QStringLiteral("ID"), id}});
                tx.commit();
                continue;
            }
            // The list was read before this transaction, so the row may be taken by now. STATE = 0
            // in the condition settles it: no row changes, and the next message is tried.
            const int taken = db.execute(
                tx,
                QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 1, CLAIMED_BY = :W, "
                               "CLAIMED_AT = CURRENT_TIMESTAMP WHERE ID = :ID AND STATE = 0"),
                {{QStringLiteral("W"), workstation.left(100)}, {QStringLiteral("ID"), id}});
            // Committed before the message is returned, so the other workstations can see the
            // claim before the transfer begins.
            tx.commit();
            if (taken != 1)
                continue;
        } catch (const corv::db::DatabaseError &e) {
            // Another workstation changed the row at the same time: it is theirs.
            if (corv::db::isConflict(e))
                continue;
            throw;
        }
        OutboxMessage m;
        m.id = id;
        m.channel = r[1].toInt();
        m.attempts = r[2].toInt();
        m.recipient = r[3].toString().trimmed();
        m.subject = r[4].toString();
        m.body = r[5].toString();
        return m;
    }
    return std::nullopt;
}

// Does not test STATE, unlike the two functions below: the message has gone out, and it must count
// as sent even if its lease ran out meanwhile, or it would go again.
void MarkSent(Connection &db, int id)
{
    db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 2, SENT_AT = CURRENT_TIMESTAMP, "
                              "ATTEMPTS = ATTEMPTS + 1, LAST_ERROR = NULL WHERE ID = :ID"),
               {{QStringLiteral("ID"), id}});
}

void MarkFailure(Connection &db, int id, const QString &error, bool permanent,
                 const SendPolicy &policy)
{
    const corv::db::ResultSet r =
        db.select(QStringLiteral("SELECT ATTEMPTS FROM NOTIFY_OUTBOX WHERE ID = :ID"),
                  {{QStringLiteral("ID"), id}});
    if (r.isEmpty())
        return;
    const int attempts = r.rows[0][0].toInt() + 1;
    // With maxAttempts = 5 and 4 attempts stored, this failure is the fifth and the last.
    const bool final = permanent || attempts >= policy.maxAttempts;
    // STATE = 1 leaves alone a row that is no longer claimed, for example one freed by its lease.
    // A final failure goes to 3, others back to 0 with a later NEXT_TRY.
    db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = :S, ATTEMPTS = :A, "
                              "LAST_ERROR = :E, CLAIMED_BY = NULL, CLAIMED_AT = NULL, "
                              "NEXT_TRY = DATEADD(SECOND, CAST(:P AS INTEGER), CURRENT_TIMESTAMP) "
                              "WHERE ID = :ID AND STATE = 1"),
               {{QStringLiteral("S"), final ? 3 : 0},
                {QStringLiteral("A"), attempts},
                {QStringLiteral("E"), error.left(500)},
                {QStringLiteral("P"), final ? 0 : RetryDelaySeconds(attempts, policy)},
                {QStringLiteral("ID"), id}});
}

// Leaves ATTEMPTS and NEXT_TRY as they are: a transfer cut short is no failure, and the message,
// due when it was claimed, is due again at once.
void ReleaseClaim(Connection &db, int id)
{
    db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 0, CLAIMED_BY = NULL, "
                              "CLAIMED_AT = NULL WHERE ID = :ID AND STATE = 1"),
               {{QStringLiteral("ID"), id}});
}

} // namespace notify
