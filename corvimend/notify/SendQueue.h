#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db

/**
 * The outbox of messages to customers: written with the status change that causes them,
 * claimed by one sender at a time, marked sent, delayed or failed.
 */
namespace notify {

/**
 * Writes in `tx` the messages of the order's new status `status` (the DOCU_STATUS row
 * `statusId`): one per active template of the status's event and channel, when the customer
 * agreed to be notified and has a phone (SMS) or an e-mail address. A status without an event,
 * or a message already written for this status, writes nothing. Returns the rows written.
 */
int QueueStatusMessages(corv::db::Transaction &tx, int docuId, int statusId, int status,
                        int operatorId = 0);

/**
 * The "Принят" messages of an order still in that status, written when the order is stored
 * (a new order has its real customer only then). Once written, they are never written again.
 */
int QueueAcceptedMessages(corv::db::Transaction &tx, int docuId, int operatorId = 0);

/**
 * Writes the "Просрочен" messages: orders ready and not collected DAYS days after their due
 * date, one per order, "Готов" status row and channel. Orders overdue for more than a month are
 * left alone, so that switching the template on does not message the whole history. Returns the
 * rows written.
 */
int QueueOverdueMessages(corv::db::Connection &db);

/** The pauses and limits of sending. */
struct SendPolicy
{
    int firstDelaySeconds = 60; // after the first failure; doubled after each further one
    int maxDelaySeconds = 3600;
    int maxAttempts = 8;
    int leaseSeconds = 600; // a claim older than this was left by a program that died
};

/** The pause before the next try after `attempts` failed tries (1, 2, 4 … times the first,
 *  at most the maximum). */
int RetryDelaySeconds(int attempts, const SendPolicy &policy);

struct OutboxMessage
{
    int id = 0;
    int channel = 0;
    int attempts = 0;
    QString recipient;
    QString subject;
    QString body;
};

/** Puts claims older than the lease back to waiting; returns how many. */
int ReleaseStaleClaims(corv::db::Connection &db, int leaseSeconds);

/**
 * Takes the oldest due waiting message of one of `channels` for `workstation`, in a
 * transaction of its own: the row goes to "being sent" only when nobody took it first.
 * Messages whose customer has withdrawn the consent are cancelled on the way.
 */
std::optional<OutboxMessage> ClaimNextMessage(corv::db::Connection &db, const QString &workstation,
                                              const QList<int> &channels);

/** Marks a claimed message sent. */
void MarkSent(corv::db::Connection &db, int id);
/**
 * A failed try: back to waiting with its attempt counted and the next try put off, or failed
 * for good when `permanent` or the attempts are used up. `error` goes to LAST_ERROR.
 */
void MarkFailure(corv::db::Connection &db, int id, const QString &error, bool permanent,
                 const SendPolicy &policy);
/** A claimed message that was not tried after all (the program is closing): waiting again. */
void ReleaseClaim(corv::db::Connection &db, int id);

} // namespace notify
