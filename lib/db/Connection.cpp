/*
 * Runs SQL over one Firebird attachment and turns the answers into Qt values. Attaching and
 * starting transactions use the object interface, while the statements run here use the older
 * isc_dsql calls, so both the attachment and each transaction also keep a legacy handle for the
 * same object. A statement passes through named-parameter translation, encoding, prepare,
 * describe, bind and execute, in that order. Connection::Impl lists the active transactions and
 * cursors, so that closing can end them before detaching. Calls without a Transaction make a local
 * one and commit it last; an exception on the way leaves the rollback to its destructor.
 */
#include "Connection.h"

#include "ConnectionImpl.h"
#include "Isc.h"
#include "SqlText.h"
#include "core/CodePage.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace corv::db {

using Kind = DatabaseError::Kind;
using isc::throwClient;

namespace {

// Parameter blocks are bytes, not strings: the version comes first, and the length is taken with
// sizeof because no zero ends them. With isc_tpb_rec_version a read gets the last committed
// version of a row that another transaction is changing.
const char TransactionParams[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                  isc_tpb_rec_version, isc_tpb_wait};
// isc_tpb_concurrency fixes one state of the database at the start, where read committed would
// show commits made between two fetches.
const char SnapshotParams[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(name).hasMatch();
}

} // namespace

// Converts the text to the connection's character set and refuses a character Windows-1251 lacks
// instead of replacing it. A zero character is refused because prepareText() passes long
// statements as zero-terminated text, which it would cut short.
QByteArray encodeStatement(const QString &sql)
{
    QByteArray out;
    char32_t bad = 0;
    if (!toCp1251(sql, &out, &bad))
        throwClient(QStringLiteral("Текст запроса: %1").arg(cp1251RefusalText(bad)));
    if (out.contains('\0'))
        throwClient(QStringLiteral("Текст запроса содержит нулевой символ"));
    return out;
}

// ---- ResultSet ----------------------------------------------------------------------------

int ResultSet::indexOf(const QString &name) const
{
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
    // Rows count from 0 in the code and from 1 in the message: asking an empty result for r = 0
    // reports row 1.
    if (r < 0 || r >= rows.size())
        throwClient(QStringLiteral("В результате запроса нет строки %1").arg(r + 1));
    return rows[r][c];
}

// ---- Connection::Impl ---------------------------------------------------------------------

void Connection::Impl::rollbackAll()
{
    // A cursor's statement goes before the transaction it reads in.
    while (!cursors.isEmpty())
        cursors.constFirst()->close();
    // This calls the rollback of the Impl, not Transaction::rollback(), which would remove entries
    // from the list while it is being walked.
    for (Transaction::Impl *t : std::as_const(active))
        t->rollback();
    active.clear();
}

// The gate before a legacy call uses a transaction: the connection must be open, the transaction
// must be its own and must not have ended. The pointer returned leads into the transaction's own
// Impl, so it must not be kept longer than that object.
isc_tr_handle *Connection::Impl::txHandle(Transaction &tx)
{
    requireOpen();
    if (tx.connection().d.get() != this)
        throwClient(QStringLiteral("Транзакция относится к другому соединению"));
    if (!tx.isActive())
        throwClient(QStringLiteral("Транзакция уже завершена"));
    return static_cast<isc_tr_handle *>(tx.handle());
}

