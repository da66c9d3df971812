#pragma once

#include "core/AppError.h"

#include <QStringList>

namespace corv::db {

/**
 * An error of the database layer. A server error's message is
 * "Database Server Error: " followed by the server's message lines joined by "\n",
 * the form the error translation tables are written against.
 */
class DatabaseError : public AppError
{
public:
    enum class Kind {
        Server,  // the server refused a statement (constraint, syntax, lock conflict...)
        Connect, // attaching or creating a database failed
        Client,  // misuse caught on our side: unknown parameter, value out of range, code page
        Refused, // an applied change found no row to change (changed by another user)
    };

    DatabaseError(Kind kind, QString message, QStringList serverLines = {}, int sqlCode = 0,
                  long gdsCode = 0)
        : AppError(std::move(message)), m_kind(kind), m_lines(std::move(serverLines)),
          m_sqlCode(sqlCode), m_gdsCode(gdsCode)
    {
    }

    QString typeName() const override { return QStringLiteral("DatabaseError"); }
    Kind kind() const { return m_kind; }
    /** The server's own message lines, without the prefix. */
    const QStringList &serverLines() const { return m_lines; }
    int sqlCode() const { return m_sqlCode; }
    /** First ISC error code of the status vector (isc_* constants of iberror.h). */
    long gdsCode() const { return m_gdsCode; }
    /** Every ISC error code of the status vector, in order. */
    const QList<long> &codes() const { return m_codes; }
    /** The operating system's error number the server quoted (errno), 0 when none. */
    int osError() const { return m_osError; }
    void setDetails(QList<long> codes, int osError)
    {
        m_codes = std::move(codes);
        m_osError = osError;
    }

    static QString serverPrefix() { return QStringLiteral("Database Server Error: "); }

private:
    Kind m_kind;
    QStringList m_lines;
    int m_sqlCode;
    long m_gdsCode;
    QList<long> m_codes;
    int m_osError = 0;
};

} // namespace corv::db
