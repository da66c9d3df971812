#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace corv::db {

/** Parameters of one Firebird attachment. */
struct ConnectParams
{
    /** A local file path (embedded engine) or "host/port:path" for a server. */
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    /** Connection character set; texts are converted to and from it on our side. */
    QString charset = QStringLiteral("WIN1251");
    int dialect = 3;
};

/** Type of a result column or parameter as the server describes it. */
enum class SqlType { Unknown, SmallInt, Integer, BigInt, Decimal, Float, Double, Char, VarChar,
                     Date, Time, Timestamp, Blob, TextBlob, Boolean };

struct ColumnInfo
{
    QString name;      // alias as the statement names it, e.g. "NAMEAP"
    QString field;     // underlying column name, empty for expressions
    QString relation;  // underlying table, empty for expressions
    SqlType type = SqlType::Unknown;
    int scale = 0;     // decimals of a Decimal column (positive)
    int length = 0;    // characters of a text column
    bool nullable = true;
};

/**
 * Rows of one statement, fetched to the end. Values in QVariant:
 * null -> invalid QVariant; SMALLINT/INTEGER -> int; BIGINT -> qlonglong;
 * NUMERIC/DECIMAL -> corv::Decimal; FLOAT/DOUBLE -> double; CHAR/VARCHAR/text BLOB -> QString;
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
 * Named parameters, ":NAME" in the statement text (letter case ignored). A QVariant of the
 * types listed for ResultSet binds as expected; corv::Decimal binds exactly.
 */
using Params = QList<std::pair<QString, QVariant>>;

class Connection;

/**
 * A transaction guard: read committed, record versions, waiting on locks, read-write.
 * Its destructor rolls back unless commit() ran, so "all or nothing" is the default.
 */
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const;
    Connection &connection() const { return m_connection; }

    /** The raw isc_tr_handle for the implementation. */
    void *handle() const;

private:
    Connection &m_connection;
    struct Impl;
    std::unique_ptr<Impl> d;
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

    void open(const ConnectParams &params);
    void close();
    bool isOpen() const;
    const ConnectParams &params() const;

    /** Creates a new, empty database file (dialect 3, default character set WIN1251). */
    static void createDatabase(const ConnectParams &params, int pageSize = 8192);
    /** Drops the attached database: it must be open; afterwards the connection is closed. */
    void dropDatabase();

    ResultSet select(const QString &sql, const Params &params = {});
    ResultSet select(Transaction &tx, const QString &sql, const Params &params = {});

    /** Executes a statement without a result set; returns the rows it changed (-1 when unknown). */
    int execute(const QString &sql, const Params &params = {});
    int execute(Transaction &tx, const QString &sql, const Params &params = {});

    /**
     * EXECUTE PROCEDURE name(inputs...); returns its output parameters as a one-row result
     * (no row when the procedure returns none).
     */
    ResultSet executeProcedure(const QString &name, const QVariantList &inputs = {});
    ResultSet executeProcedure(Transaction &tx, const QString &name, const QVariantList &inputs = {});

    /** The raw isc_db_handle for the implementation. */
    void *handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Transaction;
};

/**
 * Runs a script in the isql form: statements ending with the current terminator,
 * "SET TERM x ;" changing it, comments skipped, COMMIT honoured. Used to build a database
 * from the schema files. Each statement runs in the given transaction unless it is DDL,
 * which commits on its own so that later statements see it.
 */
void executeScript(Connection &connection, const QString &script);

/** Splits a script as executeScript does; exposed for tests. */
QStringList splitScript(const QString &script);

/** Quotes a text as an SQL string literal ('O''Brien'). Only for statements that take no
 *  parameters, such as CREATE DATABASE. */
QString quoteLiteral(const QString &text);
/** Quotes an identifier ("NAME"), doubling embedded quotes. */
QString quoteIdentifier(const QString &name);

} // namespace corv::db
