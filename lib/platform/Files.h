#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/**
 * Every call that differs by operating system lives under lib/platform, behind plain C++
 * functions: the Windows side compiles with MinGW where Qt is not available. Paths are UTF-8.
 */
namespace corv::platform {

/** What went wrong, in the terms a message to the operator needs. */
enum class Failure { None, NoSpace, Exists, NotFound, Denied, Busy, Other };

struct Error
{
    Failure kind = Failure::None;
    /** errno, or GetLastError() on Windows. */
    int code = 0;
    /** The system's own text, for the details. */
    std::string text;

    explicit operator bool() const { return kind != Failure::None; }
};

/** A file this process writes: made new (never one that existed before), or appended to. */
class OutputFile
{
public:
    OutputFile() = default;
    /** Closes without flushing; the file stays where it is. */
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    /** Creates `path`, failing with Failure::Exists when it is there. `mode` (POSIX permission
        bits) is applied exactly when not negative; otherwise the usual default. */
    Error create(const std::string &path, int mode = -1);
    /** Opens `path` for appending, making it when missing. */
    Error openForAppend(const std::string &path);
    /** The file's size now, or -1. */
    long long size() const;
    /** Cuts the file back to `size` bytes: what a failed append left goes again. */
    Error truncate(long long size);
    /** Writes all of `data`, or reports why not: a short write is an error. */
    Error write(const void *data, std::size_t size);
    /** Asks the system to put what was written on the disk, and reports a failure. */
    Error flush();
    /** Closes the file, reporting a failure that only the close reveals. */
    Error close();
    bool isOpen() const { return m_handle != Invalid; }

private:
    static constexpr std::intptr_t Invalid = -1;
    std::intptr_t m_handle = Invalid;
    bool m_append = false;
};

/** Gives `from` the name `to` only when no file has that name; Failure::Exists otherwise. */
Error renameNoReplace(const std::string &from, const std::string &to);
/** Gives `from` the name `to`, replacing a file of that name in one step. */
Error renameReplacing(const std::string &from, const std::string &to);
/** Puts an open descriptor's data on the disk (a QFile's handle(), say). */
Error flushDescriptor(int descriptor);
/** Makes a rename in the folder of `path` durable where the system needs that asked. */
void syncFolderOf(const std::string &path);
Error removeFile(const std::string &path);
/** Permission bits of an existing file (POSIX), or -1 where there are none to copy. */
int fileMode(const std::string &path);

} // namespace corv::platform
