#include "platform/Locale.h"

#include "platform/win32/Wide.h"

#include <vector>

namespace corv::platform {

void restartWithUtf8CharacterType(char **)
{
    // File names go to the system in UTF-16 and to the client in UTF-8: no locale involved.
}

bool environmentCharacterTypeIsUtf8()
{
    return true;
}

bool fitsAnsiCodePage(const std::string &utf8)
{
    const std::wstring wide = widen(utf8);
    if (wide.empty())
        return true;
    BOOL usedDefault = FALSE;
    // No best fit: "ё" must not quietly become "e" in another code page.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                      nullptr, 0, nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

namespace {

/** The short 8.3 form of an existing file or folder, or empty. */
std::wstring shortName(const std::wstring &path)
{
    const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n == 0)
        return {};
    std::vector<wchar_t> buffer(n + 1);
    const DWORD got = GetShortPathNameW(path.c_str(), buffer.data(), n + 1);
    if (got == 0 || got > n)
        return {};
    return std::wstring(buffer.data(), got);
}

} // namespace

std::string clientFileName(const std::string &utf8Path)
{
    if (fitsAnsiCodePage(utf8Path))
        return utf8Path;
    std::wstring path = widen(utf8Path);
    for (wchar_t &c : path)
        if (c == L'/')
            c = L'\\';
    // The file itself when it exists; for a new file its folder, with the file's own name
    // kept when the code page holds it.
    std::wstring whole = shortName(path);
    if (!whole.empty() && fitsAnsiCodePage(narrow(whole)))
        return narrow(whole);
    const std::size_t slash = path.find_last_of(L"\\");
    if (slash == std::wstring::npos)
        return {};
    const std::wstring name = path.substr(slash + 1);
    if (!fitsAnsiCodePage(narrow(name)))
        return {};
    const std::wstring folder = shortName(path.substr(0, slash + 1));
    if (folder.empty() || !fitsAnsiCodePage(narrow(folder)))
        return {};
    const bool endsWithSlash = folder.back() == L'\\';
    return narrow(folder + (endsWithSlash ? L"" : L"\\") + name);
}

} // namespace corv::platform
