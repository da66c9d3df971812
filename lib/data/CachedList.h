#pragma once

#include "core/Decimal.h"
#include "db/Connection.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace corv::data {

class CachedList;

enum class FieldKind { Data, Lookup, Calculated };

/**
 * Value type of a field, and the QVariant type its values are held in:
 * Integer int, BigInt qlonglong, String/FixedChar QString, Decimal corv::Decimal at the
 * field's scale (2 money, 3 quantity), Float double, Date QDate, Time QTime, DateTime
 * QDateTime, Boolean bool, Blob QByteArray. Null is an invalid QVariant.
 */
enum class FieldType {
    Integer,
    BigInt,
    String,
    FixedChar,
    Decimal,
    Float,
    Date,
    Time,
    DateTime,
    Boolean,
    Blob
};

/** The format of dates in the lists' display text: the locale's short one, four-digit year. */
QString dateDisplayFormat();

/**
 * One column of a cached list: a column of the query (Data), a value looked up in another
 * list (Lookup) or a value computed from the row (Calculated). Reads and writes through a
 * Field go to the list's current row. A Field lives as long as its list.
 */
class Field
{
public:
    const QString &name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    FieldType type() const { return m_type; }
    bool isNumeric() const;

    /** Display label: the grid column title and the name in "must have a value" errors. */
    QString label() const { return m_label.isEmpty() ? m_name : m_label; }
    Field &setLabel(const QString &label);
    /** Width of a grid column in characters; 0 means a width from the field's size. */
    int displayWidth() const { return m_displayWidth; }
    Field &setDisplayWidth(int chars);
    bool isVisible() const { return m_visible; }
    Field &setVisible(bool visible);
    /**
     * Characters of a text field; a longer text is refused. 0 means unlimited; a Data field
     * declared with 0 takes the column's length when the list is opened.
     */
    int size() const { return m_size; }
    Field &setSize(int size)
    {
        m_size = size;
        return *this;
    }
    /** Decimals of a Decimal field; an undeclared scale is taken from the column at open. */
    int scale() const { return m_scale < 0 ? 0 : m_scale; }
    Field &setScale(int scale)
    {
        m_scale = scale;
        return *this;
    }
    /** Checked by post() for Data fields. */
    bool isRequired() const { return m_required; }
    Field &setRequired(bool required)
    {
        m_required = required;
        return *this;
    }
    /** A read-only field refuses every assignment; bound widgets are read-only. */
    bool isReadOnly() const { return m_readOnly; }
    Field &setReadOnly(bool readOnly)
    {
        m_readOnly = readOnly;
        return *this;
    }
    /** Numbers right, everything else left, unless set. */
    Qt::Alignment alignment() const;
    Field &setAlignment(Qt::Alignment a);

    /**
     * Whether apply-updates writes and matches this column. By default: a Data field whose
     * column comes from the update table (joined and computed columns are never written).
     */
    bool inUpdate() const;
    Field &setInUpdate(bool on)
    {
        m_inUpdate = on;
        return *this;
    }
    /** Column name of the update table the field writes (the query's underlying column). */
    QString columnName() const { return m_columnName.isEmpty() ? m_name : m_columnName; }

    /**
     * Reaction run after every assignment of this field, also of a value equal to the old
     * one (the rules of a record hang here). It may assign other fields.
     */
    using ChangeHandler = std::function<void(Field &)>;
    Field &setOnChange(ChangeHandler h)
    {
        m_onChange = std::move(h);
        return *this;
    }
    /** Display text of the value in row `row` of the list (for grids, labels, reports). */
    using GetTextHandler = std::function<QString(const Field &, int row)>;
    Field &setOnGetText(GetTextHandler h)
    {
        m_onGetText = std::move(h);
        return *this;
    }

    // Lookup fields: value = resultField of the row of lookupList whose lookupKeyField
    // equals this list's keyField.
    CachedList *lookupList() const { return m_lookupList; }
    const QString &keyField() const { return m_keyField; }
    const QString &lookupKeyField() const { return m_lookupKeyField; }
    const QString &lookupResultField() const { return m_lookupResultField; }

