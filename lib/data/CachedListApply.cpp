// The change log of a cached list: storing it into the database and discarding it.
#include "data/CachedList.h"
#include "data/CachedListImpl.h"
#include "data/DataError.h"
#include "db/DatabaseFile.h"

#include <QSet>
#include <unordered_map>

namespace corv::data {

QString rowChangedElsewhereText()
{
    return QStringLiteral("Запись не найдена или изменена другим пользователем");
}

using Status = CachedList::Row::Status;

namespace {

/** Statement texts an apply keeps prepared at once. */
constexpr size_t MaxPrepared = 32;

/** One statement of an apply, built from a logged row. */
struct Statement
{
    QString sql;
    // The V and W values share this list, and each name takes its number from the list's size, so
    // no name occurs twice in a statement.
    db::Params params;
    bool empty = false; // an update that changes no column: nothing to send
};

QList<const Field *> updateFields(const std::vector<std::unique_ptr<Field>> &fields)
{
    QList<const Field *> result;
    for (const auto &f : fields) {
        if (f->inUpdate())
            result.append(f.get());
    }
    return result;
}

/**
 * WHERE that finds the row by every value it had when read. Blobs cannot be compared and
 * stay out; a list without any comparable column cannot find its rows at all.
 */
QString whereClause(const CachedList::Impl &d, const QList<const Field *> &fields,
                    const CachedList::Row &row, db::Params &params)
{
    QStringList terms;
    for (const Field *f : fields) {
        const int i = CachedList::Impl::column(*f);
        if (f->type() == FieldType::Blob || d.isUnknown(row, i))
            continue;
        const QString column = db::quoteIdentifier(f->columnName());
        const QVariant v = d.get(row.original, i);
        if (!v.isValid()) {
            terms.append(column + QStringLiteral(" IS NULL"));
        } else {
            const QString name = QStringLiteral("W%1").arg(params.size());
            terms.append(column + QStringLiteral(" = :") + name);
            params.append({name, v});
        }
    }
    if (terms.isEmpty())
        throw DataError(QStringLiteral("У списка нет столбцов таблицы, по которым можно найти "
                                       "запись: изменения сохранить нельзя"));
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

/** The name of the n-th value of a statement, made once. */
QString valueName(qsizetype n)
{
    thread_local std::vector<QString> names;
    while (qsizetype(names.size()) <= n)
        names.push_back(QStringLiteral("V%1").arg(names.size()));
    return names[size_t(n)];
}

/**
 * Statement texts of inserts by their form (which columns are null): the rows of an import
 * share a few, so each text is made once an apply, not once a row.
 */
using InsertTexts = QHash<QByteArray, QString>;

Statement buildStatement(const CachedList::Impl &d, const QList<const Field *> &fields,
                         const CachedList::Row &row, InsertTexts *insertTexts = nullptr)
{
    Statement st;
    switch (row.status) {
    case Status::Inserted: {
        // Null columns are left out, so that defaults and triggers fill them.
        QByteArray form(fields.size(), '0');
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QVariant v = d.get(row.values, CachedList::Impl::column(*fields[i]));
            if (!v.isValid())
                continue;
            form[i] = '1';
            st.params.append({valueName(st.params.size()), v});
        }
        if (insertTexts) {
            const auto it = insertTexts->constFind(form);
            if (it != insertTexts->cend()) {
                st.sql = *it;
                break;
            }
        }
        QStringList columns, values;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (form[i] != '1')
                continue;
            columns.append(db::quoteIdentifier(fields[i]->columnName()));
            values.append(QLatin1Char(':') + valueName(values.size()));
        }
        const QString target = db::quoteIdentifier(d.updateTable);
        st.sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(target, columns.join(QStringLiteral(", ")),
                                              values.join(QStringLiteral(", ")));
        if (insertTexts)
            insertTexts->insert(form, st.sql);
        break;
    }
    case Status::Modified: {
        QStringList sets;
        for (const Field *f : fields) {
            const int column = CachedList::Impl::column(*f);
            if (d.same(row.values, row.original, column))
                continue;
            const QVariant v = d.get(row.values, column);
            const QString name = valueName(st.params.size());
            sets.append(db::quoteIdentifier(f->columnName()) + QStringLiteral(" = :") + name);
            st.params.append({name, v});
        }
        if (sets.isEmpty()) {
            st.empty = true;
            break;
        }
        st.sql = QStringLiteral("UPDATE %1 SET %2")
                     .arg(db::quoteIdentifier(d.updateTable), sets.join(QStringLiteral(", ")));
        st.sql += whereClause(d, fields, row, st.params);
        break;
    }
    case Status::Deleted:
        st.sql = QStringLiteral("DELETE FROM %1").arg(db::quoteIdentifier(d.updateTable));
        st.sql += whereClause(d, fields, row, st.params);
        break;
    case Status::Unchanged:
        st.empty = true;
        break;
    }
    return st;
}

ApplyError::Change changeOf(Status status)
{
    switch (status) {
    case Status::Inserted:
        return ApplyError::Change::Insert;
    case Status::Deleted:
        return ApplyError::Change::Delete;
    default:
        return ApplyError::Change::Update;
    }
}

} // namespace

