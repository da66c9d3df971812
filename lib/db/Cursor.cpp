// A select read row by row (Cursor), for readers that keep the values in their own form.
#include "Connection.h"
#include "ConnectionImpl.h"
#include "Isc.h"
#include "SqlText.h"

#include <cstring>

namespace corv::db {

using isc::throwClient;
using Kind = DatabaseError::Kind;

namespace {

// Unsigned like the type that IStatement::getType() gives, so start() compares the two without a
// sign conversion.
constexpr unsigned SelectType = isc_info_sql_stmt_select;
constexpr unsigned SelectForUpdateType = isc_info_sql_stmt_select_for_upd;

// Nulls the caller's pointer too, so close() can run again over an object already let go.
template <typename T> void release(T *&object)
{
    if (object)
        object->release();
    object = nullptr;
}

/** XSQLVAR of the object interface's column i: what isc::describe() and isc::read() need. */
XSQLVAR varOf(Firebird::IMessageMetadata *meta, unsigned i, isc::Status &st)
{
    // Zero-filled, so sqldata and sqlind are null until the caller points them at its own memory.
    XSQLVAR v{};
    const unsigned type = meta->getType(st.get(), i);
    const bool nullable = meta->isNullable(st.get(), i);
    // The low bit of sqltype is the nullable flag: a nullable SQL_LONG (496) becomes 497.
    v.sqltype = static_cast<ISC_SHORT>(type | (nullable ? 1 : 0));
    // Texts carry their character set where an XSQLDA has it: in the subtype.
    const bool text = type == SQL_TEXT || type == SQL_VARYING;
    v.sqlsubtype = static_cast<ISC_SHORT>(text ? meta->getCharSet(st.get(), i)
                                               : meta->getSubType(st.get(), i));
    v.sqlscale = static_cast<ISC_SHORT>(meta->getScale(st.get(), i));
    v.sqllen = static_cast<ISC_SHORT>(meta->getLength(st.get(), i));
    // A name field of an XSQLVAR holds 32 bytes, so a longer name is cut to 31.
    const auto copyName = [](const char *from, char *to, ISC_SHORT &length) {
        const size_t n = from ? qMin<size_t>(std::strlen(from), 31) : 0;
        std::memcpy(to, from, n);
        length = static_cast<ISC_SHORT>(n);
    };
    copyName(meta->getField(st.get(), i), v.sqlname, v.sqlname_length);
    copyName(meta->getRelation(st.get(), i), v.relname, v.relname_length);
    copyName(meta->getOwner(st.get(), i), v.ownname, v.ownname_length);
    copyName(meta->getAlias(st.get(), i), v.aliasname, v.aliasname_length);
    st.check();
    return v;
}

/**
 * The input message: the values bound as the connection binds them (isc::bind, into the
 * types the server described or the text it parses), then laid out as the object interface
 * takes them.
 */
void bindInputs(Cursor::Impl &d, const Connection::Impl::Positional &p, isc::Status &st)
{
    Firebird::IMessageMetadata *described = d.stmt->getInputMetadata(st.get());
    st.check();
    const unsigned count = described->getCount(st.get());
    if (int(count) != p.values.size()) {
        described->release();
        throwClient(QStringLiteral("Число параметров запроса (%1) не совпадает с числом "
                                   "значений (%2); параметры задаются только по имени (:ИМЯ)")
                        .arg(count)
                        .arg(p.values.size()));
    }
    // Without parameters the server's empty description is kept as it is; inBuffer stays empty and
    // next() passes a null message.
    if (count == 0) {
        d.inMeta = described;
        return;
    }
    // A workspace for isc::bind() only: the bound values are copied into inBuffer below, and this
    // XSQLDA goes when the function returns.
    isc::SqlDa da{int(count)};
    da->sqld = static_cast<ISC_SHORT>(count);
    for (unsigned i = 0; i < count; ++i)
        da.var(int(i)) = varOf(described, i, st);
    isc::Buffers buffers;
    buffers.allocateFor(da);
    try {
        // bind() may change a variable's type and length: "AB" for a VARCHAR(10) leaves it
        // SQL_TEXT of 2 bytes. The server's description no longer fits then, so a new one is built
        // from the variables.
        for (unsigned i = 0; i < count; ++i)
            isc::bind(da.var(int(i)), int(i), buffers, p.values[int(i)],
                      p.names.value(int(i), QString::number(i + 1)), d.handles);
    } catch (...) {
        described->release();
        throw;
    }
    Firebird::IMetadataBuilder *builder = described->getBuilder(st.get());
    described->release();
    st.check();
    for (unsigned i = 0; i < count; ++i) {
        const XSQLVAR &v = da.var(int(i));
        const unsigned type = unsigned(v.sqltype & ~1);
        builder->setType(st.get(), i, type);
        // The reverse of varOf(): for texts sqlsubtype holds the character set, for other types
        // the subtype.
        if (type == SQL_TEXT || type == SQL_VARYING)
            builder->setCharSet(st.get(), i, unsigned(v.sqlsubtype));
        else
            builder->setSubType(st.get(), i, v.sqlsubtype);
        builder->setLength(st.get(), i, unsigned(v.sqllen));
        builder->setScale(st.get(), i, v.sqlscale);
    }
    // Offsets and the total length come from the finished metadata, so the buffer can be sized and
    // filled only after this.
    d.inMeta = builder->getMetadata(st.get());
    builder->release();
    st.check();
    d.inBuffer.assign(d.inMeta->getMessageLength(st.get()), 0);
    for (unsigned i = 0; i < count; ++i) {
        const XSQLVAR &v = da.var(int(i));
        unsigned char *at = d.inBuffer.data() + d.inMeta->getOffset(st.get(), i);
        // A null is told by its indicator, -1, alone; its value bytes stay zero.
        auto *null =
            reinterpret_cast<short *>(d.inBuffer.data() + d.inMeta->getNullOffset(st.get(), i));
        *null = *v.sqlind < 0 ? -1 : 0;
        if (*null == 0) {
            // The sqllen of a SQL_VARYING leaves out the two-byte length in front of the text: 10
            // means 12 bytes to copy.
            const size_t size = size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            std::memcpy(at, v.sqldata, size);
        }
    }
    st.check();
}

// Prepares the statement and lays out both messages without running it. When this throws, the
// caller must call close(): the cursor may already be in the connection's list and hold
// interfaces.
void start(Cursor::Impl &d, Connection::Impl &c, Firebird::ITransaction *tra, isc_tr_handle *tr,
           const QString &sql, const Params &params)
{
    const Connection::Impl::Positional p = Connection::Impl::positional(sql, params);
    const QByteArray text = encodeStatement(p.text);
    d.connection = &c;
    d.tra = tra;
    d.tr = tr;
    // Blobs are read and written through these legacy handles, which belong to the same
    // transaction as tra.
    d.handles = isc::Handles{&c.db, tr};
    // The list holds a bare pointer, so from here on close() has to run before the Impl is
    // destroyed.
    c.cursors << &d;

    isc::Status st;
    d.stmt =
        c.att->prepare(st.get(), tra, unsigned(text.size()), text.constData(),
                       unsigned(c.params.dialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    const unsigned type = d.stmt->getType(st.get());
    st.check();
    if (type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit ||
        type == isc_info_sql_stmt_rollback)
        throwClient(QStringLiteral("Оператор «%1» не выполняется: транзакциями управляет "
                                   "программа")
                        .arg(p.text.simplified().left(40)));
    // Anything else gives its output parameters as one row, as select() has it.
    d.select = type == SelectType || type == SelectForUpdateType;
    // Comes after the type check because binding a blob parameter already writes to the database.
    bindInputs(d, p, st);

    d.outMeta = d.stmt->getOutputMetadata(st.get());
    st.check();
    const unsigned count = d.outMeta->getCount(st.get());
    // Every sqldata, sqlind and RawColumn pointer set below points into this buffer, so it must
    // not be resized afterwards.
    d.outBuffer.assign(d.outMeta->getMessageLength(st.get()), 0);
    d.vars.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        XSQLVAR &v = d.vars[i];
        v = varOf(d.outMeta, i, st);
        v.sqldata =
            reinterpret_cast<char *>(d.outBuffer.data() + d.outMeta->getOffset(st.get(), i));
        v.sqlind =
            reinterpret_cast<short *>(d.outBuffer.data() + d.outMeta->getNullOffset(st.get(), i));
        d.columns << isc::describe(v);
    }
    st.check();
    // The pointers are set once and hold for every row, since each fetch overwrites the same
    // buffer. For a VarChar, data points at the two-byte length in front of the text, and length
    // is the greatest size in bytes.
    d.raw.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        const XSQLVAR &v = d.vars[i];
        RawColumn &r = d.raw[i];
        r.data = v.sqldata;
        r.null = v.sqlind;
        r.length = v.sqllen;
        // Only the storage type decides. A NUMERIC(9,2) kept in a SQL_LONG comes as Integer, with
        // 12.50 stored as 1250; its scale is in columns().
        switch (v.sqltype & ~1) {
        case SQL_SHORT:
            r.kind = RawColumn::Kind::SmallInt;
            break;
        case SQL_LONG:
            r.kind = RawColumn::Kind::Integer;
            break;
        case SQL_INT64:
            r.kind = RawColumn::Kind::BigInt;
            break;
        case SQL_BOOLEAN:
            r.kind = RawColumn::Kind::Boolean;
            break;
        case SQL_TYPE_DATE:
            r.kind = RawColumn::Kind::Date;
            break;
        case SQL_TEXT:
            r.kind = RawColumn::Kind::Char;
            break;
        case SQL_VARYING:
            r.kind = RawColumn::Kind::VarChar;
            break;
        default:
            r.kind = RawColumn::Kind::Other;
            break;
        }
    }
}

} // namespace

// Goes from the inside out: result set, statement, metadata, then the cursor's own transaction.
// Each pointer is nulled on the way, so a second call does nothing. The columns and buffers stay;
// var() refuses them by the null stmt.
void Cursor::Impl::close()
{
    if (rs) {
        isc::Status st;
        rs->close(st.get());
        // A closed result set was released by the client library.
        if (st.failed())
            rs->release();
        rs = nullptr;
    }
    if (stmt) {
        isc::Status st;
        stmt->free(st.get());
        if (st.failed())
            stmt->release();
        stmt = nullptr;
    }
    release(inMeta);
    release(outMeta);
    if (own) {
        try {
            // Read only: the commit only ends it.
            own->commit();
        } catch (const DatabaseError &) {
            own->rollback();
        }
        own.reset();
    }
    // Still null when start() threw before it registered the cursor.
    if (connection)
        connection->cursors.removeOne(this);
    connection = nullptr;
    tra = nullptr;
    tr = nullptr;
}

// Columns count from 0, and from 1 in the message. Whether a row was fetched is not checked: the
// last next() must have returned true.
const XSQLVAR &Cursor::Impl::var(int column) const
{
    if (!stmt || column < 0 || column >= int(vars.size()))
        throwClient(QStringLiteral("В результате запроса нет столбца %1").arg(column + 1));
    return vars[size_t(column)];
}

// Reads in a read-only snapshot of its own, which close() ends. A constructor that throws gets no
// ~Cursor(), so the catch calls close(); otherwise the connection would keep a pointer to a dead
// cursor.
Cursor::Cursor(Connection &connection, const QString &sql, const Params &params)
    : d(std::make_unique<Impl>())
{
    Connection::Impl &c = *connection.d;
    c.requireOpen();
    d->own = std::make_unique<Transaction>(connection, Transaction::Access::ReadOnlySnapshot);
    try {
        start(*d, c, d->own->d->tra, static_cast<isc_tr_handle *>(d->own->handle()), sql, params);
    } catch (...) {
        d->close();
        throw;
    }
}

// Reads in the caller's transaction; own stays null, so close() leaves that transaction running.
Cursor::Cursor(Transaction &tx, const QString &sql, const Params &params)
    : d(std::make_unique<Impl>())
{
    Connection::Impl &c = *tx.connection().d;
    isc_tr_handle *tr = c.txHandle(tx);
    try {
        start(*d, c, tx.d->tra, tr, sql, params);
    } catch (...) {
        d->close();
        throw;
    }
}

Cursor::~Cursor()
{
    d->close();
}

// Known from the prepare on, so before the first next(), and still there after close().
const QList<ColumnInfo> &Cursor::columns() const
{
    return d->columns;
}

// The first call runs the statement; each call that returns true has put one row into outBuffer.
// The end of the rows or an error closes the cursor and with it its own transaction.
bool Cursor::next()
{
    if (!d->stmt) {
        if (d->finished)
            return false;
        // Closed with its connection, or by close(): the rows are not all there.
        throwClient(QStringLiteral("Чтение строк прервано: соединение с базой данных закрыто"));
    }
    isc::Status &st = d->status;
    // Leaves finished false, so a next() after a failure throws again and is not taken for the
    // normal end of the rows.
    const auto fail = [&] {
        const DatabaseError error = isc::errorFrom(st.get()->getErrors(), Kind::Server);
        d->close();
        throw error;
    };
    unsigned char *in = d->inBuffer.empty() ? nullptr : d->inBuffer.data();
    if (!d->select) {
        if (d->executed) {
            d->finished = true;
            d->close();
            return false;
        }
        d->stmt->execute(st.get(), d->tra, d->inMeta, in, d->outMeta, d->outBuffer.data());
        if (st.failed())
            fail();
        d->executed = true;
        // Nothing to hand out, though the statement did run: an INSERT without RETURNING takes
        // effect in this first call, which returns false.
        if (d->vars.empty()) {
            d->finished = true;
            d->close();
            return false;
        }
        return true;
    }
    if (!d->executed) {
        // The server runs the statement (and sorts its rows) here, not when it is prepared.
        d->rs = d->stmt->openCursor(st.get(), d->tra, d->inMeta, in, d->outMeta, 0);
        if (st.failed())
            fail();
        d->executed = true;
    }
    const int rc = d->rs->fetchNext(st.get(), d->outBuffer.data());
    if (st.failed())
        fail();
    // The end of the rows, not an error: failures were thrown above.
    if (rc != Firebird::IStatus::RESULT_OK) {
        d->finished = true;
        d->close();
        return false;
    }
    return true;
}

bool Cursor::isOpen() const
{
    return d->stmt != nullptr;
}

void Cursor::close()
{
    d->close();
}

bool Cursor::isNull(int column) const
{
    return isc::isNull(d->var(column));
}

// Does not look at the null flag, so ask isNull() first. A scaled column gives its raw units:
// 12.50 comes as 1250.
qint64 Cursor::integer(int column) const
{
    return isc::readInteger(d->var(column));
}

qint64 Cursor::julianDay(int column) const
{
    return isc::readJulianDay(d->var(column));
}

// A view into the row buffer, not a copy: the following next() overwrites it.
QByteArrayView Cursor::text(int column) const
{
    return isc::readText(d->var(column));
}

QString Cursor::decode(QByteArrayView bytes)
{
    return isc::decodeText(bytes);
}

const std::vector<RawColumn> &Cursor::raw() const
{
    return d->raw;
}

// A blob is fetched from the server here, so its transaction must still be running.
QVariant Cursor::value(int column) const
{
    return isc::read(d->var(column), d->handles);
}

} // namespace corv::db
