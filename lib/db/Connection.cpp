/*
 * Carries SQL from the program to Firebird and brings rows back as Qt values. Attachments and
 * transactions are opened through the object interface, and legacy handles taken from them drive
 * the statement calls. Named parameters are first turned into positional ones, then one routine
 * prepares, binds, executes and fetches; procedure calls enter that routine directly. A connection
 * keeps a list of its open transactions so that closing or dropping the database can end them
 * first. The calls without a transaction argument wrap the others in a local guard, which rolls
 * back if anything throws before the commit.
 */
#include "Connection.h"

#include "Isc.h"
#include "SqlText.h"
#include "core/CodePage.h"

#include <QHash>
#include <QRegularExpression>
#include <limits>

namespace corv::db {

using Kind = DatabaseError::Kind;
using isc::throwClient;

namespace {

// Passed with sizeof as its length, since the block has no terminating zero. With rec_version a
// reader takes the latest committed version of a row instead of stopping at an uncommitted one;
// with wait a lock conflict blocks until the other transaction ends.
const char TransactionParams[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                  isc_tpb_rec_version, isc_tpb_wait};

/** A prepared statement handle, dropped on destruction. */
class Statement
{
public:
    // If the allocation fails, check throws out of the constructor and the destructor does not
    // run.
    explicit Statement(isc_db_handle *db)
    {
        ISC_STATUS_ARRAY st;
        isc_dsql_allocate_statement(st, db, &m_handle);
        isc::check(st);
    }
    ~Statement()
    {
        // The status is not examined: the destructor also runs while an error is unwinding, and
        // must not throw then.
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
        // The whole buffer is returned, including the part the server did not fill, so callers
        // must go by the lengths inside the reply and not by size().
        return QByteArray(buf, sizeof buf);
    }

