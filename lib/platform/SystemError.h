#pragma once

#include "platform/Files.h"

namespace corv::platform {

/** The error for errno `code` (POSIX) or GetLastError() `code` (Windows). */
Error systemError(int code);

} // namespace corv::platform
