#pragma once

#include "notify/NotifyTemplate.h"

#include <QList>
#include <QString>

namespace corv::db {
class Connection;
class Transaction;
} // namespace corv::db

/**
 * The workshop's message templates (NOTIFY_TEMPLATE) as the accounting settings edit them: one
 * per event and channel, with a sensible inactive text where the table has no row yet.
 */
namespace notify {

struct TemplateRow
{
    corv::notify::Event event = corv::notify::Event::Ready;
    corv::notify::Channel channel = corv::notify::Channel::Sms;
    bool active = false;
    int days = 0;    // "Просрочен": days after the due date
    QString subject; // e-mail only
    QString body;
};

/** The events in the order the settings offer them: "Готов", "Принят", "Просрочен". */
QList<corv::notify::Event> TemplateEvents();

/** The text offered where the table has no row: inactive, an overdue one after 3 days. */
TemplateRow DefaultTemplate(corv::notify::Event event, corv::notify::Channel channel);

/** Every event and channel, in TemplateEvents() order, SMS before e-mail. */
QList<TemplateRow> ReadTemplates(corv::db::Connection &db);

/**
 * Why the templates cannot be stored ("Готов, SMS: текст длиннее 2000 символов"), empty when
 * they can. An active template needs a text, an active overdue one at least one day.
 */
QString CheckTemplates(const QList<TemplateRow> &rows);

/** Writes every row in the caller's transaction. */
void StoreTemplates(corv::db::Transaction &tx, const QList<TemplateRow> &rows);

/** The latest order (by acceptance date), 0 when there is none. */
int LatestOrderId(corv::db::Connection &db);
/** The latest order of that number ("АА 000123" or "123"), 0 when none or not a number. */
int OrderIdByNumber(corv::db::Connection &db, const QString &number);

/** "Символов: 75, SMS: 2", with the kind of text when it goes as Unicode. */
QString SmsSizeText(const corv::notify::SmsSize &size);
/** "Неизвестное поле: {Имя}" ("Неизвестные поля: …" for several); empty for none. */
QString UnknownFieldsText(const QStringList &names);

} // namespace notify
