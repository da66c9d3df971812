#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/**
 * Creates a new database file at `path` (a local file, opened by the embedded engine):
 * the current schema, the rows the program needs and, when asked, the demo workshop. A
 * non-empty `firstOperatorPassword` becomes operator 1's password in its protected form.
 * `organisation` is the organisation's name (UCHINFO.NAMEORG), which no window edits; left
 * blank, the first administrator to sign in is asked for it.
 * An existing file is never touched; a failure removes the half-made file. Throws AppError.
 */
void CreateDatabase(const QString &path, bool demoData, const QString &firstOperatorPassword,
                    const QString &organisation = QString());

/**
 * The same from given script texts, run in order; the building block of CreateDatabase.
 * The file is built under a temporary name beside `path` and renamed to `path` only once the
 * scripts ran, the password is stored and an operator, the organisation row and a working
 * period are in place. A given `organisation` replaces the name the scripts wrote.
 */
void CreateDatabaseFromScripts(const QString &path, const QStringList &scripts,
                               const QString &firstOperatorPassword,
                               const std::optional<QString> &organisation = std::nullopt);

/** Tests only: called after each script of CreateDatabaseFromScripts with its index. */
using CreateStepHook = std::function<void(int script)>;
void setCreateDatabaseStepHookForTesting(CreateStepHook hook);

/** Text of a script carried by the program ("cm_1.1.6.sql", "initial_data.sql", ...). */
QString EmbeddedScript(const QString &name);

/** Whether the command line (program name first) asks to create a database. */
bool IsCreateDatabaseCommand(const QStringList &args);

/**
 * Runs "Corvimend --create-database PATH [--organisation NAME] [--demo-data] [--password-stdin]"
 * and returns the
 * exit code: 0 created, 1 failed (the reason on standard error). The first operator's password
 * comes from standard input with --password-stdin, otherwise from the environment variable
 * CORVIMEND_FIRST_PASSWORD; never from the command line. Needs no application object.
 */
int RunCreateDatabaseCommand(const QStringList &args);
