#pragma once

#include <string>

namespace corv::platform {

/**
 * On POSIX the database client turns every file name into the code set that the locale
 * variables name, and reads them once, as it is loaded. Under "C", or under a locale that
 * the system does not have (LANG=ru_RU.UTF-8 without it installed, where setlocale fails and
 * "C" stays), that code set holds no Cyrillic letter: "/базы/мастерская.fdb" failed with
 * "Cannot transliterate character between character sets".
 *
 * Call first in main(): when the environment does not give a UTF-8 character type that the
 * system has, this fixes the locale variables and starts the program anew with the same
 * arguments. Returns only when nothing needed changing or the new start failed. Windows
 * names files in UTF-16 and needs nothing of this.
 */
void restartWithUtf8CharacterType(char **argv);

/** Whether the locale variables of the environment give, as the system has them, a UTF-8
    character type (always true on Windows). */
bool environmentCharacterTypeIsUtf8();

/**
 * The name of a local database file as the client library takes it (with the UTF-8 file name
 * flag set). POSIX: the UTF-8 name itself. Windows: the client turns the UTF-8 name into the
 * system's ANSI code page before it opens the file, so a name is passed as it is where that
 * code page holds every letter of it (Cyrillic under Windows-1251); otherwise the file's or
 * its folder's short 8.3 name stands in for the letters the code page lacks. Empty when no
 * such form exists (short names switched off on that disk).
 */
std::string clientFileName(const std::string &utf8Path);

/** Whether the system's ANSI code page holds every character of the UTF-8 text (Windows);
    true on POSIX. */
bool fitsAnsiCodePage(const std::string &utf8);

} // namespace corv::platform
