#pragma once

#include <string>

namespace corv::platform {

/** The user's folder of settings: $XDG_CONFIG_HOME or ~/.config; %APPDATA% on Windows. */
std::string userConfigFolder();
/** The user's folder of data files: $XDG_DATA_HOME or ~/.local/share; %APPDATA% on Windows. */
std::string userDataFolder();
/** The user's cache: $XDG_CACHE_HOME or ~/.cache; %LOCALAPPDATA% on Windows. */
std::string userCacheFolder();

/** Whether this process may create files in `folder`. On Windows by trying: the read-only
    attribute of a folder says nothing, and "Program Files" is refused by its access list. */
bool folderIsWritable(const std::string &folder);

} // namespace corv::platform