    // ---- current row -------------------------------------------------------------------
    QVariant value() const;
    bool isNull() const { return !value().isValid(); }
    /**
     * Assigns the value to the current row: the list must be in edit or insert state.
     * The value is converted to the field's type (text to number, Decimal rescaled with
     * rounding half away from zero; an empty text is null); a value that does not fit throws
     * DataError and the field keeps its old value. Then the reaction runs.
     */
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    int asInt() const;               // null -> 0
    qint64 asInt64() const;          // null -> 0
    QString asString() const;        // null -> ""
    corv::Decimal asDecimal() const; // null -> 0 at the field's scale
    QDate asDate() const;            // null -> invalid date
    double asFloat() const;          // null -> 0
    /** "T", "t", "Y", "y" at the start of a text, or a true bool/non-zero number. */
    bool asBoolean() const;

    /** Text for display: the GetText handler or the default form of the value. */
    QString displayText() const;
    QString displayTextAt(int row) const;
    /** Text for editing: no grouping, the locale's decimal separator, all decimals. */
    QString editText() const;
    /** Parses typed text and assigns it; "" assigns null. Throws DataError on a bad number/date. */
    void setText(const QString &text);
    /**
     * Assigns an empty text that is not null (a text column only; others throw DataError):
     * what the database holds as '' and a file writes as "". A typed empty text stays null.
     */
    void setEmptyText();
    /** The value is an empty text, not null ('' in the database). */
    bool isEmptyText() const;

    QVariant valueAt(int row) const;

    CachedList &list() const { return *m_list; }
    int index() const { return m_index; }

private:
    friend class CachedList;
    Field(CachedList *list, int index, QString name, FieldKind kind, FieldType type);
    void changed();

    CachedList *m_list;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    FieldType m_type;
    QString m_label;
    int m_displayWidth = 0;
    bool m_visible = true;
    int m_size = 0;
    int m_scale = -1; // -1: not declared, taken from the column
    bool m_required = false;
    bool m_readOnly = false;
    Qt::Alignment m_alignment;
    std::optional<bool> m_inUpdate;
    bool m_fromUpdateTable = false; // set at open and by setUpdateTable
    bool m_autoCreated = false;
    QString m_columnName; // underlying column of the query
    QString m_relation;   // underlying table of the query's column
    int m_column = -1;    // index of the row value for Data fields
    ChangeHandler m_onChange;
    GetTextHandler m_onGetText;
    CachedList *m_lookupList = nullptr;
    QString m_keyField, m_lookupKeyField, m_lookupResultField;
    // Resolved on first use; fields are never removed from a list.
    mutable const Field *m_keyRef = nullptr;
    mutable const Field *m_lookupKeyRef = nullptr;
    mutable const Field *m_lookupResultRef = nullptr;
    std::function<QVariant(const CachedList &, int row)> m_calc;
};

/** Why a change was refused when it was applied. */
/** What a refused update or delete says when its row matched nothing (changed or deleted
    elsewhere); the error window recognises it by this text. */
QString rowChangedElsewhereText();

struct ApplyError
{
    enum class Change { Insert, Update, Delete };
    Change change = Change::Update;
    /** Row of the refused change in the list, or -1 for a deleted or filtered-out row. */
    int row = -1;
    /** Key value (the key field, "ID" by default) of the refused row, as read. */
    QVariant id;
    /** The server's error, or the Refused error for a row that matched nothing. */
    db::DatabaseError error;
    /** Identifies the row for CachedList::revertChange(). */
    quint64 rowSerial = 0;
};

/**
 * A query's rows held in memory (the client dataset with its query and provider):
 * fields, a current row, browse/edit/insert states with post and cancel, a change log,
 * and apply-updates into one table in one transaction.
 *
 * An update or delete finds its row by every inUpdate() value the row had when read, nulls
 * included (IS NULL), so a row another workstation changed meanwhile is refused, never
 * overwritten. A refused apply rolls back the whole transaction and leaves every change of
 * the list pending; the caller reverts the row or cancels all (nothing refused stays behind
 * unless the caller chooses to keep it for another try).
 *
 * Columns an insert left null, for the table's defaults and triggers to fill, are not
 * compared by later updates of that row until the list is read again.
 *
 * Moving to another row, appending, filtering and applying first finish the edit of the
 * current row: a row with assignments is posted, an untouched one is cancelled. Closing
 * drops the edit and every pending change.
 */