// Prepares the text and describes both sides of it, but binds no values, so one Prepared can serve
// many executions through bindValues() and runPrepared(). valueCount is the number of values the
// caller will bind; a statement with another number of inputs is refused.
std::unique_ptr<Prepared> Connection::Impl::prepareText(isc_tr_handle *tr, const QString &text,
                                                        int valueCount)
{
    const QByteArray sql = encodeStatement(text);
    ISC_STATUS_ARRAY st;
    auto p = std::make_unique<Prepared>(&db);
    isc::SqlDa &out = p->out;
    // The length argument is 16 bits; 0 means "up to the terminating zero".
    const auto len = sql.size() < std::numeric_limits<unsigned short>::max()
                         ? static_cast<unsigned short>(sql.size())
                         : 0;
    isc_dsql_prepare(st, tr, p->stmt.handle(), len, sql.constData(),
                     static_cast<unsigned short>(params.dialect), out.get());
    isc::check(st);
    // The description had more columns than there was room for, so it is incomplete. The area is
    // enlarged to the reported count and the statement described again; without this the columns
    // beyond the old size would have no type or length.
    if (out.count() > out->sqln) {
        out.resize(out.count());
        isc_dsql_describe(st, p->stmt.handle(), SQLDA_VERSION1, out.get());
        isc::check(st);
    }
    p->type = p->stmt.type();
    // Running one of these would start or end a transaction behind the Transaction object, whose
    // isActive() and place in the active list would then be wrong. The type is known after the
    // prepare, so the server's reading of the text decides, not a search for words.
    if (p->type == isc_info_sql_stmt_start_trans || p->type == isc_info_sql_stmt_commit ||
        p->type == isc_info_sql_stmt_rollback)
        throwClient(QStringLiteral("Оператор «%1» не выполняется: транзакциями управляет "
                                   "программа")
                        .arg(text.simplified().left(40)));

    isc::SqlDa &in = p->in;
    // Sized for the expected count, so a matching statement needs a single describe; without
    // values there is still room for one entry.
    in.resize(qMax(1, valueCount));
    isc_dsql_describe_bind(st, p->stmt.handle(), SQLDA_VERSION1, in.get());
    isc::check(st);
    if (in.count() > in->sqln) {
        in.resize(in.count());
        isc_dsql_describe_bind(st, p->stmt.handle(), SQLDA_VERSION1, in.get());
        isc::check(st);
    }
    // An input that no value stands for shows up here: a bare "?" in a text without names gives 1
    // input against 0 values. bindValues() relies on this check when it indexes the values.
    if (in.count() != valueCount)
        throwClient(QStringLiteral("Число параметров запроса (%1) не совпадает с числом "
                                   "значений (%2); параметры задаются только по имени (:ИМЯ)")
                        .arg(in.count())
                        .arg(valueCount));
    // Copied before the first binding alters the variables; bindValues() restores them from here.
    // The output buffers are sized from the final description, so they too must wait for the
    // describe calls above.
    p->described.assign(in->sqlvar, in->sqlvar + in.count());
    p->outBuffers.allocateFor(out);
    p->columns.reserve(out.count());
    for (int i = 0; i < out.count(); ++i)
        p->columns << isc::describe(out.var(i));
    return p;
}

// Expects one value per input, in the order of the marks, as prepareText() has checked. names
// serve as labels; where one is missing, the position counted from 1 takes its place.
void Connection::Impl::bindValues(Prepared &p, isc_tr_handle *tr, const QVariantList &values,
                                  const QStringList &names)
{
    isc::SqlDa &in = p.in;
    // A bound text changes its variable's type and length: each binding starts from the
    // server's description.
    for (int i = 0; i < in.count(); ++i)
        in.var(i) = p.described[size_t(i)];
    const isc::Handles handles{&db, tr};
    p.inBuffers.allocateFor(in);
    for (int i = 0; i < in.count(); ++i)
        isc::bind(in.var(i), i, p.inBuffers, values[i], names.value(i, QString::number(i + 1)),
                  handles);
}

std::unique_ptr<Prepared> Connection::Impl::prepare(isc_tr_handle *tr, const QString &text,
                                                    const QVariantList &values,
                                                    const QStringList &names)
{
    std::unique_ptr<Prepared> p = prepareText(tr, text, int(values.size()));
    bindValues(*p, tr, values, names);
    return p;
}

ResultSet Connection::Impl::run(Transaction &tx, const QString &text, const QVariantList &values,
                                const QStringList &names, int *changed)
{
    isc_tr_handle *tr = txHandle(tx);
    const std::unique_ptr<Prepared> p = prepare(tr, text, values, names);
    return runPrepared(*p, tr, changed);
}

