#pragma once

#include <QByteArray>
#include <QVariant>

#include <ibase.h>
#include <memory>
#include <vector>

#include "db/Connection.h"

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
