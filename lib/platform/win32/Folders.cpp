/*
 * Finds the user's standard folders and tests whether a folder can be written to. Paths come from
 * the shell as UTF-16 and leave as UTF-8 with forward slashes; an empty string means that the
 * shell gave none. Settings and data share the roaming folder, while the cache uses the local one.
 */
#include "platform/Folders.h"

#include "platform/win32/Wide.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace corv::platform {

namespace {

std::string knownFolder(const KNOWNFOLDERID &id)
{
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path) {
        std::wstring wide(path);
        for (wchar_t &c : wide)
            if (c == L'\\')
                c = L'/';
        result = narrow(wide);
    }
    CoTaskMemFree(path);
    return result;
}

} // namespace

std::string userConfigFolder()
{
    return knownFolder(FOLDERID_RoamingAppData);
}

std::string userDataFolder()
{
    return knownFolder(FOLDERID_RoamingAppData);
}

std::string userCacheFolder()
{
    return knownFolder(FOLDERID_LocalAppData);
}

bool folderIsWritable(const std::string &folder)
{
    std::wstring probe = widen(folder);
    if (!probe.empty() && probe.back() != L'/' && probe.back() != L'\\')
        probe += L'\\';
    // The process id keeps two running instances from colliding on CREATE_NEW; closing the handle
    // deletes the file.
    probe += L".corvimend-write-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

} // namespace corv::platform