// Executes what bindValues() has filled in, in one of three ways: a select is opened and fetched
// to its end, a statement with output but no cursor gives one row, and the rest give none. The
// column list is set in all three, so an empty select still tells its columns.
ResultSet Connection::Impl::runPrepared(Prepared &prepared, isc_tr_handle *tr, int *changed)
{
    Prepared *p = &prepared;
    ISC_STATUS_ARRAY st;
    const isc::Handles handles{&db, tr};
    ResultSet rs;
    rs.columns = p->columns;
    const isc::SqlDa &out = p->out;
    XSQLDA *inDa = p->inDa();

    auto readRow = [&] {
        QVariantList row;
        row.reserve(out.count());
        for (int i = 0; i < out.count(); ++i)
            row << isc::read(out.var(i), handles);
        rs.rows << row;
    };

    const int type = p->type;
    if (p->isSelect()) {
        isc_dsql_execute(st, tr, p->stmt.handle(), SQLDA_VERSION1, inDa);
        isc::check(st);
        for (;;) {
            const ISC_STATUS rc = isc_dsql_fetch(st, p->stmt.handle(), SQLDA_VERSION1, out.get());
            // 100 is the fetch call's sign for "no more rows", not an error, so it is tested
            // before the status is checked.
            if (rc == 100)
                break;
            isc::check(st);
            readRow();
        }
    } else if (out.count() > 0) {
        // EXECUTE PROCEDURE and the like return their output with the execution itself: execute2
        // writes it straight to the output buffers, and there is nothing to fetch.
        isc_dsql_execute2(st, tr, p->stmt.handle(), SQLDA_VERSION1, inDa, out.get());
        isc::check(st);
        readRow();
    } else {
        isc_dsql_execute(st, tr, p->stmt.handle(), SQLDA_VERSION1, inDa);
        isc::check(st);
    }
    if (changed) {
        // Other statements give -1 rather than 0, so 0 keeps its own meaning: an INSERT, UPDATE or
        // DELETE that touched no row.
        const bool dml = type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
                         type == isc_info_sql_stmt_delete;
        *changed = dml ? p->stmt.changedRows() : -1;
    }
    return rs;
}

Connection::Impl::Positional Connection::Impl::positional(const QString &sql, const Params &params)
{
    const sqltext::Translated t = sqltext::translateNamedParams(sql);
    Positional out;
    out.text = t.text;
    out.names = t.names;
    out.values = valuesOf(t.names, t.psql, params);
    return out;
}

// Puts the named values into the order of the marks. names are expected in upper case and repeat
// where the text repeats them: names X, X with the parameter ":x" = 5 give the values 5, 5. If a
// name is given twice, the later value replaces the earlier one.
QVariantList Connection::Impl::valuesOf(const QStringList &names, bool psql, const Params &params)
{
    if (psql && !params.isEmpty())
        throwClient(QStringLiteral("Оператор с телом процедуры или триггера не принимает "
                                   "параметров"));
    // Names are given with or without the colon, in any letter case.
    QHash<QString, QVariant> byName;
    for (const auto &[key, value] : params) {
        const QString name = (key.startsWith(u':') ? key.mid(1) : key).toUpper();
        if (!names.contains(name))
            throwClient(QStringLiteral("В запросе нет параметра :%1").arg(name));
        byName.insert(name, value);
    }
    QVariantList values;
    values.reserve(names.size());
    for (const QString &name : names) {
        const auto it = byName.constFind(name);
        // Leaving a parameter out is an error, while giving it with a null QVariant is not: that
        // entry is found and passed on as NULL.
        if (it == byName.cend())
            throwClient(QStringLiteral("Не задано значение параметра :%1").arg(name));
        values << *it;
    }
    return values;
}

ResultSet Connection::Impl::runNamed(Transaction &tx, const QString &sql, const Params &params,
                                     int *changed)
{
    const Positional p = positional(sql, params);
    return run(tx, p.text, p.values, p.names, changed);
}

// ---- Transaction --------------------------------------------------------------------------

