#pragma once

#include "notify/NotifyTemplate.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct TGL;

namespace corv::db {
class Connection;
}

/**
 * The outbox as the operator sees it: the messages to customers with their state, filtered,
 * and the two things an operator may do to one: send it again or cancel it. The sender
 * claims and marks messages itself; these rules never touch one it is sending.
 */
namespace notify {

/** "Ожидает", "Отправляется", "Отправлено", "Ошибка", "Отменено". */
QString StateName(corv::notify::OutboxState state);
/** "SMS", "Эл. почта". */
QString ChannelName(corv::notify::Channel channel);
/** "Принят", "Готов", "Просрочен". */
QString EventName(corv::notify::Event event);

/** An order's number as typed: "АА 000123", "АА123" or the digits alone. */
struct OrderNumber
{
    QString series; // empty: any series
    int number = 0;
};
/** Nothing when the text holds no number (or more than a number and a series). */
std::optional<OrderNumber> ParseOrderNumber(const QString &text);

struct OutboxFilter
{
    std::optional<corv::notify::OutboxState> state;
    std::optional<corv::notify::Channel> channel;
    /** Created on these days (whole days); an invalid date leaves that end open. */
    QDate from;
    QDate to;
    /** The order's number as the journal shows it ("АА 000123") or its digits alone; empty:
     *  every order. */
    QString number;
};

struct OutboxRow
{
    int id = 0;
    QDateTime created;
    int docuId = 0; // 0 when the order was deleted
    QString number; // "АА 000123"
    QString customer;
    corv::notify::Event event = corv::notify::Event::Ready;
    corv::notify::Channel channel = corv::notify::Channel::Sms;
    QString recipient;
    QString subject;
    QString body;
    corv::notify::OutboxState state = corv::notify::OutboxState::Waiting;
    int attempts = 0;
    QDateTime nextTry;
    QDateTime sentAt;
    QString lastError;
};

/** The messages the filter lets through, newest first; a number that ParseOrderNumber refuses
 *  matches nothing. */
QList<OutboxRow> ReadOutbox(corv::db::Connection &db, const OutboxFilter &filter);

/**
 * "Отправить снова": a failed or cancelled message waits again from now, its attempts and its
 * error cleared. Returns why it cannot (a message being sent, sent, already waiting, gone),
 * empty when done.
 */
QString Resend(corv::db::Connection &db, int id);

/** "Отменить": a waiting or failed message is cancelled. Returns why not, empty when done. */
QString Cancel(corv::db::Connection &db, int id);

/** Why the operator may not open the outbox (those who see or edit orders may); empty when
 *  they may. */
QString ViewRefusal(const TGL &gl);
/** Why the operator may not resend or cancel (those who edit orders may); empty when they may. */
QString ChangeRefusal(const TGL &gl);

} // namespace notify