    int type()
    {
        const QByteArray r = info(isc_info_sql_stmt_type);
        // A reply that does not start with the requested item gives 0, which run() matches to none
        // of the types it tests for.
        if (r[0] != char(isc_info_sql_stmt_type))
            return 0;
        // The reply is one item byte, a two-byte length with the low byte first, then the value. A
        // length of 04 00 means that the four bytes from offset 3 hold the type.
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
        // Skips the outer item byte and its two length bytes; the counters are nested inside. Each
        // has the same item, length, value form, so with four-byte counts they start at 3, 10, 17
        // and so on. Counters of other kinds, such as selected rows, are stepped over without
        // being added.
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

// Accepts an ASCII letter followed by up to 62 letters, digits, underscores or dollar signs, 63
// characters in all. A leading digit, or a space or quote inside the name, fails.
bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(name).hasMatch();
}

QByteArray encodeStatement(const QString &sql)
{
    QByteArray out;
    char32_t bad = 0;
    // Statement text must fit the connection character set, and open() admits only WIN1251. A
    // character outside it is refused by name rather than replaced.
    if (!toCp1251(sql, &out, &bad))
        throwClient(QStringLiteral("Текст запроса: %1").arg(cp1251RefusalText(bad)));
    // run() lets a very long text end at its terminating zero, so a zero inside it would cut the
    // statement short.
    if (out.contains('\0'))
        throwClient(QStringLiteral("Текст запроса содержит нулевой символ"));
    return out;
}

} // namespace

// ---- ResultSet ----------------------------------------------------------------------------

int ResultSet::indexOf(const QString &name) const
{
    // When two columns share a name, the first one wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int r, const QString &name) const
{
    const int c = indexOf(name);
    if (c < 0)
        throwClient(QStringLiteral("В результате запроса нет столбца %1").arg(name));
    // Rows count from 0 here but from 1 in the message: asking for r = 5 of five rows reports row
    // 6.
    if (r < 0 || r >= rows.size())
        throwClient(QStringLiteral("В результате запроса нет строки %1").arg(r + 1));
    return rows[r][c];
}

// ---- Connection::Impl ---------------------------------------------------------------------

/**
 * Transactions start, commit and roll back through the object interface, whose status keeps
 * every error of a commit; statements use the legacy handle of the same transaction.
 */
struct Transaction::Impl
{
    // Null once the transaction has ended; this pointer, not the handle, decides isActive().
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

// att and db stand for the same attachment and are set and cleared together. The pointers in
// active are not owned: each belongs to a Transaction, which must take itself off the list before
// it is destroyed.
struct Connection::Impl
{
    Firebird::IAttachment *att = nullptr;
    isc_db_handle db = 0;
    ConnectParams params;
    /** The open transactions, rolled back when the connection closes. */
    QList<Transaction::Impl *> active;

    void requireOpen() const
    {
        if (!db)
            throwClient(QStringLiteral("Нет соединения с базой данных"));
    }

    void rollbackAll()
    {
        // Calls the Impl's rollback, not Transaction::rollback(), which would remove entries from
        // the list during the loop. The guards stay alive with a null tra, so their own later
        // rollback does nothing.
        for (Transaction::Impl *t : std::as_const(active))
            t->rollback();
        active.clear();
    }

    /**
     * Prepares and runs text with positional values; a select is fetched to its end,
     * a statement with output parameters gives its one row. names label the values in messages.
     */
    ResultSet run(Transaction &tx, const QString &text, const QVariantList &values,
                  const QStringList &names, int *changed = nullptr);
    ResultSet runNamed(Transaction &tx, const QString &sql, const Params &params,
                       int *changed = nullptr);
    isc_tr_handle *txHandle(Transaction &tx);
};

isc_tr_handle *Connection::Impl::txHandle(Transaction &tx)
{
    // Checked first because closing also ends the transactions; the caller then hears of the
    // missing connection rather than of a finished transaction.
    requireOpen();
    if (tx.connection().d.get() != this)
        throwClient(QStringLiteral("Транзакция относится к другому соединению"));
    if (!tx.isActive())
        throwClient(QStringLiteral("Транзакция уже завершена"));
    return static_cast<isc_tr_handle *>(tx.handle());
}

ResultSet Connection::Impl::run(Transaction &tx, const QString &text, const QVariantList &values,
                                const QStringList &names, int *changed)
{
    // Validates connection and transaction before anything is allocated on the server.
    isc_tr_handle *tr = txHandle(tx);
    const QByteArray sql = encodeStatement(text);
    ISC_STATUS_ARRAY st;
    Statement stmt(&db);
    isc::SqlDa out(20);
    // The length argument is 16 bits; 0 means "up to the terminating zero".
    const auto len = sql.size() < std::numeric_limits<unsigned short>::max()
                         ? static_cast<unsigned short>(sql.size())
                         : 0;
    // A text of 65,534 bytes goes with its length; from 65,535 bytes on the length is 0, which
    // relies on the zero that QByteArray keeps after its data.
    isc_dsql_prepare(st, tr, stmt.handle(), len, sql.constData(),
                     static_cast<unsigned short>(params.dialect), out.get());
    isc::check(st);
    // The descriptor starts with room for 20 columns. For a statement with 25, prepare reports 25
    // against 20, so the area is enlarged and described again before use.
    if (out.count() > out->sqln) {
        out.resize(out.count());
        isc_dsql_describe(st, stmt.handle(), SQLDA_VERSION1, out.get());
        isc::check(st);
    }
    const int type = stmt.type();
    // Refused before execution: such a statement would end or start a transaction behind the
    // Transaction object, leaving its tra and handle out of step with the server.
    if (type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit ||
        type == isc_info_sql_stmt_rollback)
        throwClient(QStringLiteral("Оператор «%1» не выполняется: транзакциями управляет "
                                   "программа")
                        .arg(text.simplified().left(40)));

    // Sized by the given values, but at least one entry even when there are none. The server's own
    // count decides below.
    isc::SqlDa in(qMax(1, int(values.size())));
    isc_dsql_describe_bind(st, stmt.handle(), SQLDA_VERSION1, in.get());
    isc::check(st);
    if (in.count() > in->sqln) {
        in.resize(in.count());
        isc_dsql_describe_bind(st, stmt.handle(), SQLDA_VERSION1, in.get());
        isc::check(st);
    }
    // Must precede the binding loop, which indexes values by the server's count. Three marks with
    // two values stop here.
    if (in.count() != values.size())
        throwClient(QStringLiteral("Число параметров запроса (%1) не совпадает с числом "
                                   "значений (%2); параметры задаются только по имени (:ИМЯ)")
                        .arg(in.count())
                        .arg(values.size()));
    const isc::Handles handles{&db, tr};
    // An XSQLDA holds only pointers to its data, so these buffers have to live until the statement
    // has executed.
    isc::Buffers inBuffers;
    inBuffers.allocateFor(in);
    for (int i = 0; i < in.count(); ++i)
        isc::bind(in.var(i), i, inBuffers, values[i], names.value(i, QString::number(i + 1)),
                  handles);

    ResultSet rs;
    isc::Buffers outBuffers;
    outBuffers.allocateFor(out);
    // Columns are described before execution, so a select that finds no rows still returns its
    // column list.
    for (int i = 0; i < out.count(); ++i)
        rs.columns << isc::describe(out.var(i));
    XSQLDA *inDa = in.count() ? in.get() : nullptr;

    // Every fetch writes into the same output buffers, so a row has to be read out before the next
    // fetch.
    auto readRow = [&] {
        QVariantList row;
        row.reserve(out.count());
        for (int i = 0; i < out.count(); ++i)
            row << isc::read(out.var(i), handles);
        rs.rows << row;
    };

    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        isc_dsql_execute(st, tr, stmt.handle(), SQLDA_VERSION1, inDa);
        isc::check(st);
        for (;;) {
            const ISC_STATUS rc = isc_dsql_fetch(st, stmt.handle(), SQLDA_VERSION1, out.get());
            // 100 is the fetch's end-of-cursor code, not an error, so it is tested before the
            // status is checked.
            if (rc == 100)
                break;
            isc::check(st);
            readRow();
        }
    } else if (out.count() > 0) {
        // Output without a cursor, as from EXECUTE PROCEDURE: execute2 fills the output area in
        // the same call, and there is nothing to fetch.
        isc_dsql_execute2(st, tr, stmt.handle(), SQLDA_VERSION1, inDa, out.get());
        isc::check(st);
        readRow();
    } else {
        isc_dsql_execute(st, tr, stmt.handle(), SQLDA_VERSION1, inDa);
        isc::check(st);
    }
    // The counters belong to the statement handle, so they are asked for after execution and
    // before stmt is dropped.
    if (changed) {
        const bool dml = type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
                         type == isc_info_sql_stmt_delete;
        *changed = dml ? stmt.changedRows() : -1;
    }
    return rs;
}

ResultSet Connection::Impl::runNamed(Transaction &tx, const QString &sql, const Params &params,
                                     int *changed)
{
    const sqltext::Translated t = sqltext::translateNamedParams(sql);
    // The body goes to the server unchanged, so a given value would have no place to bind to.
    if (t.psql && !params.isEmpty())
        throwClient(QStringLiteral("Оператор с телом процедуры или триггера не принимает "
                                   "параметров"));
    // Names are given with or without the colon, in any letter case.
    QHash<QString, QVariant> byName;
    for (const auto &[key, value] : params) {
        const QString name = (key.startsWith(u':') ? key.mid(1) : key).toUpper();
        if (!t.names.contains(name))
            throwClient(QStringLiteral("В запросе нет параметра :%1").arg(name));
        // If a name is given twice, even in different case or once with a colon, the later value
        // replaces the earlier.
        byName.insert(name, value);
    }
    QVariantList values;
    values.reserve(t.names.size());
    // Follows the order of the translated text, so a name listed twice puts its value in twice:
    // for A = :X OR B = :X, run() gets two equal values for two marks.
    for (const QString &name : t.names) {
        const auto it = byName.constFind(name);
        if (it == byName.cend())
            throwClient(QStringLiteral("Не задано значение параметра :%1").arg(name));
        values << *it;
    }
    return run(tx, t.text, values, t.names, changed);
}

// ---- Transaction --------------------------------------------------------------------------

Transaction::Transaction(Connection &connection) : m_connection(connection), d(new Impl)
{
    Connection::Impl &c = *connection.d;
    // Must come before att is used, as it is null on a closed connection.
    c.requireOpen();
    isc::Status st;
    d->tra = c.att->startTransaction(st.get(), unsigned(sizeof TransactionParams),
                                     reinterpret_cast<const unsigned char *>(TransactionParams));
    st.check();
    ISC_STATUS_ARRAY legacy;
    fb_get_transaction_handle(legacy, &d->handle, d->tra);
    if (isc::failed(legacy)) {
        const DatabaseError err = isc::errorFrom(legacy, Kind::Server);
        // A constructor that throws does not run ~Transaction, so the started transaction has to
        // be ended here. The error is copied out first.
        d->rollback();
        throw err;
    }
    // Registered last, so a failed start leaves no pointer to a destroyed Impl in the list.
    c.active << d.get();
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!isActive())
        throwClient(QStringLiteral("Транзакция уже завершена"));
    isc::Status st;
    d->tra->commit(st.get());
    // Throws before the fields are cleared, so after a failed commit the transaction is still
    // listed and the destructor or close() can roll it back.
    st.check();
    // A committed transaction's object was released by the client library.
    d->tra = nullptr;
    d->handle = 0;
    // Without this, a later rollbackAll() would follow a pointer to an Impl that is gone.
    m_connection.d->active.removeOne(d.get());
}

void Transaction::rollback()
{
    if (!isActive())
        return;
    d->rollback();
    m_connection.d->active.removeOne(d.get());
}

bool Transaction::isActive() const
{
    return d->tra != nullptr;
}

void *Transaction::handle() const
{
    return &d->handle;
}

// ---- Connection ---------------------------------------------------------------------------

Connection::Connection() : d(new Impl) {}

Connection::~Connection()
{
    close();
}

void Connection::open(const ConnectParams &params)
{
    // Runs before the new parameters are checked, so even a refused charset leaves the previous
    // connection closed.
    close();
    if (params.charset.compare(u"WIN1251", Qt::CaseInsensitive) != 0)
        throwClient(QStringLiteral("Поддерживается только кодировка соединения WIN1251"));
    const QByteArray path = isc::databaseName(params.database);
    const QByteArray dpb = isc::connectBlock(params).bytes();
    Firebird::IAttachment *att = nullptr;
    {
        Firebird::IProvider *provider = isc::master()->getDispatcher();
        isc::Status st;
        att = provider->attachDatabase(st.get(), path.constData(), unsigned(dpb.size()),
                                       reinterpret_cast<const unsigned char *>(dpb.constData()));
        // Released before the check, which may throw; the attachment does not need the provider
        // reference any more.
        provider->release();
        st.check(Kind::Connect);
    }
    ISC_STATUS_ARRAY legacy;
    isc_db_handle db = 0;
    fb_get_database_handle(legacy, &db, att);
    if (isc::failed(legacy)) {
        // Copied before the detach, so the caller gets the original failure and not one from the
        // cleanup.
        const DatabaseError err = isc::errorFrom(legacy, Kind::Connect);
        isc::Status st;
        att->detach(st.get());
        if (st.failed())
            att->release();
        throw err;
    }
    // Set only when both the attachment and its legacy handle exist, so a failed open() leaves the
    // object closed.
    d->att = att;
    d->db = db;
    d->params = params;
}

void Connection::close()
{
    if (!d->att)
        return;
    // Transactions have to end while their attachment still exists.
    d->rollbackAll();
    isc::Status st;
    d->att->detach(st.get());
    // A failed detach (the server is gone) leaves nothing we could still use.
    if (st.failed())
        d->att->release();
    // params is left as it was, so params() still returns the last connection's settings after
    // closing.
    d->att = nullptr;
    d->db = 0;
}

bool Connection::isOpen() const
{
    return d->db != 0;
}

const ConnectParams &Connection::params() const
{
    return d->params;
}

void Connection::createDatabase(const ConnectParams &params, int pageSize)
{
    // The parameter block carries path and password, so neither is pasted into SQL text.
    isc::ParamBlock dpb = isc::connectBlock(params);
    dpb.addInt(isc_dpb_page_size, pageSize);
    dpb.add(isc_dpb_set_db_charset, QByteArrayLiteral("WIN1251"));
    // Fixed at 3 without regard to params.dialect.
    dpb.addInt(isc_dpb_set_db_sql_dialect, 3);
    const QByteArray path = isc::databaseName(params.database);
    Firebird::IProvider *provider = isc::master()->getDispatcher();
    isc::Status st;
    Firebird::IAttachment *att =
        provider->createDatabase(st.get(), path.constData(), unsigned(dpb.bytes().size()),
                                 reinterpret_cast<const unsigned char *>(dpb.bytes().constData()));
    provider->release();
    st.check(Kind::Connect);
    // Creating also attaches. That attachment is given up at once, and the caller uses open() to
    // work with the database.
    att->detach(st.get());
    if (st.failed()) {
        // Released first because the check below throws. Unlike close(), a failed detach is
        // reported here.
        att->release();
        st.check(Kind::Connect);
    }
}

void Connection::dropDatabase()
{
    d->requireOpen();
    d->rollbackAll();
    isc::Status st;
    d->att->dropDatabase(st.get());
    // If the drop fails, the connection stays open, but its transactions have already been rolled
    // back.
    st.check();
    // Dropped: the client library released the attachment.
    d->att = nullptr;
    d->db = 0;
}

ResultSet Connection::select(const QString &sql, const Params &params)
{
    Transaction tx(*this);
    ResultSet rs = d->runNamed(tx, sql, params);
    // The rows were fetched to the end inside runNamed(), so the result does not depend on the
    // transaction after this commit.
    tx.commit();
    return rs;
}

ResultSet Connection::select(Transaction &tx, const QString &sql, const Params &params)
{
    return d->runNamed(tx, sql, params);
}

int Connection::execute(const QString &sql, const Params &params)
{
    Transaction tx(*this);
    const int changed = execute(tx, sql, params);
    tx.commit();
    return changed;
}

int Connection::execute(Transaction &tx, const QString &sql, const Params &params)
{
    // Stays -1 if the run throws nothing but changes no rows by INSERT, UPDATE or DELETE; an
    // UPDATE that matches nothing gives 0.
    int changed = -1;
    d->runNamed(tx, sql, params, &changed);
    return changed;
}

ResultSet Connection::executeProcedure(const QString &name, const QVariantList &inputs)
{
    Transaction tx(*this);
    ResultSet rs = executeProcedure(tx, name, inputs);
    tx.commit();
    return rs;
}

ResultSet Connection::executeProcedure(Transaction &tx, const QString &name,
                                       const QVariantList &inputs)
{
    // The name is pasted into the statement, so it must be a plain identifier.
    if (!isPlainIdentifier(name))
        throwClient(QStringLiteral("Недопустимое имя процедуры: «%1»").arg(name));
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + name;
    QStringList labels;
    if (!inputs.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < inputs.size(); ++i) {
            marks << QStringLiteral("?");
            // For a procedure CALC with two inputs the text becomes EXECUTE PROCEDURE CALC(?, ?)
            // and the labels CALC[1] and CALC[2], which name the value in binding errors.
            labels << QStringLiteral("%1[%2]").arg(name).arg(i + 1);
        }
        sql += u'(' + marks.join(QStringLiteral(", ")) + u')';
    }
    // Goes past runNamed(), since the marks are already positional and the inputs are in their
    // order.
    return d->run(tx, sql, inputs, labels);
}

void *Connection::handle() const
{
    return &d->db;
}

void checkDatabaseName(const QString &name)
{
    // Only the check matters here: the converted name is discarded, and a bad one throws.
    isc::databaseName(name);
}

} // namespace corv::db
