#pragma once

#include "data/CachedList.h"
#include "data/FieldValue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

// Private parts of CachedList, shared by its source files.
namespace corv::data {

/** One row of a list: its values now and as the database holds them. */
struct CachedList::Row
{
    enum class Status { Unchanged, Modified, Inserted, Deleted };
    QVariantList values;
    /** Values as read or last stored; the WHERE of updates and deletes. Empty when inserted. */
    QVariantList original;
    /**
     * Columns whose stored value is not known: an insert left them null for the table's
     * defaults and triggers to fill. They are not compared until the list is read again.
     */
    QList<bool> unknown;
    Status status = Status::Unchanged;
    /** Unique within the list: ties an ApplyError to its row. */
    quint64 serial = 0;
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
    quint64 nextSerial = 1;

    struct PendingWriter
    {
        QPointer<QObject> owner;
        std::function<void()> write;
    };
    std::vector<PendingWriter> pendingWriters;
    /** Lets every live pending writer write; drops those whose owner is gone. */
    void writePending();

    // The edit in progress.
    QVariantList backup;
    bool modified = false;

    /** Changed rows in the order of their first change. */
    QList<RowPtr> log;
    struct Applied
    {
        RowPtr row;
        Row::Status status;
        QVariantList values;
    };
    /** What the last applyUpdates(tx) wrote, for commitUpdates(). */
    QList<Applied> applied;

    /** Per Data field: key -> first row of the view with that value. Built on demand. */
    mutable QHash<int, QHash<detail::Key, int>> indexes;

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
    RowPtr shared(const Row *row) const;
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