class CachedList : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit CachedList(QObject *parent = nullptr);
    ~CachedList() override;

    // ---- source ----------------------------------------------------------------------
    void setConnection(db::Connection *connection);
    db::Connection *connection() const;
    /** Query text; named parameters ":NAME". */
    void setSql(const QString &sql);
    QString sql() const;
    /** Parameters are bound when the list is opened. */
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    /** Forgets every parameter (a list whose text changes may not keep the old ones). */
    void clearParams();
    /** Table that apply-updates writes to. Empty: the list is read-only towards the database. */
    void setUpdateTable(const QString &table);
    QString updateTable() const;
    /** Name of the key field used by reopenKeepId and ApplyError::id (default "ID"). */
    void setKeyFieldName(const QString &name);
    QString keyFieldName() const;
    /** A read-only list refuses edit, append, insert and delete; bound widgets are read-only. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // ---- fields ----------------------------------------------------------------------
    /**
     * Declares a data field (only while closed). Lists with declared data fields hold
     * exactly those, in the order declared among lookup and calculated fields, matched to
     * the query's columns by name at open; lists without take every column of the query at
     * the first open (types, scale, size and required from the column), ahead of their
     * lookup and calculated fields, and keep those fields afterwards.
     */
    Field &addDataField(const QString &name, FieldType type, int size = 0);
    Field &addLookupField(const QString &name, FieldType type, CachedList *lookupList,
                          const QString &keyField, const QString &lookupKeyField,
                          const QString &lookupResultField, int size = 0);
    Field &addCalculatedField(const QString &name, FieldType type,
                              std::function<QVariant(const CachedList &, int row)> calc,
                              int size = 0);
    int fieldCount() const;
    Field &field(int index) const;
    /**
     * Forgets the fields taken from the query's columns (only while closed); declared,
     * lookup and calculated fields stay. A list that runs queries of different texts (the
     * reports' one) calls it before each, so that each query's columns come with their own
     * types rather than those of a column of the same name in an earlier query.
     */
    void clearQueryFields();
    /** Throws DataError when the list has no such field (letter case ignored). */
    Field &fieldByName(const QString &name) const;
    Field *findField(const QString &name) const;
    QList<Field *> visibleFields() const;

    // ---- open / close ----------------------------------------------------------------
    /** Runs the query with its parameters; nothing happens when the list is open. */
    void open();
    /** Drops the rows, any edit and every pending change. */
    void close();
    bool isOpen() const;
    void reopen();
    /** Reopens and returns to the row with the same key; the first row when it is gone. */
    void reopenKeepId();
    /** Replaces the rows with a result fetched elsewhere (tests, shared queries). */
    void openFrom(const db::ResultSet &rows);

    /**
     * An incremental open: open() prepares the query and returns at once, open and without
     * rows; the server runs it and the rows come in steps from the event loop (rowsFetched),
     * all from one read-only snapshot of the database. Whatever needs every row fetches the
     * rest first: recordCount(), isEmpty() while no row has come, last(), locate(),
     * findRow(), lookups into the list, filters, editing, applying. Off by default: open()
     * fetches every row.
     */
    void setIncrementalFetch(bool on);
    /** Whether rows are still to come from the database. */
    bool isFetching() const;
    /** Open with every row fetched; false while fetching or after a fetch that failed. */
    bool isComplete() const;
    /** Rows shown so far, without fetching more (recordCount() fetches the rest first). */
    int fetchedCount() const;
    /** Fetches up to `rows` more rows now; false when no row is left to come. */
    bool fetchMore(int rows);
    /**
     * Fetches every row still to come. When an earlier step failed (the connection went),
     * the rows stay as fetched and this throws that step's error, again on every call.
     */
    void fetchAll();
    /** Whether any list of the program has rows still to come from the event loop. */
    static bool fetchesPending();

    // ---- navigation (rows of the filtered view) --------------------------------------
    int recordCount() const;
    /** Fetches more only when no row has come yet. */
    bool isEmpty() const;
    int currentRow() const; // -1 when empty
    /** Moves the current row (finishing an edit first); clamped to the rows there are. */
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    /** True after next() on the last row and on an empty list (Delphi's Eof). */
    bool atEnd() const;
    /** Moves to the first row whose field equals value; false (cursor unchanged) if none. */
    bool locate(const QString &fieldName, const QVariant &value);
    /**
     * Row of the first match without moving; -1 if none. The value is converted to the
     * field's type first. Data fields are searched through a hash index built on demand.
     */
    int findRow(const QString &fieldName, const QVariant &value) const;
    QVariant valueAt(int row, const QString &fieldName) const;

    /**
     * Shows only rows the predicate accepts; null removes it. During the call the list reads
     * the row being tested: use list.valueAt(row, ...) or field.valueAt(row) with the row
     * passed. A row being inserted stays visible until it is posted.
     */
    using Filter = std::function<bool(const CachedList &, int row)>;
    void setFilter(Filter filter);
    bool isFiltered() const;

    // ---- editing ---------------------------------------------------------------------
    State state() const;
    /** Enters the edit state for the current row (an empty list appends a row instead). */
    void edit();
    /** Adds a new row at the end and enters Insert state. */
    void append();
    /** Adds a new row before the current one and enters Insert state. */
    void insert();
    /**
     * Runs the pending writers, checks required Data fields ("Field '<label>' must have a value",
     * the row stays in edit) and keeps the row, logging it for apply. Nothing in Browse.
     */
    void post();
    /** Restores the row as before edit; a cancelled insert removes the row. */
    void cancel();
    /**
     * `write` runs before every post while `owner` exists: a data-aware control writes the
     * text it still holds. It is called directly, not through a signal, so an error it throws
     * (a value the field refuses) fails the post and reaches the caller of post().
     */
    void addPendingWriter(QObject *owner, std::function<void()> write);
    /** Deletes the current row (logged for apply when it came from the database). */
    void deleteRecord();
    /**
     * Moves the current row to the place of the shown row `to`, the rows between shifting
     * by one; the cursor stays on the moved row. Only the order shown changes: no value and
     * nothing pending for apply. Ends an edit first. False when `to` is no other shown row.
     */
    bool moveCurrentRow(int to);
    /** Whether a field was assigned since the row entered edit or insert. */
    bool isModified() const;

    // ---- change log ------------------------------------------------------------------
    bool hasPendingChanges() const;
    int pendingChangeCount() const;
    /**
     * Writes the pending changes to updateTable() in one transaction of its own, in the order
     * they were made. Returns the refused change, if any; then the transaction was rolled
     * back and every change is still pending. Server failures are reported the same way.
     */
    std::optional<ApplyError> applyUpdates();
    /**
     * The same inside the caller's transaction; on success call commitUpdates() after
     * tx.commit(). On an error the caller rolls back; the changes stay pending.
     */
    std::optional<ApplyError> applyUpdates(db::Transaction &tx);
    /** Statements kept prepared across writeCurrentRow() calls in one transaction. */
    class StatementCache
    {
    public:
        StatementCache();
        ~StatementCache();
        StatementCache(const StatementCache &) = delete;
        StatementCache &operator=(const StatementCache &) = delete;
        struct Impl;
        std::unique_ptr<Impl> d;
    };
    /**
     * Writes the change of the current row at once inside `tx` (posting an edit first) and
     * drops it from the list: an inserted row leaves it, an edited one shows its stored values
     * again, and the texts the row took are given back. For rows streamed into the database (an
     * import) that the list need not hold: re-read it after the commit to show them. Other
     * pending changes stay pending. On a refusal the row is dropped all the same; the caller
     * rolls back.
     */
    std::optional<ApplyError> writeCurrentRow(db::Transaction &tx, StatementCache &cache);
    /** Marks the changes of the last applyUpdates(tx) as stored: originals become current. */
    void commitUpdates();
    /** applyUpdates() that throws the refusal's DatabaseError instead of returning it. */
    void applyUpdatesOrThrow();
    /** Discards every pending change: rows come back as read, inserted rows go. */
    void cancelUpdates();
    /** Discards the pending change of the current row (an edit in progress is cancelled). */
    void revertRecord();
    /** Brings back a deleted row, found by its key value; false when no such deletion. */
    bool revertDeleted(const QVariant &id);
    /** Discards the change an apply refused: revertRecord() on its row or revertDeleted(). */
    void revertChange(const ApplyError &error);

signals:
    void opened();
    void closed();
    /** Rows were replaced, filtered or reordered: views reset. */
    void reset();
    void rowInserted(int row);
    void rowRemoved(int row);
    /** A value of row `row` changed (field -1: any). */
    void rowChanged(int row, int field);
    /** The current row moved, or another row took its place. */
    void currentRowChanged(int row);
    void stateChanged(corv::data::CachedList::State state);
    /** Labels, widths, visibility or alignment of fields changed: grids rebuild columns. */
    void fieldsChanged();
    /** Rows first..last of the view came from an incremental open's later step. */
    void rowsFetched(int first, int last);
    /** An incremental open has every row (isComplete()), or stopped on an error. */
    void fetchFinished();
    /** The current row entered the edit state (not insert). */
    void afterEdit();
    void afterPost();
    void afterCancel();

public:
    // Implementation details (CachedListImpl.h).
    struct Impl;
    struct Row;

private:
    std::unique_ptr<Impl> d;
    friend class Field;
};

} // namespace corv::data
