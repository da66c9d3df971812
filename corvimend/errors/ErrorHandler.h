#pragma once

#include <exception>

/**
 * Whether the error belongs to the database layer: the connection's errors and those of the
 * cached lists and their fields. The rest (program faults, checks of the windows) are not.
 */
bool IsDatabaseError(const std::exception_ptr &error);

/**
 * The application's error handler, for every error no window handles: a database error goes
 * to frmErrorDB, explained by Message1, any other error to frmErrorMes, and the window is
 * shown modally. When that window does not exist or is already showing an error, a plain
 * error message box shows this one, so that no error goes unseen.
 */
void ApplicationException(const std::exception_ptr &error);

/** Makes ApplicationException the error handler of the running corv::ui::Application. */
void InstallErrorHandler();
