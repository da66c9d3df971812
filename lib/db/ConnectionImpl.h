#pragma once

// Private parts of the connection, shared by its source files.
#include "Connection.h"
#include "Isc.h"

#include <QList>
#include <memory>
#include <vector>

namespace corv::db {

/** A prepared statement handle, dropped on destruction. */
class Statement
{
public:
    explicit Statement(isc_db_handle *db)
    {
        ISC_STATUS_ARRAY st;
        isc_dsql_allocate_statement(st, db, &m_handle);
        isc::check(st);
    }
    ~Statement()
    {
        ISC_STATUS_ARRAY st;
        if (m_handle)
            isc_dsql_free_statement(st, &m_handle, DSQL_drop);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    isc_stmt_handle *handle() { return &m_handle; }

    /** One item of isc_dsql_sql_info. */
    QByteArray info(char item)
    {
        ISC_STATUS_ARRAY st;
        char buf[128];
        isc_dsql_sql_info(st, &m_handle, 1, &item, sizeof buf, buf);
        isc::check(st);
        return QByteArray(buf, sizeof buf);
    }

    int type()
    {
        const QByteArray r = info(isc_info_sql_stmt_type);
        if (r[0] != char(isc_info_sql_stmt_type))
            return 0;
        const short len = short(isc_vax_integer(r.constData() + 1, 2));
        return int(isc_vax_integer(r.constData() + 3, len));
    }

    /** Rows inserted, updated or deleted by the last execution. */
    int changedRows()
    {
        const QByteArray r = info(isc_info_sql_records);
        if (r[0] != char(isc_info_sql_records))
            return -1;
        int total = 0;
        int pos = 3;
        while (pos < r.size() && r[pos] != char(isc_info_end)) {
            const char item = r[pos];
            const short len = short(isc_vax_integer(r.constData() + pos + 1, 2));
            const int count = int(isc_vax_integer(r.constData() + pos + 3, len));
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
                item == isc_info_req_delete_count)
                total += count;
            pos += 3 + len;
        }
        return total;
    }

private:
    isc_stmt_handle m_handle = 0;
};

/** A statement prepared with its values bound, and the buffers of its output row. */
struct Prepared
{
    explicit Prepared(isc_db_handle *db) : stmt(db) {}
    Statement stmt;
    isc::SqlDa out{20};
    isc::SqlDa in{1};
    isc::Buffers inBuffers;
    isc::Buffers outBuffers;
    QList<ColumnInfo> columns;
    int type = 0;
    /** The input variables as the server described them, before any value was bound. */
    std::vector<XSQLVAR> described;

    XSQLDA *inDa() const { return in.count() ? in.get() : nullptr; }
    bool isSelect() const
    {
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }
};

/**
 * Transactions start, commit and roll back through the object interface, whose status keeps
 * every error of a commit; statements use the legacy handle of the same transaction.
 */
struct Transaction::Impl
{
    Firebird::ITransaction *tra = nullptr;
    isc_tr_handle handle = 0;

    /** Rolls back; a rollback that fails (a broken network) still ends it for us. */
    void rollback()
    {
        if (!tra)
            return;
        isc::Status st;
        tra->rollback(st.get());
        // On success the client library released the object itself.
        if (st.failed())
            tra->release();
        tra = nullptr;
        handle = 0;
    }
};

struct Connection::Impl
{
    Firebird::IAttachment *att = nullptr;
    isc_db_handle db = 0;
    ConnectParams params;
    /** The open transactions, rolled back when the connection closes. */
    QList<Transaction::Impl *> active;
    /** The open cursors, closed before their transactions end. */
    QList<Cursor::Impl *> cursors;
    /** USER_SESSION variables set after every attach, in the order they were first set. */
    QList<QPair<QString, QString>> sessionContext;

    void requireOpen() const
    {
        if (!db)
            isc::throwClient(QStringLiteral("Нет соединения с базой данных"));
    }

    /** Closes the cursors, then rolls back every open transaction. */
    void rollbackAll();

    /**
     * Prepares and runs text with positional values; a select is fetched to its end,
     * a statement with output parameters gives its one row. names label the values in messages.
     */
    ResultSet run(Transaction &tx, const QString &text, const QVariantList &values,
                  const QStringList &names, int *changed = nullptr);
    ResultSet runNamed(Transaction &tx, const QString &sql, const Params &params,
                       int *changed = nullptr);
    isc_tr_handle *txHandle(Transaction &tx);

    /** A statement text with its named parameters turned into positional values. */
    struct Positional
    {
        QString text;
        QVariantList values;
        QStringList names;
    };
    static Positional positional(const QString &sql, const Params &params);
    /** The values of params in the order of names (a translated statement's parameters). */
    static QVariantList valuesOf(const QStringList &names, bool psql, const Params &params);
    /** Prepares text in the transaction and binds its values; not executed yet. */
    std::unique_ptr<Prepared> prepare(isc_tr_handle *tr, const QString &text,
                                      const QVariantList &values, const QStringList &names);
    /** Prepares text that takes valueCount positional values; nothing bound yet. */
    std::unique_ptr<Prepared> prepareText(isc_tr_handle *tr, const QString &text, int valueCount);
    /** Binds values to a prepared statement, again for each execution. */
    void bindValues(Prepared &p, isc_tr_handle *tr, const QVariantList &values,
                    const QStringList &names);
    /** Executes a prepared and bound statement (see run). */
    ResultSet runPrepared(Prepared &p, isc_tr_handle *tr, int *changed);
};

/** Statement text in the connection's code page; refuses what Windows-1251 cannot hold. */
QByteArray encodeStatement(const QString &sql);

/**
 * A cursor reads through the object interface: its rows come in one message buffer with no
 * copy into an XSQLDA, which is a good part of the time a large list takes to read. `vars`
 * describe the buffer's columns as XSQLVARs, so the value conversions are the same.
 */
struct Cursor::Impl
{
    Connection::Impl *connection = nullptr;
    /** The cursor's own transaction; null when it reads in the caller's. */
    std::unique_ptr<Transaction> own;
    Firebird::ITransaction *tra = nullptr;
    isc_tr_handle *tr = nullptr;
    Firebird::IStatement *stmt = nullptr;
    Firebird::IResultSet *rs = nullptr;
    Firebird::IMessageMetadata *inMeta = nullptr;
    Firebird::IMessageMetadata *outMeta = nullptr;
    std::vector<unsigned char> inBuffer, outBuffer;
    std::vector<XSQLVAR> vars;
    std::vector<RawColumn> raw;
    QList<ColumnInfo> columns;
    isc::Handles handles{nullptr, nullptr};
    /** The status of every fetch: the interface clears it at each call, so one serves all. */
    isc::Status status;
    /** A select; any other statement gives its output parameters as its one row. */
    bool select = true;
    /** The statement ran: the first next() runs it. */
    bool executed = false;
    /** The last row was fetched (rather than the cursor closed before it). */
    bool finished = false;

    /** Frees the statement, commits its own (read-only) transaction; never throws. */
    void close();
    const XSQLVAR &var(int column) const;
};

} // namespace corv::db
