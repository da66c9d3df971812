#pragma once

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

/** Value type of a field. Decimal fields carry a fixed scale (2 money, 3 quantity). */
enum class FieldType { Integer, BigInt, String, FixedChar, Decimal, Float, Date, Time, DateTime,
                       Boolean, Blob };

/**
 * One column of a cached list: a column of the query (Data), a value looked up in another
 * list (Lookup) or a value computed from the row (Calculated). Reads and writes through a
 * Field go to the list's current row.
 */
class Field
{
public:
    const QString &name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    FieldType type() const { return m_type; }

    /** Display label: the grid column title and the name in "must have a value" errors. */
    QString label() const { return m_label.isEmpty() ? m_name : m_label; }
    Field &setLabel(const QString &label) { m_label = label; return *this; }
    /** Width of a grid column in characters; 0 means a width from the field's size. */
    int displayWidth() const { return m_displayWidth; }
    Field &setDisplayWidth(int chars) { m_displayWidth = chars; return *this; }
    bool isVisible() const { return m_visible; }
    Field &setVisible(bool visible) { m_visible = visible; return *this; }
    /** Characters of a text field; a longer text is refused. 0 means unlimited. */
    int size() const { return m_size; }
    Field &setSize(int size) { m_size = size; return *this; }
    /** Decimals of a Decimal field. */
    int scale() const { return m_scale; }
    Field &setScale(int scale) { m_scale = scale; return *this; }
    bool isRequired() const { return m_required; }
    Field &setRequired(bool required) { m_required = required; return *this; }
    bool isReadOnly() const { return m_readOnly; }
    Field &setReadOnly(bool readOnly) { m_readOnly = readOnly; return *this; }
    Qt::Alignment alignment() const;
    Field &setAlignment(Qt::Alignment a) { m_alignment = a; return *this; }

    /** Whether apply-updates writes and matches this column (Data fields of the update table). */
    bool inUpdate() const { return m_inUpdate.value_or(m_fromUpdateTable); }
    Field &setInUpdate(bool on) { m_inUpdate = on; return *this; }

    /**
     * Reaction run after every assignment of this field, also of a value equal to the old
     * one (the rules of a record hang here). It may assign other fields.
     */
    using ChangeHandler = std::function<void(Field &)>;
    Field &setOnChange(ChangeHandler h) { m_onChange = std::move(h); return *this; }
    /** Display text of the value in row `row` of the list (for grids, labels, reports). */
    using GetTextHandler = std::function<QString(const Field &, int row)>;
    Field &setOnGetText(GetTextHandler h) { m_onGetText = std::move(h); return *this; }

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
     * rounding half away from zero); a value that does not fit throws AppError and the
     * field keeps its old value. Then the reaction runs.
     */
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    int asInt() const;             // null -> 0
    qint64 asInt64() const;        // null -> 0
    QString asString() const;      // null -> ""
    corv::Decimal asDecimal() const; // null -> 0 at the field's scale
    QDate asDate() const;          // null -> invalid date
    double asFloat() const;
    /** "T", "t", "Y", "y" at the start of a text, or a true bool/non-zero number. */
    bool asBoolean() const;

    /** Text for display: the GetText handler or the default form of the value. */
    QString displayText() const;
    QString displayTextAt(int row) const;
    /** Text for editing (no grouping, point or locale decimal separator as the edit expects). */
    QString editText() const;
    /** Parses typed text and assigns it; "" assigns null. Throws AppError on a bad number/date. */
    void setText(const QString &text);

    QVariant valueAt(int row) const;

    CachedList &list() const { return *m_list; }
    int index() const { return m_index; }

private:
    friend class CachedList;
    Field(CachedList *list, int index, QString name, FieldKind kind, FieldType type);

    CachedList *m_list;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    FieldType m_type;
    QString m_label;
    int m_displayWidth = 0;
    bool m_visible = true;
    int m_size = 0;
    int m_scale = 0;
    bool m_required = false;
    bool m_readOnly = false;
    Qt::Alignment m_alignment;
    std::optional<bool> m_inUpdate;
    bool m_fromUpdateTable = false;
    int m_column = -1; // index of the row value for Data fields
    ChangeHandler m_onChange;
    GetTextHandler m_onGetText;
    CachedList *m_lookupList = nullptr;
    QString m_keyField, m_lookupKeyField, m_lookupResultField;
    std::function<QVariant(const CachedList &, int row)> m_calc;
};

