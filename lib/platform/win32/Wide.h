#pragma once

#include <string>
#include <windows.h>

namespace corv::platform {

/** UTF-8 to the UTF-16 of the wide API, and back. */
std::wstring widen(const std::string &utf8);
std::string narrow(const std::wstring &wide);

} // namespace corv::platform
