#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <string>

namespace corv::platform {

/**
 * An exclusive lock between processes, held on a lock file of its own: a file that is
 * replaced by a rename cannot carry the lock itself. Released on destruction.
 */
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    /** Waits up to `timeoutMs` for the lock on `lockPath` (made when missing); Failure::Busy
        when another process still holds it then. */
    Error acquire(const std::string &lockPath, int timeoutMs);
    void release();
    bool isHeld() const { return m_handle != Invalid; }

private:
    static constexpr std::intptr_t Invalid = -1;
    std::intptr_t m_handle = Invalid;
};

} // namespace corv::platform
