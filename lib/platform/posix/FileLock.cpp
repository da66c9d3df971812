/*
 * Takes an advisory flock() lock on a separate file, trying about every 10 ms until it succeeds or
 * the time runs out.
 */
#include "platform/FileLock.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace corv::platform {

FileLock::~FileLock()
{
    release();
}

Error FileLock::acquire(const std::string &lockPath, int timeoutMs)
{
    // An object holds one lock at most, so an earlier one is given up even if the new attempt then
    // fails.
    release();
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemError(errno);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_handle = fd;
            return {};
        }
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) {
            ::close(fd);
            return systemError(err);
        }
        // Checked after the attempt, so a time-out of 0 still tries once.
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            return {Failure::Busy, err, "locked by another process"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FileLock::release()
{
    if (m_handle == Invalid)
        return;
    // Closing the descriptor drops the lock.
    ::close(int(m_handle));
    m_handle = Invalid;
}

} // namespace corv::platform
