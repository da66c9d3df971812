#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstring>
#include <memory>
#include <vector>

namespace corv::db {

/** Parameters of one Firebird attachment. */
struct ConnectParams
{
    /** A local file path (embedded engine) or "host/port:path" for a server. */
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    /** Connection character set; texts are converted to and from it on our side, so
     *  open() accepts only WIN1251. */
    QString charset = QStringLiteral("WIN1251");
    int dialect = 3;
};

/** Type of a result column or parameter as the server describes it. */
enum class SqlType {
    Unknown,
    SmallInt,
    Integer,
    BigInt,
    Decimal,
    Float,
    Double,
    Char,
    VarChar,
    Date,
    Time,
    Timestamp,
    Blob,
    TextBlob,
    Boolean
};

struct ColumnInfo
{
    QString name;     // alias as the statement names it, e.g. "NAMEAP"
    QString field;    // underlying column name, empty for expressions
    QString relation; // underlying table, empty for expressions
    SqlType type = SqlType::Unknown;
    int scale = 0;  // decimals of a Decimal column (positive)
    int length = 0; // characters of a text column
    bool nullable = true;
    bool octets = false; // CHARACTER SET OCTETS: bytes, not text
};

/**
 * Rows of one statement, fetched to the end. Values in QVariant:
 * null -> invalid QVariant; SMALLINT/INTEGER -> int; BIGINT -> qlonglong;
 * NUMERIC/DECIMAL (any storage) -> corv::Decimal with the column's scale; FLOAT/DOUBLE -> double;
 * CHAR (padded as stored)/VARCHAR/text BLOB -> QString; CHARACTER SET OCTETS -> QByteArray;
 * DATE -> QDate; TIME -> QTime; TIMESTAMP -> QDateTime; BLOB -> QByteArray; BOOLEAN -> bool.
 */
struct ResultSet
{
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;

    /** Index of a column by name, letter case ignored; -1 when absent. */
    int indexOf(const QString &name) const;
    /** Value of the named column in row r; throws DatabaseError(Client) for an unknown name. */
    QVariant value(int r, const QString &name) const;
    bool isEmpty() const { return rows.isEmpty(); }
};

/**
 * Named parameters, ":NAME" in the statement text (letter case ignored; the key may carry the
 * colon or not). A name may occur several times; every name of the text needs a value and every
 * value a name, else DatabaseError(Client). ":NAME" inside literals, quoted identifiers and
 * comments is text. A statement with a PSQL body (CREATE PROCEDURE/TRIGGER..., EXECUTE BLOCK)
 * goes to the server unchanged and takes no parameters: there ":NAME" is a local variable.
 *
 * Values convert to the type the server describes: an invalid or null QVariant binds NULL;
 * int/qlonglong/corv::Decimal/double/QString to a numeric parameter bind exactly, rounded half
 * away from zero to its scale (a text is parsed as Decimal::parse does; overflow is refused);
 * any value binds to a text parameter by its text (bool as the flag "T"/"F"); QDate, QTime,
 * QDateTime to the matching types, a QString there is parsed by the server; QString and
 * QByteArray to BLOBs. A text with a character missing from Windows-1251 is refused.
 */
using Params = QList<std::pair<QString, QVariant>>;

class Connection;

/**
 * A transaction guard: read committed, record versions, waiting on locks, read-write.
 * Its destructor rolls back unless commit() ran, so "all or nothing" is the default.
 * It must not outlive its connection; closing the connection rolls it back.
 */
class Transaction
{
public:
    /** ReadOnlySnapshot: read-only, one state of the database for the whole transaction. */
    enum class Access { ReadWrite, ReadOnlySnapshot };
    explicit Transaction(Connection &connection, Access access = Access::ReadWrite);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    /** Commits; a failed commit leaves the transaction active (to be rolled back). */
    void commit();
    /** Rolls back; does nothing once the transaction has ended. */
    void rollback();
    bool isActive() const;
    Connection &connection() const { return m_connection; }

