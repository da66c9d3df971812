#include "NotifyJournal.h"

#include "NotifyOutbox.h"
#include "db/Connection.h"

#include <QHash>

namespace notify {

namespace {

QHash<int, corv::notify::OutboxState> &marks()
{
    static QHash<int, corv::notify::OutboxState> m;
    return m;
}

} // namespace

void ReadJournalMarks(corv::db::Connection &db)
{
    // The newest message of each order: the highest key, as the sender writes them in order.
    const corv::db::ResultSet rs = db.select(QStringLiteral(
        "SELECT O.DOCU_ID, O.STATE FROM NOTIFY_OUTBOX O WHERE O.DOCU_ID IS NOT NULL AND O.ID = "
        "(SELECT MAX(L.ID) FROM NOTIFY_OUTBOX L WHERE L.DOCU_ID = O.DOCU_ID)"));
    QHash<int, corv::notify::OutboxState> read;
    read.reserve(rs.rows.size());
    for (const QVariantList &row : rs.rows)
        read.insert(row.value(0).toInt(), corv::notify::OutboxState(row.value(1).toInt()));
    marks().swap(read);
}

void ClearJournalMarks()
{
    marks().clear();
}

QString JournalMark(int docuId)
{
    const auto it = marks().constFind(docuId);
    if (it == marks().cend())
        return QString();
    switch (*it) {
    case corv::notify::OutboxState::Sent:
        return QStringLiteral("✉");
    case corv::notify::OutboxState::Waiting:
    case corv::notify::OutboxState::Sending:
        return QStringLiteral("✉…");
    case corv::notify::OutboxState::Failed:
        return QStringLiteral("✉!");
    case corv::notify::OutboxState::Cancelled:
        break;
    }
    return QString();
}

} // namespace notify
