/*
 * Holds a list's rows in memory, lets callers walk, search, filter and edit them, and logs the
 * changes to stored data. d->rows owns the rows, including stored ones marked deleted, while
 * d->view points to those that are shown; row numbers, the current row and the search indexes all
 * refer to the view. An edit runs from edit(), append() or insert() to post() or cancel(), and
 * moving to another row or changing the filter finishes it first. Rows of an incremental open may
 * still be outstanding, so operations that need the whole list call complete() beforehand.
 */
#include "data/CachedList.h"

#include "data/CachedListImpl.h"
#include "data/DataError.h"

#include <QSet>
#include <algorithm>

namespace corv::data {

using detail::convertValue;
using Status = CachedList::Row::Status;

// ---- Impl ---------------------------------------------------------------------------------

int CachedList::Impl::findRow(const Field &field, const QVariant &value) const
{
    // A search answers for every row: the rest of an incremental open comes first.
    complete(field.list());
    QString why;
    // The value sought is brought to the field's own type and scale first, so that both sides of
    // the comparison have the same form. One that cannot be converted matches no row.
    const auto typed = convertValue(value, field.type(), field.scale(), 0, &why);
    if (!typed)
        return -1;
    const detail::Key key = detail::keyOf(*typed, field.type());
    // Lookup and calculated values can change without any change to this list's rows, so they get
    // no index and are worked out again row by row.
    if (field.kind() != FieldKind::Data) {
        for (int r = 0; r < view.size(); ++r) {
            const auto v = convertValue(field.valueAt(r), field.type(), field.scale(), 0, &why);
            if (v && detail::keyOf(*v, field.type()) == key)
                return r;
        }
        return -1;
    }
    // A plain number (not a Decimal, whose key carries its scale) goes to the numbers.
    const auto plain = [](const detail::Key &k) { return k.tag == 1 && k.text.isEmpty(); };
    // An index is built at the first search of a field and kept until the view or the values
    // change. It maps a key to its row in the view: values 7, 3, 7 give 7 to row 0 and 3 to row 1,
    // so a search for 7 answers 0 and one for 9 answers -1. It is filed under the field's index,
    // which is why renumbering the fields must clear all indexes.
    auto it = indexes.find(field.index());
    if (it == indexes.end()) {
        Index index;
        const int column = field.m_column;
        if (field.type() == FieldType::Integer || field.type() == FieldType::BigInt)
            index.numbers.reserve(view.size());
        for (int r = 0; r < view.size(); ++r) {
            detail::Key k = keyAt(view[r]->values, column, field.type());
            // The first of equal keys wins.
            if (plain(k)) {
                if (!index.numbers.contains(k.number))
                    index.numbers.insert(k.number, r);
            } else if (!index.others.contains(k))
                index.others.insert(std::move(k), r);
        }
        it = indexes.insert(field.index(), std::move(index));
    }
    return plain(key) ? it->numbers.value(key.number, -1) : it->others.value(key, -1);
}

Field *CachedList::Impl::keyField() const
{
    const auto it = fieldIndex.find(keyFieldName.toUpper());
    return it == fieldIndex.end() ? nullptr : fields[*it].get();
}

// The filter is called with row 0 whichever row is tested; the row itself is in `probe`, as it may
// not be in the view yet. `probe` must be null again on every way out, an exception included.
bool CachedList::Impl::accepts(const CachedList &q, const Row *row)
{
    if (!filter)
        return true;
    probe = row;
    bool accepted = false;
    try {
        accepted = filter(q, 0);
    } catch (...) {
        probe = nullptr;
        throw;
    }
    probe = nullptr;
    return accepted;
}

void CachedList::Impl::writePending()
{
    std::erase_if(pendingWriters, [](const PendingWriter &w) { return w.owner.isNull(); });
    // A writer may add or drop writers (a control rebuilt): run a copy.
    const auto writers = pendingWriters;
    // The owner is tested again before each call, because a writer that ran earlier in this loop
    // may have destroyed it.
    for (const auto &w : writers) {
        if (w.owner)
            w.write();
    }
}

// The writer stays registered and runs each time an edit is finished or posted, until its owner is
// destroyed. A null owner counts as destroyed, so its writer would be dropped before its first
// run.
void CachedList::addPendingWriter(QObject *owner, std::function<void()> write)
{
    d->pendingWriters.push_back({owner, std::move(write)});
}

void CachedList::Impl::finishEdit(CachedList &q)
{
    if (!editing())
        return;
    writePending(); // bound widgets write what they hold
    // A writer may itself have posted or cancelled the edit.
    if (!editing())
        return;
    // post() throws when a required field is empty; the edit then stays open and the caller's move
    // does not happen. An untouched edit is cancelled, so an appended row that nobody filled in
    // disappears again.
    if (modified)
        q.post();
    else
        q.cancel();
}

// Emits no signal; setFilter() and moveCurrentRow() do that afterwards.
void CachedList::Impl::rebuildView(CachedList &q)
{
    Row *cur = currentRow();
    const int oldIndex = current;
    Row *inserting = state == State::Insert ? cur : nullptr;
    view.clear();
    for (const RowPtr &r : std::as_const(rows)) {
        if (r->status == Status::Deleted)
            continue;
        // The row being inserted stays visible whatever the filter says, as its values are not
        // complete yet.
        if (r.get() == inserting || accepts(q, r.get()))
            view.append(r.get());
    }
    // The indexes hold positions in the old view.
    indexes.clear();
    // The current row is followed to its new position. If it has left the view, the row now at the
    // old position takes over, within bounds: old position 5 in a view of 3 rows gives 2.
    int now = cur ? int(view.indexOf(cur)) : -1;
    if (now < 0 && !view.isEmpty())
        now = std::clamp(oldIndex, 0, int(view.size()) - 1);
    current = view.isEmpty() ? -1 : now;
    eof = view.isEmpty();
}

// Takes the row out of the view only; its place in d->rows is the caller's matter. With current 4,
// removing row 2 gives current 3, still the same row. Removing the last row while it is current
// gives the one before it, or -1 when none is left.
void CachedList::Impl::removeFromView(CachedList &q, int pos)
{
    const int before = current;
    view.removeAt(pos);
    indexes.clear();
    if (current > pos)
        --current;
    else if (current >= view.size())
        current = int(view.size()) - 1;
    emit q.rowRemoved(pos);
    // When the current row itself goes, the number may stay the same while another row moves into
    // it, so `before == pos` has to count as a change too.
    if (before == pos || before != current)
        emit q.currentRowChanged(current);
}

// ---- construction and source --------------------------------------------------------------

CachedList::CachedList(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
CachedList::~CachedList() = default;

void CachedList::setConnection(db::Connection *connection)
{
    d->connection = connection;
}

db::Connection *CachedList::connection() const
{
    return d->connection;
}

void CachedList::setSql(const QString &sql)
{
    d->sql = sql;
}

QString CachedList::sql() const
{
    return d->sql;
}

// Names that differ only in letter case are one parameter, which keeps the spelling of the first
// call.
void CachedList::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : d->params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    d->params.append({name, value});
}

void CachedList::clearParams()
{
    d->params.clear();
}

QVariant CachedList::param(const QString &name) const
{
    for (const auto &p : d->params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return QVariant();
}

void CachedList::setUpdateTable(const QString &table)
{
    d->updateTable = table;
    // Only columns read from that table are written to it. When two fields come from one
    // column (an alias beside the column), one of them writes it: the one named like the
    // column, else the first.
    QSet<QString> taken;
    // The first pass marks fields named like their column, the second the rest. With TITLE and
    // NAME both read from column NAME, the first pass marks NAME, and the second finds the column
    // taken and skips TITLE. Only fields present at the call are considered, and an empty table
    // name leaves none marked.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &f : d->fields) {
            if (f->kind() != FieldKind::Data)
                continue;
            // Only the first pass resets the marks; doing so in the second would wipe what the
            // first had chosen.
            if (pass == 0)
                f->m_fromUpdateTable = false;
            const bool sameName = f->name().compare(f->columnName(), Qt::CaseInsensitive) == 0;
            const QString column = f->columnName().toUpper();
            if ((pass == 0) != sameName || table.isEmpty() || taken.contains(column) ||
                f->m_relation.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            taken.insert(column);
            f->m_fromUpdateTable = true;
        }
    }
}

QString CachedList::updateTable() const
{
    return d->updateTable;
}

void CachedList::setKeyFieldName(const QString &name)
{
    d->keyFieldName = name;
}

QString CachedList::keyFieldName() const
{
    return d->keyFieldName;
}

void CachedList::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool CachedList::isReadOnly() const
{
    return d->readOnly;
}

// ---- fields -------------------------------------------------------------------------------

namespace {

void requireNewName(const CachedList &list, const QString &name)
{
    if (list.findField(name))
        throw DataError(QStringLiteral("Поле «%1» уже есть в списке").arg(name));
}

} // namespace

Field &CachedList::addDataField(const QString &name, FieldType type, int size)
{
    if (d->open)
        throw DataError(QStringLiteral("Поле «%1» нельзя добавить в открытый список").arg(name));
    requireNewName(*this, name);
    // Declared fields keep the order of their declaration, which grids show; the columns a
    // list takes from its query come before the lookup and calculated fields declared for it.
    // Row values stay dense either way (m_column).
    bool autoList = true;
    for (const auto &f : d->fields)
        autoList = autoList && (f->kind() != FieldKind::Data || f->m_autoCreated);
    int at = int(d->fields.size());
    // True while no data field was declared by hand, so also when there is none yet. With two
    // query fields followed by a lookup field, the new one goes to position 2, before the lookup;
    // otherwise it goes to the end.
    if (autoList) {
        at = 0;
        while (at < int(d->fields.size()) && d->fields[at]->kind() == FieldKind::Data)
            ++at;
    }
    auto *f = new Field(this, at, name, FieldKind::Data, type);
    f->m_size = size;
    f->m_column = d->dataCount++;
    d->fields.insert(d->fields.begin() + at, std::unique_ptr<Field>(f));
    // An insertion in the middle shifts the fields behind it, so positions and the name map are
    // built anew.
    for (int i = 0; i < int(d->fields.size()); ++i)
        d->fields[i]->m_index = i;
    d->fieldIndex.clear();
    for (int i = 0; i < int(d->fields.size()); ++i)
        d->fieldIndex.insert(d->fields[i]->name().toUpper(), i);
    d->indexes.clear();
    // The reference survives later insertions, since the container moves only the pointers, not
    // the Field objects.
    return *f;
}

void CachedList::clearQueryFields()
{
    if (d->open)
        throw DataError(QStringLiteral("Поля открытого списка нельзя сбросить"));
    auto &fields = d->fields;
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [](const std::unique_ptr<Field> &f) {
                                    return f->kind() == FieldKind::Data && f->m_autoCreated;
                                }),
                 fields.end());
    // The remaining data fields close ranks: if columns 0 and 2 stay and 1 goes, they become 0 and
    // 1. References to the removed fields are invalid from here on.
    int column = 0;
    d->fieldIndex.clear();
    for (int i = 0; i < int(fields.size()); ++i) {
        fields[i]->m_index = i;
        if (fields[i]->kind() == FieldKind::Data)
            fields[i]->m_column = column++;
        d->fieldIndex.insert(fields[i]->name().toUpper(), i);
    }
    d->dataCount = column;
    d->indexes.clear();
}

