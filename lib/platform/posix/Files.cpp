/*
 * Creates, writes, flushes and renames files with POSIX calls and turns errno values into an Error
 * with a portable kind. An OutputFile is opened by create() or openForAppend(), then written,
 * flushed and closed; the explicit close() matters because the destructor discards errors. For a
 * replacement that survives a power cut, callers flush the new file, rename it and then call
 * syncFolderOf().
 */
#include "platform/Files.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corv::platform {

namespace {

// The exact errno stays in Error::code, so the grouping loses nothing: a quota or file size limit
// counts as no space, a read-only file system as denied.
Failure kindOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::NoSpace;
    case EEXIST:
        return Failure::Exists;
    case ENOENT:
    case ENOTDIR:
        return Failure::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure::Denied;
    case EBUSY:
    case ETXTBSY:
        return Failure::Busy;
    default:
        return Failure::Other;
    }
}

} // namespace

Error systemError(int err)
{
    return {kindOf(err), err, std::strerror(err)};
}

OutputFile::~OutputFile()
{
    if (isOpen())
        ::close(int(m_handle));
}

Error OutputFile::create(const std::string &path, int mode)
{
    if (isOpen())
        return systemError(EBUSY);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemError(errno);
    // open() masks its mode with the umask, fchmod() does not. On failure the file just made is
    // removed again, so that a retry does not meet Failure::Exists.
    if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return systemError(err);
    }
    m_handle = fd;
    return {};
}

Error OutputFile::openForAppend(const std::string &path)
{
    if (isOpen())
        return systemError(EBUSY);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemError(errno);
    m_handle = fd;
    m_append = true;
    return {};
}

long long OutputFile::size() const
{
    struct stat st
    {
    };
    if (!isOpen() || ::fstat(int(m_handle), &st) != 0)
        return -1;
    return st.st_size;
}

Error OutputFile::truncate(long long size)
{
    if (::ftruncate(int(m_handle), off_t(size)) != 0)
        return systemError(errno);
    return {};
}

Error OutputFile::write(const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    // write() may take less than asked: if it accepts 4096 of 10000 bytes, the loop goes on with
    // the remaining 5904.
    while (size > 0) {
        const ssize_t n = ::write(int(m_handle), p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        // Nothing written and no error: the disk took no more.
        if (n == 0)
            return systemError(ENOSPC);
        p += n;
        size -= std::size_t(n);
    }
    return {};
}

Error OutputFile::flush()
{
    // EINVAL: a file that cannot be synced (a pipe, a special file) has nothing to lose.
    if (::fsync(int(m_handle)) != 0 && errno != EINVAL)
        return systemError(errno);
    return {};
}

Error OutputFile::close()
{
    if (!isOpen())
        return {};
    const int fd = int(m_handle);
    // Cleared before the close, so the destructor cannot close a descriptor number that may
    // already belong to another file.
    m_handle = Invalid;
    m_append = false;
    // Linux frees the descriptor even when close fails, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR)
        return systemError(errno);
    return {};
}

Error renameNoReplace(const std::string &from, const std::string &to)
{
    int err = 0;
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    err = errno;
#else
    err = ENOSYS;
#endif
    // File systems without the no-replace rename: a hard link fails the same way on a file
    // that exists.
    if (err == EINVAL || err == ENOSYS) {
        // link() makes the new name only if it is free, and the old name goes afterwards, so the
        // file has a name throughout.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return {};
        }
        err = errno;
    }
    return systemError(err);
}

Error renameReplacing(const std::string &from, const std::string &to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return systemError(errno);
    return {};
}

Error flushDescriptor(int descriptor)
{
    if (::fsync(descriptor) != 0 && errno != EINVAL)
        return systemError(errno);
    return {};
}

void syncFolderOf(const std::string &path)
{
    // "a/b" gives the folder a and "b" the current folder; "/b" has its slash at 0, where one
    // character is kept to name the root.
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

Error removeFile(const std::string &path)
{
    if (::unlink(path.c_str()) != 0)
        return systemError(errno);
    return {};
}

int fileMode(const std::string &path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    // Drops the file type bits: 0100644 becomes 0644, a value create() can take as its mode.
    return int(st.st_mode & 07777);
}

} // namespace corv::platform