/** Why a change was refused when it was applied. */
struct ApplyError
{
    enum class Change { Insert, Update, Delete };
    Change change = Change::Update;
    /** Row of the refused change in the list, or -1 for a deleted row (not in the list). */
    int row = -1;
    /** Key value (the "ID" field, when the list has one) of the refused row. */
    QVariant id;
    /** The server's error, or the Refused error for a row that matched nothing. */
    db::DatabaseError error;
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
 */
class CachedList : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit CachedList(QObject *parent = nullptr);
    ~CachedList() override;

    // ---- source ----------------------------------------------------------------------
    void setConnection(db::Connection *connection);
    db::Connection *connection() const;
    /** Query text; named parameters ":NAME". */
    void setSql(const QString &sql);
    QString sql() const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    /** Table that apply-updates writes to. Empty: the list is read-only towards the database. */
    void setUpdateTable(const QString &table);
    QString updateTable() const;
    /** Name of the key field used by reopenKeepId and ApplyError::id (default "ID"). */
    void setKeyFieldName(const QString &name);

    // ---- fields ----------------------------------------------------------------------
    /**
     * Declares a data field. Lists with declared data fields show exactly those (in order);
     * lists without take every column of the query when opened.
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
    /** Throws AppError when the list has no such field (letter case ignored). */
    Field &fieldByName(const QString &name) const;
    Field *findField(const QString &name) const;
    QList<Field *> visibleFields() const;

    // ---- open / close ----------------------------------------------------------------
    void open();
    void close();
    bool isOpen() const;
    void reopen();
    /** Reopens and returns to the row with the same key; the first row when it is gone. */
    void reopenKeepId();
    /** Replaces the rows with a result fetched elsewhere (tests, shared queries). */
    void openFrom(const db::ResultSet &rows);

    // ---- navigation (rows of the filtered view) --------------------------------------
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const; // -1 when empty
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool atEnd() const;     // after next() on the last row (Delphi's Eof)
    /** Moves to the first row whose field equals value; false (cursor unchanged) if none. */
    bool locate(const QString &fieldName, const QVariant &value);
    /** Row of the first match without moving; -1 if none. Fast for key lookups. */
    int findRow(const QString &fieldName, const QVariant &value) const;
    QVariant valueAt(int row, const QString &fieldName) const;

    using Filter = std::function<bool(const CachedList &, int row)>;
    /** Shows only rows the predicate accepts (it sees unfiltered rows); null removes it. */
    void setFilter(Filter filter);
    bool isFiltered() const;

    // ---- editing ---------------------------------------------------------------------
    State state() const;
    void edit();
    /** Adds a new row at the end and enters Insert state. */
    void append();
    /** Adds a new row before the current one and enters Insert state. */
    void insert();
    /** Checks required fields ("Field '<label>' must have a value") and keeps the row. */
    void post();
    void cancel();
    /** Deletes the current row (logged for apply when it came from the database). */
    void deleteRecord();

    // ---- change log ------------------------------------------------------------------
    bool hasPendingChanges() const;
    int pendingChangeCount() const;
    /**
     * Writes the pending changes to updateTable() in one transaction of its own.
     * Returns the refused change, if any; then the transaction was rolled back and every
     * change is still pending. Server failures other than a refusal are reported the same way.
     */
    std::optional<ApplyError> applyUpdates();
    /** The same inside the caller's transaction; call commitUpdates() after tx.commit(). */
    std::optional<ApplyError> applyUpdates(db::Transaction &tx);
    /** Marks the applied changes as stored: current values become the original ones. */
    void commitUpdates();
    /** applyUpdates() that throws the refusal's DatabaseError instead of returning it. */
    void applyUpdatesOrThrow();
    /** Discards every pending change: rows come back as read, inserted rows go. */
    void cancelUpdates();
    /** Discards the pending change of one row (`row` of the view, or the deleted row's id). */
    void revertRecord();
    void revertDeleted(const QVariant &id);

signals:
    void opened();
    void closed();
    /** Rows were replaced, filtered or reordered: views reset. */
    void reset();
    void rowInserted(int row);
    void rowRemoved(int row);
    /** A value of row `row` changed (field -1: any). */
    void rowChanged(int row, int field);
    void currentRowChanged(int row);
    void stateChanged(State state);
    /** The current row entered the edit state (not insert). */
    void afterEdit();
    /** Before post checks the row: data-aware controls write pending text here. */
    void aboutToPost();
    void afterPost();
    void afterCancel();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Field;
};

} // namespace corv::data