// Allowed on an open list, unlike a data field, because the rows store nothing for it. It goes to
// the end, so no other field changes its index. The three field names are only stored here, not
// checked.
Field &CachedList::addLookupField(const QString &name, FieldType type, CachedList *lookupList,
                                  const QString &keyField, const QString &lookupKeyField,
                                  const QString &lookupResultField, int size)
{
    requireNewName(*this, name);
    auto *f = new Field(this, int(d->fields.size()), name, FieldKind::Lookup, type);
    f->m_size = size;
    f->m_lookupList = lookupList;
    f->m_keyField = keyField;
    f->m_lookupKeyField = lookupKeyField;
    f->m_lookupResultField = lookupResultField;
    d->fields.emplace_back(f);
    d->fieldIndex.insert(name.toUpper(), f->m_index);
    return *f;
}

Field &CachedList::addCalculatedField(const QString &name, FieldType type,
                                      std::function<QVariant(const CachedList &, int row)> calc,
                                      int size)
{
    requireNewName(*this, name);
    auto *f = new Field(this, int(d->fields.size()), name, FieldKind::Calculated, type);
    f->m_size = size;
    f->m_calc = std::move(calc);
    d->fields.emplace_back(f);
    d->fieldIndex.insert(name.toUpper(), f->m_index);
    return *f;
}

