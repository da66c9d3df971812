#pragma once

#include "data/CachedList.h"
#include "data/Cells.h"
#include "data/FieldValue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <exception>
#include <memory>
#include <vector>

// Private parts of CachedList, shared by its source files.
namespace corv::data {

/**
 * One row of a list: its values now and as the database holds them. Kept small (with its
 * shared pointer's count, one block of 56 bytes from the slabs of detail::takeBlock()): a
 * list may hold a million of them.
 */
struct CachedList::Row : std::enable_shared_from_this<CachedList::Row>
{
    enum class Status : quint8 { Unchanged, Modified, Inserted, Deleted };
    detail::Cells values;
    /**
     * Values as read or last stored; the WHERE of updates and deletes. Empty when inserted.
     * Shares its block with values until the row changes.
     */
    detail::Cells original;
    /** Unique within the list: ties an ApplyError to its row. */
    quint32 serial = 0;
    Status status = Status::Unchanged;
    /** In the change log: a lookup per posted row, where the log may hold every row. */
    bool logged = false;
    /** Has columns of unknown stored value (CachedList::Impl::unknown); few rows have. */
    bool hasUnknown = false;
};

using RowPtr = std::shared_ptr<CachedList::Row>;

struct CachedList::Impl
{
    db::Connection *connection = nullptr;
    QString sql;
    db::Params params;
    QString updateTable;
    QString keyFieldName = QStringLiteral("ID");
    bool readOnly = false;

    std::vector<std::unique_ptr<Field>> fields;
    QHash<QString, int> fieldIndex; // upper-case name -> index
    int dataCount = 0;

    bool open = false;
    State state = State::Inactive;
    /** Every row in storage order; deleted rows stay until their deletion is stored. */
    QList<RowPtr> rows;
    /** Rows shown: not deleted and accepted by the filter (the row being inserted always). */
    QList<Row *> view;
    int current = -1;
    bool eof = true;
    Filter filter;
    /** While a filter runs, every row index reads this row. */
    const Row *probe = nullptr;
    quint32 nextSerial = 1;

    struct PendingWriter
    {
        QPointer<QObject> owner;
        std::function<void()> write;
    };
    std::vector<PendingWriter> pendingWriters;
    /** Lets every live pending writer write; drops those whose owner is gone. */
    void writePending();

    // The edit in progress.
    detail::Cells backup;
    bool modified = false;

    /**
     * Columns whose stored value is not known, of the rows with Row::hasUnknown: an insert
     * left them null for the table's defaults and triggers to fill. They are not compared
     * until the list is read again. An entry counts only while its row has the flag.
     */
    QHash<const Row *, QList<bool>> unknown;
    bool isUnknown(const Row &row, int column) const
    {
        if (!row.hasUnknown)
            return false;
        const auto it = unknown.constFind(&row);
        return it != unknown.cend() && column < it->size() && it->at(column);
    }

    /** Changed rows in the order of their first change; each has Row::logged set. */
    QList<RowPtr> log;
    void logRow(const RowPtr &row)
    {
        if (!row->logged) {
            row->logged = true;
            log.append(row);
        }
    }
    void unlogRow(const RowPtr &row)
    {
        if (row->logged) {
            row->logged = false;
            log.removeOne(row);
        }
    }
    /** Empties the log; its rows stay where they are. */
    void clearLog()
    {
        for (const RowPtr &row : std::as_const(log))
            row->logged = false;
        log.clear();
    }
    struct Applied
    {
        RowPtr row;
        Row::Status status;
        detail::Cells values;
    };
    /** What the last applyUpdates(tx) wrote, for commitUpdates(). */
    QList<Applied> applied;

    /** Per Data field: key -> first row of the view with that value. Built on demand. */
    struct Index
    {
        /** Whole numbers, dates, times, flags: the bulk of the keys looked up. */
        QHash<qint64, int> numbers;
        QHash<detail::Key, int> others;
    };
    mutable QHash<int, Index> indexes;

