#pragma once

#include "db/DatabaseError.h"

#include <QString>

namespace corv::db {

/** The failures of attaching to a database that a workshop meets most. */
enum class ConnectFailure {
    Other,
    FileNotFound,
    NotADatabase,
    Damaged,
    NoPermission,
    ServerUnreachable,
    /** The server went away while the program worked with it (stopped, network cut). */
    ConnectionLost,
    WrongPassword,
    InUse,
};

ConnectFailure classifyConnectFailure(const DatabaseError &error);

/**
 * A Russian headline for a connection failure: what is wrong and what to do, two lines joined
 * by "\r\n"; empty for failures it does not know (the server's own text is all there is then).
 * database is the name the program tried; a long one is shortened.
 */
QString connectFailureHeadline(const DatabaseError &error, const QString &database);

} // namespace corv::db
