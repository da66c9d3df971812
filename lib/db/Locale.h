#pragma once

namespace corv::db {

/**
 * Call first in main(): Cyrillic database names whatever the locale variables say (see
 * platform/Locale.h). Returns only when nothing needed changing or the new start failed.
 */
void restartWithUtf8CharacterType(char **argv);

/** Whether the locale variables of the environment give a UTF-8 character type that the
    system has. */
bool environmentCharacterTypeIsUtf8();

} // namespace corv::db
