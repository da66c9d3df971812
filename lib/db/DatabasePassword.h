#pragma once

#include <QString>

namespace corv::db {

/**
 * The password with which both programs attach as SYSDBA. It is a setting of this
 * installation, kept out of the programs' settings file and out of the code:
 *   1. the environment variable CORVIMEND_DB_PASSWORD, when it is set (even to an empty text);
 *   2. otherwise the key "Password" of the section [Database] of the per-user file
 *      $XDG_CONFIG_HOME/Corvimend/database.conf (~/.config/Corvimend/database.conf when
 *      XDG_CONFIG_HOME is unset), when the file has that key;
 *   3. otherwise "masterkey", the factory password of a Firebird server.
 * The embedded engine ignores the password. The value is never logged or shown.
 */
QString databasePassword();

/** The per-user file of step 2, whether it exists or not. */
QString databasePasswordFilePath();

} // namespace corv::db
