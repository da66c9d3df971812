#pragma once

namespace corv::db {

class Connection;

/**
 * Before a change is stored into a local database file: the file must still exist under its
 * name and be writable. The engine keeps a deleted file open and takes changes into it, which
 * vanish with the last attachment; a read-only file refuses them only deep in the engine.
 * Throws DatabaseError(Connect) that the connection failures name in Russian (file not found,
 * no access); does nothing for a server database or a closed connection.
 */
void checkDatabaseFile(const Connection &connection);

} // namespace corv::db
