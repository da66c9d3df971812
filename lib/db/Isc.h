#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QVariant>
#include <firebird/Interface.h>
#include <ibase.h>
#include <memory>
#include <vector>

/** Thin RAII and conversion helpers over the legacy ISC API; internal to the database layer. */
namespace corv::db::isc {

/** True when a status vector reports an error. */
inline bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

/** The error of a status vector as the server words it, line by line. */
DatabaseError errorFrom(const ISC_STATUS *status, DatabaseError::Kind kind);

/** Throws errorFrom(status, kind) when the status reports an error. */
inline void check(const ISC_STATUS *status, DatabaseError::Kind kind = DatabaseError::Kind::Server)
{
    if (failed(status))
        throw errorFrom(status, kind);
}

[[noreturn]] void throwClient(const QString &message);

/** The client library's object interface (attach, create, transactions). */
Firebird::IMaster *master();

/**
 * A status of the object interface. Unlike the legacy status vector (twenty entries, the rest
 * cut off) it holds every error the server reports, e.g. all the columns a commit refused.
 */
class Status
{
public:
    Status() : m_raw(master()->getStatus()), m_wrapper(m_raw) {}
    ~Status() { m_raw->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    bool failed() const
    {
        return (const_cast<Firebird::CheckStatusWrapper &>(m_wrapper).getState() &
                Firebird::IStatus::STATE_ERRORS) != 0;
    }
    void check(DatabaseError::Kind kind = DatabaseError::Kind::Server)
    {
        if (failed())
            throw errorFrom(m_wrapper.getErrors(), kind);
    }

private:
    Firebird::IStatus *m_raw;
    Firebird::CheckStatusWrapper m_wrapper;
};

/**
 * The longest database name in bytes we hand to the engine: its own buffers hold a path of
 * at most this many bytes, and a longer one must be refused, never cut.
 */
constexpr int MaxDatabaseNameBytes = 4095;

/** The name as the engine takes it (UTF-8, zero-terminated; a local file's name in a form the
    Windows client can open, see platform/Locale.h); refuses what it cannot hold. */
QByteArray databaseName(const QString &name);

/** An XSQLDA of a given capacity, freed on destruction. */
class SqlDa
{
public:
    explicit SqlDa(int capacity) { resize(capacity); }
    ~SqlDa();
    SqlDa(const SqlDa &) = delete;
    SqlDa &operator=(const SqlDa &) = delete;

    void resize(int capacity);
    XSQLDA *get() const { return m_da; }
    XSQLDA *operator->() const { return m_da; }
    int count() const { return m_da->sqld; }
    XSQLVAR &var(int i) const { return m_da->sqlvar[i]; }

private:
    XSQLDA *m_da = nullptr;
};

/** Memory behind the sqldata and sqlind pointers of one XSQLDA. */
class Buffers
{
public:
    /** Gives every variable of da a buffer that fits its described type. */
    void allocateFor(const SqlDa &da);
    /** A buffer of the given size for variable i, replacing the previous one. */
    char *reserve(int i, size_t size);
    short *indicator(int i) { return &m_ind[size_t(i)]; }

private:
    std::vector<std::unique_ptr<char[]>> m_data;
    std::vector<short> m_ind;
};

/** Handles a value conversion needs for blobs. */
struct Handles
{
    isc_db_handle *db;
    isc_tr_handle *tr;
};

ColumnInfo describe(const XSQLVAR &var);

/** The value of an output variable after a fetch. */
QVariant read(const XSQLVAR &var, const Handles &h);

/** Reads of an output variable without a QVariant (Cursor). */
inline bool isNull(const XSQLVAR &var)
{
    return (var.sqltype & 1) && *var.sqlind < 0;
}
/** Integers, booleans, and scaled numbers as their units. */
qint64 readInteger(const XSQLVAR &var);
/** A DATE as its Julian day number. */
qint64 readJulianDay(const XSQLVAR &var);
/** The bytes of a CHAR or VARCHAR as stored. */
QByteArrayView readText(const XSQLVAR &var);

/** Windows-1251 bytes as text, by a table: the fetch decodes every text it reads. */
QString decodeText(QByteArrayView bytes);

/**
 * Fills input variable i with value, converted to the type the server described for it;
 * name is the parameter's name for messages.
 */
void bind(XSQLVAR &var, int i, Buffers &buffers, const QVariant &value, const QString &name,
          const Handles &h);

/** A legacy parameter block (DPB) under construction. */
class ParamBlock
{
public:
    ParamBlock() { m_bytes.append(char(isc_dpb_version1)); }
    void add(char tag, const QByteArray &value);
    void addInt(char tag, int value);
    void addFlag(char tag);
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

/** The DPB for attaching to (or creating) a database with these parameters. */
ParamBlock connectBlock(const ConnectParams &params);

} // namespace corv::db::isc