    /** Address of the isc_tr_handle, for the implementation; 0 once the transaction ended. */
    void *handle() const;

private:
    Connection &m_connection;
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Connection;
    friend class Cursor;
};

/**
 * One attachment to a Firebird database through the client library.
 * Every call that takes no Transaction runs in a short transaction of its own and commits it.
 * All failures throw DatabaseError.
 */
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    /** Attaches; a plain path opens the file through the embedded engine. Failures are
     *  DatabaseError(Connect). An open connection is closed first. */
    void open(const ConnectParams &params);
    /** Rolls back open transactions and detaches; never throws. */
    void close();
    bool isOpen() const;
    const ConnectParams &params() const;

    /** Creates a new, empty database file (dialect 3, default character set WIN1251).
     *  Path and password travel in the parameter block, never in SQL text. */
    static void createDatabase(const ConnectParams &params, int pageSize = 8192);
    /** Drops the attached database: it must be open; afterwards the connection is closed. */
    void dropDatabase();

    ResultSet select(const QString &sql, const Params &params = {});
    ResultSet select(Transaction &tx, const QString &sql, const Params &params = {});

    /** Executes a statement, dropping any result; returns the rows an INSERT, UPDATE or DELETE
     *  changed, -1 for other statements (DDL, EXECUTE PROCEDURE, ... RETURNING).
     *  COMMIT, ROLLBACK and SET TRANSACTION are refused: Transaction manages transactions. */
    int execute(const QString &sql, const Params &params = {});
    int execute(Transaction &tx, const QString &sql, const Params &params = {});

    /**
     * EXECUTE PROCEDURE name(inputs...); returns its output parameters as a one-row result
     * (no row when the procedure has none). A selectable procedure gives its first SUSPEND's
     * values. The name must be a plain identifier (letters, digits, _ and $).
     */
    ResultSet executeProcedure(const QString &name, const QVariantList &inputs = {});
    ResultSet executeProcedure(Transaction &tx, const QString &name,
                               const QVariantList &inputs = {});

    /**
     * Sets a variable of the attachment's USER_SESSION context (what the database's triggers
     * read with RDB$GET_CONTEXT); a null value removes it. The variables are kept and set
     * again after every open(), so a reconnect keeps them. An open connection gets the
     * value at once.
     */
    void setSessionContext(const QString &name, const QString &value);

    /** Address of the isc_db_handle, for the implementation. */
    void *handle() const;

    struct Impl;

private:
    void applySessionContext(Transaction &tx, const QString &name, const QString &value);

    std::unique_ptr<Impl> d;
    friend class Transaction;
    friend class Cursor;
    friend class PreparedStatement;
};

/**
 * A statement that changes rows (INSERT, UPDATE, DELETE, EXECUTE PROCEDURE), prepared once in
 * a transaction and executed many times with new values: many rows of one form cost one
 * prepare. It must not outlive its transaction; a select is refused.
 */