int CachedList::fieldCount() const
{
    return int(d->fields.size());
}

Field &CachedList::field(int index) const
{
    return *d->fields.at(index);
}

Field &CachedList::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw DataError(QStringLiteral("В списке нет поля «%1»").arg(name));
}

Field *CachedList::findField(const QString &name) const
{
    const auto it = d->fieldIndex.find(name.toUpper());
    return it == d->fieldIndex.end() ? nullptr : d->fields[*it].get();
}

QList<Field *> CachedList::visibleFields() const
{
    QList<Field *> result;
    for (const auto &f : d->fields) {
        if (f->isVisible())
            result.append(f.get());
    }
    return result;
}

// ---- open / close -------------------------------------------------------------------------

void CachedList::close()
{
    d->fetch.reset();
    d->fetchError = nullptr;
    if (!d->open)
        return;
    // An open edit is not finished here: it is dropped together with the logged changes.
    d->open = false;
    d->state = State::Inactive;
    d->rows.clear();
    d->view.clear();
    d->clearLog();
    d->applied.clear();
    d->indexes.clear();
    d->backup = detail::Cells();
    d->clearValues();
    d->modified = false;
    d->current = -1;
    d->eof = true;
    // The signals come only after everything is cleared, so a slot that asks the list finds it
    // closed and empty.
    emit reset();
    emit closed();
    emit stateChanged(d->state);
    emit currentRowChanged(-1);
}

