#include "Locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <unistd.h>

namespace corv::db {

namespace {
// Set on the new start, so that a system without C.UTF-8 does not restart for ever.
const char RestartedMark[] = "CORVIMEND_UTF8_RESTARTED";
} // namespace

bool environmentCharacterTypeIsUtf8()
{
    const std::string current = std::setlocale(LC_CTYPE, nullptr);
    const bool utf8 =
        std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, current.c_str());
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
    if (const char *all = std::getenv("LC_ALL"); all && *all) {
        // LC_ALL outranks LC_CTYPE: the other categories take its value one by one.
        const std::string value = all;
        for (const char *category :
             {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER",
              "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
            ::setenv(category, value.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
    ::setenv(RestartedMark, "1", 1);
    ::execv("/proc/self/exe", argv);
    // No new start (no /proc): go on as we are; Cyrillic names may then fail.
    ::unsetenv(RestartedMark);
}

} // namespace corv::db
