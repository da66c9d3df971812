/*
 * Wraps the Win32 file calls so that paths come in as UTF-8 and failures go out as an Error. Paths
 * pass through widen() to the wide API, and error codes pass through systemError(), which adds a
 * portable kind and the system's message. OutputFile owns one handle in m_handle: create() or
 * openForAppend() sets it, write(), truncate() and flush() need it open, and close() or the
 * destructor gives it up. The free functions rename, flush and delete without keeping state.
 */
#include "platform/Files.h"

#include "platform/SystemError.h"
#include "platform/win32/Wide.h"

#include <io.h>

namespace corv::platform {

std::wstring widen(const std::string &utf8)
{
    // The API fails on a length of 0, so empty input is answered here.
    if (utf8.empty())
        return {};
    // The first call measures, the second fills. As the length is given, no closing null is
    // counted and n is the exact size of the result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr,
                        nullptr);
    return utf8;
}

namespace {

Failure kindOf(DWORD err)
{
    switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Failure::NoSpace;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return Failure::Exists;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return Failure::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return Failure::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Failure::Busy;
    default:
        return Failure::Other;
    }
}

// Must run straight after the failed call, before another one overwrites the thread's error code.
Error lastError()
{
    return systemError(int(GetLastError()));
}

HANDLE handleOf(std::intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

} // namespace

Error systemError(int code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // A code without a system message still gets a text, such as "error 12345".
    if (text.empty())
        text = L"error " + std::to_wstring(code);
    return {kindOf(DWORD(code)), code, narrow(text)};
}

// A failure to close goes unseen here; call close() first to learn of it.
OutputFile::~OutputFile()
{
    if (isOpen())
        CloseHandle(handleOf(m_handle));
}

// CREATE_NEW turns an existing file into an error, which kindOf() maps to Failure::Exists. The
// second argument is not used on this platform.
Error OutputFile::create(const std::string &path, int)
{
    if (isOpen())
        return systemError(ERROR_BUSY);
    // Others may read it meanwhile; nobody may write or delete it under us.
    const HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return lastError();
    m_handle = reinterpret_cast<std::intptr_t>(h);
    return {};
}

Error OutputFile::openForAppend(const std::string &path)
{
    if (isOpen())
        return systemError(ERROR_BUSY);
    // Write access, not append data alone: a failed append is cut off again.
    const HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return lastError();
    m_handle = reinterpret_cast<std::intptr_t>(h);
    m_append = true;
    return {};
}

long long OutputFile::size() const
{
    LARGE_INTEGER size;
    if (!isOpen() || !GetFileSizeEx(handleOf(m_handle), &size))
        return -1;
    return size.QuadPart;
}

// Moves the end of the file, not the write position; in append mode write() seeks to the new end
// by itself.
Error OutputFile::truncate(long long size)
{
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = size;
    if (!SetFileInformationByHandle(handleOf(m_handle), FileEndOfFileInfo, &end, sizeof end))
        return lastError();
    return {};
}

Error OutputFile::write(const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    LARGE_INTEGER zero{};
    if (m_append && !SetFilePointerEx(handleOf(m_handle), zero, nullptr, FILE_END))
        return lastError();
    while (size > 0) {
        // WriteFile takes a 32-bit length, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // is written as 1, 1 and 0.5.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(handleOf(m_handle), p, chunk, &written, nullptr))
            return lastError();
        // Success with nothing written would otherwise keep the loop running for ever.
        if (written == 0)
            return systemError(ERROR_DISK_FULL);
        p += written;
        size -= written;
    }
    return {};
}

Error OutputFile::flush()
{
    if (!FlushFileBuffers(handleOf(m_handle)))
        return lastError();
    return {};
}

Error OutputFile::close()
{
    if (!isOpen())
        return {};
    const HANDLE h = handleOf(m_handle);
    // Cleared before the handle is closed, so that the destructor does not close it a second time
    // and the object can be opened anew, even after a failure.
    m_handle = Invalid;
    m_append = false;
    if (!CloseHandle(h))
        return lastError();
    return {};
}

Error renameNoReplace(const std::string &from, const std::string &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that exists.
    if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return lastError();
    return {};
}

// Neither rename passes MOVEFILE_COPY_ALLOWED, so a file cannot be moved to another volume this
// way.
Error renameReplacing(const std::string &from, const std::string &to)
{
    if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    return {};
}

Error flushDescriptor(int descriptor)
{
    // The handle still belongs to the descriptor, so it is not closed here.
    const intptr_t h = _get_osfhandle(descriptor);
    if (h == -1)
        return systemError(ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(h)))
        return lastError();
    return {};
}

void syncFolderOf(const std::string &)
{
    // MOVEFILE_WRITE_THROUGH has put the rename on the disk already.
}

Error removeFile(const std::string &path)
{
    if (!DeleteFileW(widen(path).c_str()))
        return lastError();
    return {};
}

int fileMode(const std::string &)
{
    return -1;
}

} // namespace corv::platform
