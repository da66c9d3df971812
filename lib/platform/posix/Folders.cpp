#include "platform/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace corv::platform {

namespace {

std::string home()
{
    if (const char *h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

/** The XDG variable when it holds an absolute path (the rule says to ignore others), else the
    default under the home folder. */
std::string xdg(const char *variable, const char *fallback)
{
    if (const char *v = std::getenv(variable); v && *v == '/')
        return v;
    std::string h = home();
    if (h.size() > 1 && h.back() == '/')
        h.pop_back();
    return h + '/' + fallback;
}

} // namespace

std::string userConfigFolder()
{
    return xdg("XDG_CONFIG_HOME", ".config");
}

std::string userDataFolder()
{
    return xdg("XDG_DATA_HOME", ".local/share");
}

std::string userCacheFolder()
{
    return xdg("XDG_CACHE_HOME", ".cache");
}

bool folderIsWritable(const std::string &folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace corv::platform