Transaction::Transaction(Connection &connection, Access access)
    : m_connection(connection), d(new Impl)
{
    Connection::Impl &c = *connection.d;
    c.requireOpen();
    isc::Status st;
    const bool snapshot = access == Access::ReadOnlySnapshot;
    const char *tpb = snapshot ? SnapshotParams : TransactionParams;
    const unsigned tpbSize = snapshot ? sizeof SnapshotParams : sizeof TransactionParams;
    // Started through the object interface; the legacy handle fetched below refers to the same
    // transaction and is what the isc_dsql calls take.
    d->tra =
        c.att->startTransaction(st.get(), tpbSize, reinterpret_cast<const unsigned char *>(tpb));
    st.check();
    ISC_STATUS_ARRAY legacy;
    fb_get_transaction_handle(legacy, &d->handle, d->tra);
    // The destructor does not run for a constructor that throws, so the started transaction is
    // rolled back here. It joins the active list only after this point, so a failed start leaves
    // no entry behind.
    if (isc::failed(legacy)) {
        const DatabaseError err = isc::errorFrom(legacy, Kind::Server);
        d->rollback();
        throw err;
    }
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
    // Throwing before tra is cleared is what keeps a failed commit active, so the destructor can
    // still roll it back.
    st.check();
    // A committed transaction's object was released by the client library.
    d->tra = nullptr;
    d->handle = 0;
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
    // The old connection ends before the new parameters are looked at, so it is gone even when the
    // character set or the name is then refused.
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
        // Released before the check, because check() throws on a failed attach and would skip the
        // release.
        provider->release();
        st.check(Kind::Connect);
    }
    ISC_STATUS_ARRAY legacy;
    isc_db_handle db = 0;
    fb_get_database_handle(legacy, &db, att);
    if (isc::failed(legacy)) {
        const DatabaseError err = isc::errorFrom(legacy, Kind::Connect);
        isc::Status st;
        // The attachment exists but has no legacy handle, so it is given up. A successful detach
        // also frees the object; after a failed one it must be released by hand. The error was
        // copied first, so the detach cannot replace it.
        att->detach(st.get());
        if (st.failed())
            att->release();
        throw err;
    }
    // The members are set after both steps have succeeded, so a failure above leaves the
    // connection closed.
    d->att = att;
    d->db = db;
    d->params = params;
    if (d->sessionContext.isEmpty())
        return;
    try {
        // The transaction lives inside the try block, so on an error it is rolled back and off the
        // active list before the handler calls close().
        Transaction tx(*this);
        for (const auto &[name, value] : std::as_const(d->sessionContext))
            applySessionContext(tx, name, value);
        tx.commit();
    } catch (...) {
        // Attached without the context would record changes under the wrong name.
        close();
        throw;
    }
}

// RDB$DATABASE holds one row, so the function is called once. The casts give the two parameters a
// type and limit them to 80 and 255 characters. A null value is bound as NULL, which removes the
// variable; an empty but non-null text is stored as a value.
void Connection::applySessionContext(Transaction &tx, const QString &name, const QString &value)
{
    select(tx,
           QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', CAST(:N AS VARCHAR(80)), "
                          "CAST(:V AS VARCHAR(255))) FROM RDB$DATABASE"),
           {{QStringLiteral("N"), name},
            {QStringLiteral("V"), value.isNull() ? QVariant() : QVariant(value)}});
}

// The kept list is changed first and the server told second. While closed, the list alone changes,
// and the next open() applies it. Names are compared exactly, letter case included.
void Connection::setSessionContext(const QString &name, const QString &value)
{
    auto it = std::find_if(d->sessionContext.begin(), d->sessionContext.end(),
                           [&](const auto &p) { return p.first == name; });
    if (value.isNull()) {
        if (it != d->sessionContext.end())
            d->sessionContext.erase(it);
    } else if (it != d->sessionContext.end()) {
        it->second = value;
    } else {
        d->sessionContext.append({name, value});
    }
    if (!isOpen())
        return;
    Transaction tx(*this);
    applySessionContext(tx, name, value);
    tx.commit();
}

