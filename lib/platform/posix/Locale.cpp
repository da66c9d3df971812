#include "platform/Locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <unistd.h>

namespace corv::platform {

namespace {
// Set on the new start, so that a system without C.UTF-8 does not restart for ever.
const char RestartedMark[] = "CORVIMEND_UTF8_RESTARTED";

/** The categories beside LC_CTYPE, by the names of their variables. */
const char *const OtherCategories[] = {
    "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY",  "LC_NUMERIC",     "LC_TIME",          "LC_PAPER",
    "LC_NAME",    "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

/** Whether the system has the locale that `value` names (for the character type). */
bool systemHas(int category, const char *value)
{
    const std::string current = std::setlocale(category, nullptr);
    const bool ok = std::setlocale(category, value) != nullptr;
    std::setlocale(category, current.c_str());
    return ok;
}

const char *nonEmptyEnv(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}
} // namespace

bool environmentCharacterTypeIsUtf8()
{
    // setlocale(LC_ALL, "") is what the client library and Qt do; it fails as a whole, leaving
    // "C", when any one category names a locale the system does not have.
    const std::string current = std::setlocale(LC_ALL, nullptr);
    const bool utf8 = std::setlocale(LC_ALL, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_ALL, current.c_str());
    return utf8;
}

void restartWithUtf8CharacterType(char **argv)
{
    if (std::getenv(RestartedMark)) {
        ::unsetenv(RestartedMark);
        return;
    }
    if (environmentCharacterTypeIsUtf8())
        return;
    if (const char *all = nonEmptyEnv("LC_ALL")) {
        // LC_ALL outranks LC_CTYPE: the other categories take its value one by one.
        const std::string value = all;
        for (const char *category : OtherCategories)
            ::setenv(category, value.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    // A category whose locale the system lacks would fail setlocale(LC_ALL, "") as a whole;
    // it gets "C.UTF-8" for the C library alone. Qt takes its language and formats from the
    // variables' names (LANG stays), not from the C library.
    const char *lang = nonEmptyEnv("LANG");
    for (const char *category : OtherCategories) {
        const char *value = nonEmptyEnv(category);
        const char *effective = value ? value : lang;
        if (effective && !systemHas(LC_ALL, effective))
            ::setenv(category, "C.UTF-8", 1);
    }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
    ::setenv(RestartedMark, "1", 1);
    ::execv("/proc/self/exe", argv);
    // No new start (no /proc): go on as we are; Cyrillic names may then fail.
    ::unsetenv(RestartedMark);
}

std::string clientFileName(const std::string &utf8Path)
{
    return utf8Path;
}

bool fitsAnsiCodePage(const std::string &)
{
    return true;
}

} // namespace corv::platform