bool CachedList::isOpen() const
{
    return d->open;
}

void CachedList::reopen()
{
    close();
    open();
}

void CachedList::reopenKeepId()
{
    QVariant id;
    // The key has to be read before reopen(), which discards the rows.
    if (Field *key = d->keyField())
        id = key->value();
    reopen();
    if (!id.isValid() || !locate(d->keyFieldName, id))
        first();
}

// ---- navigation ---------------------------------------------------------------------------

int CachedList::recordCount() const
{
    // The count is taken only after the rest of an incremental open is in. Rows that are deleted
    // or filtered out are not part of it.
    d->complete(*this);
    return int(d->view.size());
}

int CachedList::currentRow() const
{
    return d->current;
}

void CachedList::setCurrentRow(int row)
{
    if (!d->open)
        return;
    // A number beyond the view may belong to a row that has not been fetched yet.
    if (row >= d->view.size())
        d->complete(*this);
    if (d->view.isEmpty()) {
        d->eof = true;
        return;
    }
    row = std::clamp(row, 0, int(d->view.size()) - 1);
    // Going to the row that is already current leaves an open edit open and only takes the list
    // off its end.
    if (row == d->current) {
        d->eof = false;
        return;
    }
    // The target is remembered as a row, not as a number, because finishing the edit can shift
    // positions: when an untouched row inserted at 2 is cancelled, the row that was at 4 is found
    // at 3.
    Row *target = d->view[row];
    d->finishEdit(*this);
    // Finishing an edit may move rows; where it did not, the row is still at its place, and a
    // walk over every row stays linear.
    int now = row < d->view.size() && d->view[row] == target ? row : int(d->view.indexOf(target));
    if (now < 0)
        now = std::clamp(row, 0, int(d->view.size()) - 1);
    d->eof = d->view.isEmpty();
    // Finishing the edit may already have made this row current and said so; the signal is not
    // repeated then.
    if (now != d->current) {
        d->current = now;
        emit currentRowChanged(now);
    }
}

void CachedList::first()
{
    setCurrentRow(0);
    d->eof = d->view.isEmpty();
}

void CachedList::last()
{
    d->complete(*this);
    setCurrentRow(int(d->view.size()) - 1);
}

void CachedList::next()
{
    if (d->current + 1 >= d->view.size())
        d->complete(*this);
    if (d->current + 1 < d->view.size()) {
        setCurrentRow(d->current + 1);
    } else {
        // Beyond the last row the current row stays where it is and only `eof` is set, so a loop
        // of atEnd() and next() handles the last row once and then stops.
        d->finishEdit(*this);
        d->eof = true;
    }
}

void CachedList::prior()
{
    // On the first row nothing moves, and an open edit goes on.
    if (d->current > 0)
        setCurrentRow(d->current - 1);
    else
        d->eof = d->view.isEmpty();
}

bool CachedList::atEnd() const
{
    if (d->eof || d->view.isEmpty())
        d->complete(*this);
    return d->eof || d->view.isEmpty();
}