void Connection::close()
{
    if (!d->att)
        return;
    // Cursors and transactions belong to the attachment, so they must end before it is detached.
    d->rollbackAll();
    isc::Status st;
    d->att->detach(st.get());
    // A failed detach (the server is gone) leaves nothing we could still use.
    if (st.failed())
        d->att->release();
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
    // These settings are added to the block used for an ordinary attach. The dialect is fixed at
    // 3, whatever params.dialect says.
    dpb.addInt(isc_dpb_page_size, pageSize);
    dpb.add(isc_dpb_set_db_charset, QByteArrayLiteral("WIN1251"));
    dpb.addInt(isc_dpb_set_db_sql_dialect, 3);
    const QByteArray path = isc::databaseName(params.database);
    Firebird::IProvider *provider = isc::master()->getDispatcher();
    isc::Status st;
    Firebird::IAttachment *att =
        provider->createDatabase(st.get(), path.constData(), unsigned(dpb.bytes().size()),
                                 reinterpret_cast<const unsigned char *>(dpb.bytes().constData()));
    provider->release();
    st.check(Kind::Connect);
    // Creating a database also attaches to it. That attachment is ended at once, so a caller who
    // wants to work with the new file has to open() it.
    att->detach(st.get());
    if (st.failed()) {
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
    // On a failed drop this throws before the members are cleared, so the connection stays open,
    // though its transactions have already been rolled back.
    st.check();
    // Dropped: the client library released the attachment.
    d->att = nullptr;
    d->db = 0;
}

ResultSet Connection::select(const QString &sql, const Params &params)
{
    Transaction tx(*this);
    ResultSet rs = select(tx, sql, params);
    tx.commit();
    return rs;
}

// The cursor is local, so its statement is gone by the time the caller commits tx. Each row is
// converted while it is current, because the next fetch reuses the row buffer.
ResultSet Connection::select(Transaction &tx, const QString &sql, const Params &params)
{
    // Read through a cursor: the object interface hands the rows over without an XSQLDA.
    Cursor cursor(tx, sql, params);
    ResultSet rs;
    rs.columns = cursor.columns();
    const int count = int(rs.columns.size());
    while (cursor.next()) {
        QVariantList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c)
            row << cursor.value(c);
        rs.rows << std::move(row);
    }
    return rs;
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
    // With the name P and two inputs this builds "EXECUTE PROCEDURE P(?, ?)" and the labels "P[1]"
    // and "P[2]"; without inputs the parentheses are left out. The marks are already positional,
    // so run() is called directly, without the translation of names.
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + name;
    QStringList labels;
    if (!inputs.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < inputs.size(); ++i) {
            marks << QStringLiteral("?");
            labels << QStringLiteral("%1[%2]").arg(name).arg(i + 1);
        }
        sql += u'(' + marks.join(QStringLiteral(", ")) + u')';
    }
    return d->run(tx, sql, inputs, labels);
}

// ---- PreparedStatement --------------------------------------------------------------------

struct PreparedStatement::Impl
{
    // Both are references, so the transaction and its connection must live as long as the
    // statement is used.
    Transaction &tx;
    Connection::Impl &connection;
    QStringList names;
    bool psql = false;
    std::unique_ptr<Prepared> prepared;
};

PreparedStatement::PreparedStatement(Transaction &tx, const QString &sql)
    : d(new Impl{tx, *tx.connection().d})
{
    const sqltext::Translated t = sqltext::translateNamedParams(sql);
    d->names = t.names;
    d->psql = t.psql;
    d->prepared =
        d->connection.prepareText(d->connection.txHandle(tx), t.text, int(t.names.size()));
    // Whether the text is a select is known only after the prepare; throwing here also frees the
    // prepared statement, as d is already constructed.
    if (d->prepared->isSelect())
        throwClient(QStringLiteral("Подготовленный оператор не может быть выборкой"));
}

PreparedStatement::~PreparedStatement() = default;

int PreparedStatement::execute(const Params &params)
{
    // Checked again at each execution, so a statement used after its transaction has ended is
    // refused. The values are then bound afresh, and the prepare is not repeated.
    isc_tr_handle *tr = d->connection.txHandle(d->tx);
    const QVariantList values = Connection::Impl::valuesOf(d->names, d->psql, params);
    d->connection.bindValues(*d->prepared, tr, values, d->names);
    int changed = -1;
    d->connection.runPrepared(*d->prepared, tr, &changed);
    return changed;
}

// The address stays the same for the life of the connection; the handle stored there becomes 0 on
// close() and is set anew by open().
void *Connection::handle() const
{
    return &d->db;
}

void checkDatabaseName(const QString &name)
{
    // Called for its checks alone: the converted name is dropped, and a refusal comes out as the
    // exception.
    isc::databaseName(name);
}

} // namespace corv::db