    // ---- values in their compact form (CachedListValues.cpp) ---------------------------
    /** How the slots of one data column are read: the type and scale at open. */
    struct ColumnStore
    {
        FieldType type = FieldType::String;
        int scale = 0;
    };
    std::vector<ColumnStore> stores;
    /** Texts of the text columns, shared by equal values; slots index them. */
    std::vector<QString> strings;
    /**
     * Texts read as they came (Windows-1251 bytes, one byte a character), for columns whose
     * values mostly differ: no string object each. A slot with ArenaBit holds the chunk, the
     * offset and the length; the text is decoded when it is read.
     */
    std::vector<std::unique_ptr<char[]>> arena;
    size_t arenaUsed = 0;     // bytes taken in the last chunk
    size_t arenaCapacity = 0; // bytes of the last chunk
    static constexpr quint64 ArenaBit = quint64(1) << 63;
    static constexpr int ArenaChunkBits = 20; // chunks of at most 1 MB
    void setBytes(detail::Cells &cells, int column, QByteArrayView bytes);
    QByteArrayView arenaBytes(quint64 slot) const;
    QString textOf(quint64 slot) const;
    /** Values that have no slot form (date-times, blobs, odd scales); boxed slots index them. */
    std::vector<QVariant> boxed;
    /** How far the value stores were filled; what came later can be given back. */
    struct ValueMark
    {
        size_t chunks = 0, used = 0, capacity = 0, strings = 0, boxed = 0;
    };
    ValueMark valueMark() const
    {
        return {arena.size(), arenaUsed, arenaCapacity, strings.size(), boxed.size()};
    }
    /** Forgets the values stored since `mark`: no row may refer to them any more. */
    void giveBack(const ValueMark &mark)
    {
        if (arena.size() < mark.chunks || strings.size() < mark.strings ||
            boxed.size() < mark.boxed)
            return;
        arena.resize(mark.chunks);
        arenaUsed = mark.used;
        arenaCapacity = mark.capacity;
        strings.resize(mark.strings);
        boxed.resize(mark.boxed);
    }
    /** The stores as the last edit found them (set by edit, append and insert), and its row. */
    ValueMark editMark;
    const Row *editMarkRow = nullptr;
    /** Takes the columns' types from the fields; before any row is made. */
    void layoutStores();
    /** Forgets every value (close). */
    void clearValues();
    QVariant get(const detail::Cells &cells, int column) const;
    /** Stores a value of the column's field type (see convertValue). */
    void set(detail::Cells &cells, int column, const QVariant &typed);
    void setText(detail::Cells &cells, int column, const QString &text);
    bool same(const detail::Cells &a, const detail::Cells &b, int column) const;
    detail::Key keyAt(const detail::Cells &cells, int column, FieldType type) const;
    /** The slots' layout of the rows; the last is the one in use (see layoutStores). */
    std::vector<std::unique_ptr<detail::CellsLayout>> layouts;
    detail::Cells newCells() const { return detail::Cells(layouts.back().get()); }

    // ---- reading rows (CachedListFetch.cpp) --------------------------------------------
    /** How one data column is read from the cursor. */
    struct Reader
    {
        enum class Kind { Skip, Integer, Decimal, Date, Text, Value };
        Kind kind = Kind::Skip;
        int source = -1;
        /** The column in the cursor's row. */
        const db::RawColumn *raw = nullptr;
        /** Texts read so far, for equal texts to share one string; dropped when most differ. */
        QHash<QByteArray, quint32> texts;
        bool sharing = true;
        int read = 0;
    };
    /** An open in progress: the rows still to come. */
    struct Fetch
    {
        std::unique_ptr<db::Cursor> cursor;
        std::vector<Reader> readers;
    };
    std::unique_ptr<Fetch> fetch;
    /** open() fetches no row: they come from the event loop (setIncrementalFetch). */
    bool incremental = false;
    /** Inside a fetch step: what it emits must not start another. */
    bool fetching = false;
    /** Why the rows stopped coming before the last one; rethrown by fetchAll(). */
    std::exception_ptr fetchError;

    /**
     * Matches the fields to the columns (a list without declared fields takes a field per
     * column) and gives the source column of each data column, -1 for none.
     */
    std::vector<int> bindColumns(CachedList &q, const QList<db::ColumnInfo> &columns);
    /** Appends up to max rows from the cursor (max < 0: all); false when none are left. */
    bool fetchRows(CachedList &q, int max);
    /** Enters the open state over the rows there are (the first of an incremental open). */
    void finishOpen(CachedList &q);
    /** Fetches what is left of an incremental open; rethrows what stopped it before. */
    void fetchAll(CachedList &q);
    /** fetchAll() for readers that need every row: a const one, so it may be re-entered. */
    void complete(const CachedList &q) const
    {
        if ((fetch || fetchError) && !fetching)
            const_cast<Impl *>(this)->fetchAll(const_cast<CachedList &>(q));
    }

    Row *rowAt(int row) const
    {
        if (probe)
            return const_cast<Row *>(probe);
        return row >= 0 && row < view.size() ? view[row] : nullptr;
    }
    Row *currentRow() const
    {
        return current >= 0 && current < view.size() ? view[current] : nullptr;
    }
    bool editing() const { return state == State::Edit || state == State::Insert; }
    /** Index of a Data field's value in Row::values. */
    static int column(const Field &f) { return f.m_column; }
    int findRow(const Field &field, const QVariant &value) const;
    Field *keyField() const;
    /** The list's own pointer to one of its rows; null for none. */
    static RowPtr shared(Row *row) { return row ? row->shared_from_this() : nullptr; }
    /** Whether the filter shows the row; the filter reads it through `probe`. */
    bool accepts(const CachedList &q, const Row *row);
    /** Ends an edit before the cursor leaves the row: post when assigned, else cancel. */
    void finishEdit(CachedList &q);
    /** Rebuilds the view from the rows; the cursor stays on its row when still shown. */
    void rebuildView(CachedList &q);
    /** Takes a row out of the view; the cursor goes to the row now in its place. */
    void removeFromView(CachedList &q, int pos);
};

} // namespace corv::data