bool CachedList::hasPendingChanges() const
{
    return !d->log.isEmpty();
}

int CachedList::pendingChangeCount() const
{
    return int(d->log.size());
}

/** Statement handles by their text, and the texts of the inserts by their form. */
struct CachedList::StatementCache::Impl
{
    std::unordered_map<QString, std::unique_ptr<db::PreparedStatement>> prepared;
    InsertTexts insertTexts;
};

CachedList::StatementCache::StatementCache() : d(std::make_unique<Impl>()) {}

CachedList::StatementCache::~StatementCache() = default;

namespace {

/** Writes one logged row's change; the refusal when the database refuses it. */
std::optional<ApplyError> writeRow(const CachedList::Impl &d, const QList<const Field *> &fields,
                                   const CachedList::Row &row, db::Transaction &tx,
                                   CachedList::StatementCache::Impl &cache)
{
    const Statement st = buildStatement(d, fields, row, &cache.insertTexts);
    if (st.empty)
        return std::nullopt;
    auto refused = [&](db::DatabaseError error) {
        ApplyError e{changeOf(row.status), int(d.view.indexOf(const_cast<CachedList::Row *>(&row))),
                     QVariant(), std::move(error), row.serial};
        const Field *key = d.keyField();
        if (key && key->kind() == FieldKind::Data) {
            const detail::Cells &values =
                row.status == Status::Inserted ? row.values : row.original;
            e.id = d.get(values, CachedList::Impl::column(*key));
        }
        return e;
    };
    try {
        auto found = cache.prepared.find(st.sql);
        if (found == cache.prepared.end()) {
            // Updates differ in the columns they change: the handles held stay few.
            if (cache.prepared.size() >= MaxPrepared)
                cache.prepared.clear();
            found =
                cache.prepared.emplace(st.sql, std::make_unique<db::PreparedStatement>(tx, st.sql))
                    .first;
        }
        const int count = found->second->execute(st.params);
        if (count != 1) {
            const QString text =
                count > 1 ? QStringLiteral("Изменение затронуло бы несколько записей таблицы "
                                           "%1, поэтому оно не выполнено")
                                .arg(d.updateTable)
                          : rowChangedElsewhereText();
            return refused(db::DatabaseError(db::DatabaseError::Kind::Refused, text));
        }
    } catch (const db::DatabaseError &error) {
        return refused(error);
    }
    return std::nullopt;
}

} // namespace

std::optional<ApplyError> CachedList::applyUpdates(db::Transaction &tx)
{
    d->complete(*this);
    d->finishEdit(*this);
    d->applied.clear();
    if (d->log.isEmpty())
        return std::nullopt;
    if (d->updateTable.isEmpty())
        throw DataError(QStringLiteral("Список не связан с таблицей базы данных: изменения "
                                       "сохранить нельзя"));
    const QList<const Field *> fields = updateFields(d->fields);
    QList<Impl::Applied> applied;
    applied.reserve(d->log.size());
    // Rows of one form (every row of an import) share one statement text: it is prepared once.
    StatementCache cache;
    for (const RowPtr &row : std::as_const(d->log)) {
        if (auto error = writeRow(*d, fields, *row, tx, *cache.d))
            return error;
        applied.append({row, row->status, row->values});
    }
    d->applied = std::move(applied);
    return std::nullopt;
}

