#include "DocuSave.h"

#include "OrderFieldNames.h"
#include "SoputTovar.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/DatabaseFile.h"
#include "notify/SendQueue.h"

using corv::data::CachedList;

QString RefusedOrderMessage()
{
    return QStringLiteral(
        "Документ не сохранен: пока он был открыт, его изменили или удалили на другом рабочем "
        "месте.\nВаши изменения остались в окне документа. Чтобы увидеть документ таким, "
        "каким он сохранен, закройте окно без сохранения и откройте документ снова.");
}

namespace {

/** Throws a refusal of `list` the way the operator should read it. */
[[noreturn]] void throwRefusal(const corv::data::ApplyError &refusal)
{
    if (refusal.error.kind() == corv::db::DatabaseError::Kind::Refused)
        throw corv::AppError(RefusedOrderMessage());
    throw refusal.error;
}

// The name must match the one in the ROLLBACK TO SAVEPOINT statement in StoreDocu.
const QString WriteOffSavepoint = QStringLiteral("SAVEPOINT WRITE_OFF");

} // namespace

namespace {

/** The "Принят" message, once the order has its customer; it never keeps the order from being
 *  stored: a failure undoes only its own rows, and the next store tries again. */
void queueAcceptedMessages(corv::db::Connection &connection, corv::db::Transaction &tx,
                           const CachedList &docu)
{
    const QVariant id =
        docu.currentRow() >= 0 ? docu.valueAt(docu.currentRow(), QStringLiteral("ID")) : QVariant();
    if (!id.isValid())
        return;
    connection.execute(tx, QStringLiteral("SAVEPOINT NOTIFY_ACCEPTED"));
    try {
        notify::QueueAcceptedMessages(tx, id.toInt());
    } catch (const corv::db::DatabaseError &e) {
        if (corv::db::isConflict(e))
            throw;
        connection.execute(tx, QStringLiteral("ROLLBACK TO SAVEPOINT NOTIFY_ACCEPTED"));
    }
}

std::exception_ptr storeOnce(corv::db::Connection &connection, CachedList &docu, CachedList &items,
                             CachedList &services, const StoreStep &writeOff)
{
    CachedList *const lists[] = {&docu, &items, &services};
    std::exception_ptr writeOffError;
    {
        corv::db::Transaction tx(connection);
        for (CachedList *list : lists) {
            if (std::optional<corv::data::ApplyError> refusal = list->applyUpdates(tx)) {
                tx.rollback();
                throwRefusal(*refusal);
            }
        }
        queueAcceptedMessages(connection, tx, docu);
        if (writeOff) {
            connection.execute(tx, WriteOffSavepoint);
            try {
                writeOff(tx);
            } catch (const corv::db::DatabaseError &e) {
                // A conflict is tried again with the order, never stored without it.
                if (corv::db::isConflict(e)) {
                    tx.rollback();
                    throw;
                }
                writeOffError = std::current_exception();
            } catch (...) {
                writeOffError = std::current_exception();
            }
            if (writeOffError) {
                // The order the operator typed is kept; only the write-off's work goes. If
                // even that cannot be undone, nothing is stored and the first error counts.
                try {
                    connection.execute(tx, QStringLiteral("ROLLBACK TO SAVEPOINT WRITE_OFF"));
                } catch (...) {
                    tx.rollback();
                    std::rethrow_exception(writeOffError);
                }
            }
        }
        tx.commit();
    }
    // Only after the commit: a failed commit leaves every change pending for another try.
    for (CachedList *list : lists)
        list->commitUpdates();
    return writeOffError;
}

} // namespace

std::exception_ptr StoreDocu(corv::db::Connection &connection, CachedList &docu, CachedList &items,
                             CachedList &services, const StoreStep &writeOff)
{
    corv::db::checkDatabaseFile(connection);
    // Every change is still pending after a failed try, so the same store can run again.
    return corv::db::retryConflictOnce(
        [&] { return storeOnce(connection, docu, items, services, writeOff); });
}

void DeleteDocu(corv::db::Connection &connection, CachedList &docu)
{
    corv::db::checkDatabaseFile(connection);
    const int id = docu.fieldByName(DocuField::ID).asInt();
    docu.deleteRecord();
    {
        corv::db::Transaction tx(connection);
        DeleteWriteOffs(connection, tx, id);
        if (std::optional<corv::data::ApplyError> refusal = docu.applyUpdates(tx)) {
            tx.rollback();
            throw refusal->error;
        }
        tx.commit();
    }
    docu.commitUpdates();
}

std::exception_ptr WriteOffNotStored(const std::exception_ptr &error)
{
    const QString head =
        QStringLiteral("Квитанция сохранена, но сопутствующие товары по ней не списаны со "
                       "склада. Сохраните квитанцию еще раз, когда причина будет устранена.\n"
                       "Причина: ");
    try {
        std::rethrow_exception(error);
    } catch (const corv::db::DatabaseError &e) {
        corv::db::DatabaseError out(e.kind() == corv::db::DatabaseError::Kind::Server
                                        ? corv::db::DatabaseError::Kind::Client
                                        : e.kind(),
                                    head + e.message(), e.serverLines(), e.sqlCode(), e.gdsCode());
        out.setDetails(e.codes(), e.osError());
        return std::make_exception_ptr(out);
    } catch (const corv::AppError &e) {
        return std::make_exception_ptr(corv::AppError(head + e.message()));
    } catch (...) {
        return std::current_exception();
    }
}

int NextLineNum(const CachedList &lines)
{
    const int count = lines.recordCount();
    if (count == 0)
        return 1;
    return lines.valueAt(count - 1, MovesField::NUM).toInt() + 1;
}

QList<int> ServiceIds(const CachedList &services)
{
    QList<int> ids;
    for (int row = 0, n = services.recordCount(); row < n; ++row)
        ids << services.valueAt(row, UMovesField::USLUGA_ID).toInt();
    return ids;
}
