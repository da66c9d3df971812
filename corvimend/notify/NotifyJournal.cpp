/*
 * Keeps the latest outbox message per order in memory and turns it into one line of text for the
 * journal. ReadJournalMarks replaces the whole map from one query, and JournalText then answers
 * from it without touching the database, so a message sent since that read still shows its old
 * state. The map is a plain static shared by the whole process, with no lock around it, so these
 * functions belong on one thread.
 */
#include "NotifyJournal.h"

#include "NotifyOutbox.h"
#include "db/Connection.h"

#include <QHash>
#include <QLocale>

using corv::notify::Channel;
using corv::notify::OutboxState;

namespace notify {

namespace {

struct Mark
{
    Channel channel = Channel::Sms;
    OutboxState state = OutboxState::Waiting;
    QDateTime sentAt;
    QString error;
};

QHash<int, Mark> &marks()
{
    static QHash<int, Mark> m;
    return m;
}

} // namespace

void ReadJournalMarks(corv::db::Connection &db)
{
    // The newest message of each order: the highest key, as messages are written in order.
    const corv::db::ResultSet rs = db.select(QStringLiteral(
        "SELECT O.DOCU_ID, O.CHANNEL, O.STATE, O.SENT_AT, O.LAST_ERROR FROM NOTIFY_OUTBOX O "
        "WHERE O.DOCU_ID IS NOT NULL AND O.ID = (SELECT MAX(L.ID) FROM NOTIFY_OUTBOX L "
        "WHERE L.DOCU_ID = O.DOCU_ID)"));
    QHash<int, Mark> read;
    read.reserve(rs.rows.size());
    for (const QVariantList &row : rs.rows)
        read.insert(row.value(0).toInt(),
                    Mark{Channel(row.value(1).toInt()), OutboxState(row.value(2).toInt()),
                         row.value(3).toDateTime(), row.value(4).toString().simplified()});
    // The swap comes after the query has succeeded, so a select that throws leaves the earlier
    // marks in place.
    marks().swap(read);
}

void ClearJournalMarks()
{
    marks().clear();
}

QString JournalText(int docuId)
{
    const auto it = marks().constFind(docuId);
    if (it == marks().cend())
        return QString();
    QString state;
    switch (it->state) {
    case OutboxState::Waiting:
        state = QStringLiteral("ожидает отправки");
        break;
    case OutboxState::Sending:
        state = QStringLiteral("отправляется");
        break;
    case OutboxState::Sent:
        state = QStringLiteral("отправлено");
        if (it->sentAt.isValid())
            state += u' ' + QLocale().toString(it->sentAt, QStringLiteral("dd.MM.yyyy HH:mm"));
        break;
    // An error of 80 characters is shown whole; one of 81 becomes its first 79 and an ellipsis.
    case OutboxState::Failed:
        // The row above the grid holds about a hundred characters; the window has the rest.
        state = it->error.isEmpty() ? QStringLiteral("ошибка")
                : it->error.size() > 80
                    ? QStringLiteral("ошибка: ") + it->error.left(79) + QChar(0x2026)
                    : QStringLiteral("ошибка: ") + it->error;
        break;
    case OutboxState::Cancelled:
        state = QStringLiteral("отменено");
        break;
    }
    // One arg call fills both places, so a "%1" inside the error text stays as it is.
    return QStringLiteral("Уведомление (%1): %2").arg(ChannelName(it->channel), state);
}

} // namespace notify