std::optional<ApplyError> CachedList::writeCurrentRow(db::Transaction &tx, StatementCache &cache)
{
    d->complete(*this);
    if (d->editing())
        post();
    Row *current = d->currentRow();
    if (!current || !current->logged)
        return std::nullopt;
    if (d->updateTable.isEmpty())
        throw DataError(QStringLiteral("Список не связан с таблицей базы данных: изменения "
                                       "сохранить нельзя"));
    const RowPtr row = d->shared(current);
    std::optional<ApplyError> error = writeRow(*d, updateFields(d->fields), *row, tx, *cache.d);
    // Stored (or refused and to be rolled back): the list no longer holds the change.
    row->logged = false;
    if (!d->log.isEmpty() && d->log.last() == row)
        d->log.removeLast();
    else
        d->log.removeOne(row);
    const int pos = d->current;
    if (row->status == Status::Inserted) {
        if (!d->rows.isEmpty() && d->rows.last() == row)
            d->rows.removeLast();
        else
            d->rows.removeOne(row);
        d->removeFromView(*this, pos);
    } else {
        row->values = row->original;
        row->status = Status::Unchanged;
        d->indexes.clear();
        emit rowChanged(pos, -1);
    }
    // The values the row took since its edit began belong to no other row.
    if (d->editMarkRow == row.get()) {
        d->giveBack(d->editMark);
        d->editMarkRow = nullptr;
    }
    return error;
}

std::optional<ApplyError> CachedList::applyUpdates()
{
    d->finishEdit(*this);
    if (d->log.isEmpty())
        return std::nullopt;
    if (!d->connection)
        throw DataError(QStringLiteral("Список не связан с базой данных"));
    db::checkDatabaseFile(*d->connection);
    try {
        db::Transaction tx(*d->connection);
        if (auto error = applyUpdates(tx)) {
            d->applied.clear();
            try {
                tx.rollback();
            } catch (const db::DatabaseError &) {
                // The refusal is the news; a failing rollback ends with the attachment.
            }
            return error;
        }
        tx.commit();
    } catch (const db::DatabaseError &error) {
        d->applied.clear();
        return ApplyError{ApplyError::Change::Update, -1, QVariant(), error, 0};
    }
    commitUpdates();
    return std::nullopt;
}

void CachedList::commitUpdates()
{
    // Rows leave the list and the log in one pass each at the end, not one search per row.
    QSet<const Row *> deleted;
    bool anyStored = false, anyDropped = false;
    for (const Impl::Applied &a : std::as_const(d->applied)) {
        Row *row = a.row.get();
        // An applied row leaves the log before its commit only with the list (an insert
        // deleted meanwhile).
        if (!row->logged)
            continue;
        if (a.status == Status::Deleted) {
            if (row->status == Status::Deleted) {
                row->logged = false;
                d->unknown.remove(row);
                deleted.insert(row);
                anyDropped = true;
            }
            continue;
        }
        row->original = a.values;
        QList<bool> unknown(a.values.size());
        for (int i = 0; i < a.values.size(); ++i) {
            const bool unwritten = a.values.isNull(i);
            unknown[i] = unwritten && (a.status == Status::Inserted || d->isUnknown(*row, i));
        }
        if (unknown.contains(true)) {
            d->unknown.insert(row, unknown);
            row->hasUnknown = true;
        } else if (row->hasUnknown) {
            d->unknown.remove(row);
            row->hasUnknown = false;
        }
        if (row->status == Status::Deleted)
            continue; // deleted after it was applied: the deletion stays pending
        bool same = row->values.size() == a.values.size();
        for (int i = 0; same && i < a.values.size(); ++i)
            same = d->same(row->values, a.values, i);
        if (same) {
            row->status = Status::Unchanged;
            row->logged = false;
            anyStored = true;
        } else {
            // Changed again after the apply: now an update of the stored row.
            row->status = Status::Modified;
        }
    }
    d->applied.clear();
    if (anyStored || anyDropped)
        d->log.removeIf([](const RowPtr &r) { return !r->logged; });
    if (anyDropped)
        d->rows.removeIf([&deleted](const RowPtr &r) { return deleted.contains(r.get()); });
}

