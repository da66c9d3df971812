/*
 * Keeps processes apart by an exclusive lock on the first byte of a file, polling for it until a
 * deadline. acquire() stores the handle in m_handle only once the lock is held, and release(),
 * which the destructor also calls, closes it. Nothing here deletes the lock file.
 */
#include "platform/FileLock.h"

#include "platform/SystemError.h"
#include "platform/win32/Wide.h"

namespace corv::platform {

FileLock::~FileLock()
{
    release();
}

Error FileLock::acquire(const std::string &lockPath, int timeoutMs)
{
    release();
    const HANDLE h = CreateFileW(widen(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return systemError(int(GetLastError()));
    // A timeout of zero or less still makes one attempt.
    const ULONGLONG until = GetTickCount64() + ULONGLONG(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            m_handle = reinterpret_cast<std::intptr_t>(h);
            return {};
        }
        const DWORD err = GetLastError();
        // Only a lock held elsewhere is worth waiting for; other errors end the wait at once.
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
            CloseHandle(h);
            return systemError(int(err));
        }
        if (GetTickCount64() >= until) {
            CloseHandle(h);
            return {Failure::Busy, int(err), "locked by another process"};
        }
        Sleep(10);
    }
}

void FileLock::release()
{
    if (m_handle == Invalid)
        return;
    // Closing the handle drops the lock.
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = Invalid;
}

} // namespace corv::platform