class PreparedStatement
{
public:
    PreparedStatement(Transaction &tx, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    /** Executes with the values by name; returns what Connection::execute() returns. */
    int execute(const Params &params = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/**
 * A column of a cursor's current row where it lies in the row buffer, for readers of many
 * rows: no call and no check per value. Valid while the cursor is open; next() changes what
 * it reads.
 */
struct RawColumn
{
    enum class Kind : quint8 { SmallInt, Integer, BigInt, Boolean, Date, Char, VarChar, Other };
    Kind kind = Kind::Other;
    int length = 0; // bytes of a CHAR, most bytes of a VARCHAR
    const char *data = nullptr;
    const short *null = nullptr;

    bool isNull() const { return *null < 0; }
    /** SMALLINT, INTEGER, BIGINT (NUMERIC and DECIMAL as their units), BOOLEAN. */
    qint64 integer() const
    {
        switch (kind) {
        case Kind::SmallInt:
            return load<qint16>(data);
        case Kind::Integer:
            return load<qint32>(data);
        case Kind::Boolean:
            return *data != 0;
        default:
            return load<qint64>(data);
        }
    }
    /** A DATE as its Julian day number. */
    qint64 julianDay() const
    {
        // The engine counts days from 17 November 1858, Julian day 2400001.
        return qint64(load<qint32>(data)) + 2400001;
    }
    /** The bytes of a CHAR (padded) or VARCHAR. */
    QByteArrayView text() const
    {
        return kind == Kind::VarChar ? QByteArrayView(data + 2, load<qint16>(data))
                                     : QByteArrayView(data, length);
    }

private:
    template <typename T> static T load(const char *p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

/**
 * A select read one row at a time, for readers that keep the values in a form of their own
 * (the cached lists) instead of a ResultSet. The constructor prepares the statement (its
 * columns are known then); the first next() runs it. A statement other than a select gives
 * its output parameters as one row, as select() does. The current row's values are read
 * column by column; integer(), julianDay() and text() give them without building a QVariant.
 *
 * Without a transaction of the caller's, the cursor runs in a read-only snapshot transaction
 * of its own, so that rows fetched in several steps all come from one state of the database;
 * it ends with the last row or close(). Closing the connection closes its cursors.
 */
class Cursor
{
public:
    Cursor(Connection &connection, const QString &sql, const Params &params = {});
    Cursor(Transaction &tx, const QString &sql, const Params &params = {});
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    const QList<ColumnInfo> &columns() const;
    /**
     * Fetches the next row; false after the last one, and the cursor is then closed.
     * A cursor closed before its last row (close(), its connection closed) throws instead.
     */
    bool next();
    bool isOpen() const;
    /** Drops the statement and ends the cursor's own transaction; never throws. */
    void close();

    /** Reads of the current row (after next() gave true). */
    bool isNull(int column) const;
    /** SMALLINT, INTEGER, BIGINT, BOOLEAN; NUMERIC and DECIMAL as units of 10^-scale. */
    qint64 integer(int column) const;
    /** DATE as a Julian day number. */
    qint64 julianDay(int column) const;
    /** Bytes of a CHAR or VARCHAR column as stored (CHAR padded); valid until next(). */
    QByteArrayView text(int column) const;
    /** The value in the form ResultSet holds it. */
    QVariant value(int column) const;
    /** Text of the bytes text() gives (Windows-1251). */
    static QString decode(QByteArrayView bytes);
    /** Every column of the current row in place (see RawColumn); one entry a column. */
    const std::vector<RawColumn> &raw() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

/**
 * Runs a script in the isql form (see splitScript). Used to build a database from the schema
 * files. Each statement runs in a transaction of its own and is committed, so that later
 * statements see earlier DDL; COMMIT [WORK] therefore has nothing to do, ROLLBACK is refused.
 * The first failing statement stops the script with its error; what ran before it stays.
 */
void executeScript(Connection &connection, const QString &script);

/**
 * Splits an isql script into its statements, without terminators: a statement ends with the
 * current terminator (";" at first) outside literals, quoted identifiers and comments;
 * "SET TERM x ;" changes it. Comments and blank lines between statements, empty statements and
 * the isql settings SET TERM, SET SQL DIALECT, SET NAMES and SET AUTODDL are dropped; COMMIT
 * stays. Text after the last terminator counts as a last statement.
 */
QStringList splitScript(const QString &script);

/**
 * Throws DatabaseError(Client) with a Russian reason for a database name the engine cannot
 * take whole (empty, too long, a zero character); open() and createDatabase() check it too.
 */
void checkDatabaseName(const QString &name);

/** Quotes a text as an SQL string literal ('O''Brien'). Only for statements that take no
 *  parameters, such as CREATE DATABASE. */
QString quoteLiteral(const QString &text);
/** Quotes an identifier ("NAME"), doubling embedded quotes. */
QString quoteIdentifier(const QString &name);

} // namespace corv::db