bool CachedList::locate(const QString &fieldName, const QVariant &value)
{
    const int row = findRow(fieldName, value);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

int CachedList::findRow(const QString &fieldName, const QVariant &value) const
{
    return d->findRow(fieldByName(fieldName), value);
}

QVariant CachedList::valueAt(int row, const QString &fieldName) const
{
    return fieldByName(fieldName).valueAt(row);
}

// ---- view maintenance ---------------------------------------------------------------------

void CachedList::setFilter(Filter filter)
{
    d->complete(*this);
    // The edit ends under the old filter, and if post() throws, that filter stays in force. On a
    // closed list the new filter is just kept; an empty one lets every row through.
    d->finishEdit(*this);
    d->filter = std::move(filter);
    if (!d->open)
        return;
    d->rebuildView(*this);
    d->eof = d->view.isEmpty();
    emit reset();
    emit currentRowChanged(d->current);
}

bool CachedList::isFiltered() const
{
    return bool(d->filter);
}

// ---- editing ------------------------------------------------------------------------------

CachedList::State CachedList::state() const
{
    return d->state;
}

static void requireWritable(const CachedList::Impl &d)
{
    if (!d.open)
        throw DataError(QStringLiteral("Список не открыт"));
    if (d.readOnly)
        throw DataError(QStringLiteral("Список только для чтения: изменить его нельзя"));
}

void CachedList::edit()
{
    requireWritable(*d);
    // A list is changed whole: the rows still to come are fetched first.
    d->complete(*this);
    // A repeated call must not renew the backup, or cancel() would return to half-made changes
    // instead of the values before the edit.
    if (d->editing())
        return;
    if (d->view.isEmpty()) {
        append();
        return;
    }
    // cancel() restores these values, and post() compares with them to see whether anything
    // changed.
    d->backup = d->currentRow()->values;
    d->modified = false;
    d->editMark = d->valueMark();
    d->editMarkRow = d->currentRow();
    d->state = State::Edit;
    emit stateChanged(d->state);
    emit afterEdit();
}

static void addRow(CachedList &list, CachedList::Impl &d, bool atEnd)
{
    requireWritable(d);
    d.complete(list);
    // If the earlier edit cannot be posted, this throws before a new row exists.
    d.finishEdit(list);
    auto row = std::allocate_shared<CachedList::Row>(detail::SlabAllocator<CachedList::Row>());
    row->serial = d.nextSerial++;
    row->status = Status::Inserted;
    row->values = d.newCells();
    int pos;
    if (atEnd || d.view.isEmpty()) {
        d.rows.append(row);
        pos = atEnd ? int(d.view.size()) : 0;
        // An empty view does not mean empty rows: deleted or filtered ones may remain, and
        // insert() puts the new row ahead of them.
        if (!atEnd)
            d.rows.move(d.rows.size() - 1, 0);
    } else {
        CachedList::Row *before = d.currentRow();
        // The place is looked up by pointer, as positions in the view and in d->rows differ once
        // rows are hidden. With rows A, B (deleted), C and C current, the new row goes to 2 in
        // d->rows but to 1 in the view.
        const auto at = std::find_if(d.rows.begin(), d.rows.end(),
                                     [before](const RowPtr &r) { return r.get() == before; });
        d.rows.insert(at - d.rows.begin(), row);
        pos = d.current;
    }
    d.view.insert(pos, row.get());
    d.indexes.clear();
    // A new row needs no backup, as cancel() removes it altogether.
    d.backup = detail::Cells();
    d.modified = false;
    d.editMark = d.valueMark();
    d.editMarkRow = row.get();
    d.current = pos;
    d.eof = false;
    d.state = CachedList::State::Insert;
    emit list.rowInserted(pos);
    emit list.currentRowChanged(pos);
    emit list.stateChanged(d.state);
}

void CachedList::append()
{
    addRow(*this, *d, true);
}

void CachedList::insert()
{
    addRow(*this, *d, false);
}

void CachedList::post()
{
    if (!d->editing())
        return;
    d->writePending();
    if (!d->editing())
        return;
    // Checked before anything is altered, so after the exception the edit is still open and the
    // value can be supplied. Lookup and calculated fields are exempt.
    for (const auto &f : d->fields) {
        if (f->kind() == FieldKind::Data && f->isRequired() && f->isNull())
            throw DataError(QStringLiteral("Field '") + f->label() +
                            QStringLiteral("' must have a value"));
    }
    Row *r = d->currentRow();
    const RowPtr shared = d->shared(r);
    if (d->state == State::Insert) {
        // A new row enters the log only here, so cancelling an insert has nothing to take out of
        // it.
        d->logRow(shared);
    } else if (r->status == Status::Unchanged) {
        // Only an Unchanged row is compared; one that is Modified or Inserted was logged by an
        // earlier post() and must not be logged twice. An edit that ends with the old values
        // leaves the row Unchanged and unlogged.
        bool differs = false;
        for (int i = 0; i < d->dataCount && !differs; ++i)
            differs = !d->same(r->values, d->backup, i);
        if (differs) {
            r->status = Status::Modified;
            d->logRow(shared);
        }
    }
    d->backup = detail::Cells();
    d->modified = false;
    d->state = State::Browse;
    emit stateChanged(d->state);
    // A posted row that no longer fits the filter leaves the view.
    if (d->filter && !d->accepts(*this, r))
        d->removeFromView(*this, d->current);
    emit afterPost();
}

void CachedList::cancel()
{
    if (!d->editing())
        return;
    Row *r = d->currentRow();
    if (d->state == State::Edit) {
        r->values = d->backup;
        d->backup = detail::Cells();
        d->modified = false;
        // A search during the edit may have indexed the values that were just taken back.
        d->indexes.clear();
        d->state = State::Browse;
        emit stateChanged(d->state);
        emit rowChanged(d->current, -1);
    } else {
        d->modified = false;
        // Set before the removal, whose signals would otherwise reach slots while the list still
        // counts as editing.
        d->state = State::Browse;
        // Keeps the row alive after d->rows lets go of it, since the view still points to it until
        // the next step.
        const RowPtr keep = d->shared(r);
        d->rows.removeOne(keep);
        d->removeFromView(*this, d->current);
        emit stateChanged(d->state);
    }
    emit afterCancel();
}

// The new order lives in memory only: no row's status changes and nothing is logged. `to` counts
// in the view as it is after an open edit has been finished.
bool CachedList::moveCurrentRow(int to)
{
    d->complete(*this);
    d->finishEdit(*this);
    const int from = d->current;
    if (from < 0 || to < 0 || to >= d->view.size() || to == from)
        return false;
    const RowPtr moving = d->shared(d->view[from]);
    const Row *target = d->view[to];
    // Taken out first, so `at` counts without the moving row. In A B C D, moving A to 2 finds C at
    // 1 in B C D and inserts behind it: B C A D. Moving D to 1 finds B at 1 and inserts before it:
    // A D B C. Either way the row ends at `to`.
    d->rows.removeOne(moving);
    qsizetype at = 0;
    while (at < d->rows.size() && d->rows[at].get() != target)
        ++at;
    // Below the target when moving down, above it when moving up.
    d->rows.insert(to > from ? at + 1 : at, moving);
    d->rebuildView(*this);
    emit reset();
    emit currentRowChanged(d->current);
    return true;
}

void CachedList::deleteRecord()
{
    requireWritable(*d);
    d->complete(*this);
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    // The row regains its posted values, so half-made changes do not go into the deletion.
    if (d->state == State::Edit)
        cancel();
    if (d->view.isEmpty())
        throw DataError(QStringLiteral("Список пуст: удалять нечего"));
    const int pos = d->current;
    Row *r = d->currentRow();
    const auto it =
        std::find_if(d->rows.begin(), d->rows.end(), [r](const RowPtr &p) { return p.get() == r; });
    // A copy, not a reference into the list: it keeps the row alive past the erase() below, while
    // the view still points to it.
    const RowPtr shared = *it;
    if (r->status == Status::Inserted) {
        // Never stored: nothing to tell the database.
        d->unlogRow(shared);
        d->rows.erase(it);
    } else {
        // A Modified row is already in the log, and there the new status alone turns its change
        // into a deletion. The row stays in d->rows, where rebuildView() passes over it.
        if (r->status == Status::Unchanged)
            d->logRow(shared);
        r->status = Status::Deleted;
    }
    d->removeFromView(*this, pos);
}

bool CachedList::isModified() const
{
    return d->modified;
}

} // namespace corv::data