void CachedList::applyUpdatesOrThrow()
{
    if (auto error = applyUpdates())
        throw error->error;
}

void CachedList::cancelUpdates()
{
    cancel();
    d->applied.clear();
    if (d->log.isEmpty())
        return;
    bool anyInserted = false;
    for (const RowPtr &row : std::as_const(d->log)) {
        row->logged = false;
        if (row->status == Status::Inserted) {
            anyInserted = true;
        } else {
            row->values = row->original;
            row->status = Status::Unchanged;
        }
    }
    d->log.clear();
    // Inserted rows go in one pass: an import cancelled may have added every row.
    if (anyInserted)
        d->rows.removeIf([](const RowPtr &r) { return r->status == Status::Inserted; });
    d->rebuildView(*this);
    emit reset();
    emit currentRowChanged(d->current);
}

namespace {

/** Undoes the logged change of one row: an inserted row goes, others come back as read. */
void revertRow(CachedList::Impl &d, const RowPtr &row)
{
    d.unlogRow(row);
    for (qsizetype i = d.applied.size() - 1; i >= 0; --i) {
        if (d.applied[i].row == row)
            d.applied.removeAt(i);
    }
    if (row->status == Status::Inserted) {
        d.rows.removeOne(row);
    } else {
        row->values = row->original;
        row->status = Status::Unchanged;
    }
    d.indexes.clear();
}

} // namespace

void CachedList::revertRecord()
{
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    // The view has only a bare pointer; the shared one keeps the row alive after revertRow() takes
    // an insert out of the storage and the log.
    const RowPtr row = d->shared(d->currentRow());
    if (!row || row->status == Status::Unchanged)
        return;
    const int pos = d->current;
    revertRow(*d, row);
    // With its old values the row may no longer pass the filter.
    if (!d->rows.contains(row) || !d->accepts(*this, row.get())) {
        d->removeFromView(*this, pos);
        return;
    }
    emit rowChanged(pos, -1);
}

bool CachedList::revertDeleted(const QVariant &id)
{
    const Field *key = d->keyField();
    if (!key || key->kind() != FieldKind::Data)
        return false;
    QString why;
    const auto typed = detail::convertValue(id, key->type(), key->scale(), 0, &why);
    if (!typed)
        return false;
    const detail::Key wanted = detail::keyOf(*typed, key->type());
    d->finishEdit(*this);
    RowPtr found;
    for (const RowPtr &row : std::as_const(d->log)) {
        if (row->status == Status::Deleted &&
            d->keyAt(row->original, Impl::column(*key), key->type()) == wanted) {
            found = row;
            break;
        }
    }
    if (!found)
        return false;
    revertRow(*d, found);
    d->rebuildView(*this);
    const int at = int(d->view.indexOf(found.get()));
    if (at >= 0)
        d->current = at;
    emit reset();
    emit currentRowChanged(d->current);
    return true;
}

// Finds the row by serial, as its place in the view may have moved since the error. Does nothing
// when the change is no longer logged.
void CachedList::revertChange(const ApplyError &error)
{
    d->finishEdit(*this);
    RowPtr found;
    for (const RowPtr &row : std::as_const(d->log)) {
        if (row->serial == error.rowSerial) {
            found = row;
            break;
        }
    }
    if (!found)
        return;
    const int pos = int(d->view.indexOf(found.get()));
    if (pos >= 0) {
        // A shown row is reverted through the cursor, which moves to it, so views need no reset.
        setCurrentRow(pos);
        revertRecord();
        return;
    }
    revertRow(*d, found);
    d->rebuildView(*this);
    emit reset();
    emit currentRowChanged(d->current);
}

} // namespace corv::data
