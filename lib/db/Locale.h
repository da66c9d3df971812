#pragma once

namespace corv::db {

/**
 * The client library turns every database name into the code set that the locale variables
 * of the environment name, and it reads them once, as it is loaded. Under "C" or "POSIX" that
 * code set holds no Cyrillic letter, so "/базы/мастерская.fdb" failed with "Cannot
 * transliterate character between character sets" whatever the program did later.
 *
 * Call first in main(): when the environment's character type is not UTF-8, this sets
 * LC_CTYPE=C.UTF-8 (spreading a LC_ALL over the other categories, which keep their values)
 * and starts the program anew with the same arguments. Returns only when nothing needed
 * changing or the new start failed.
 */
void restartWithUtf8CharacterType(char **argv);

/** Whether the locale variables of the environment give a UTF-8 character type. */
bool environmentCharacterTypeIsUtf8();

} // namespace corv::db
