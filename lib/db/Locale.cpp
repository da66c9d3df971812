/*
 * Passes both locale calls of this layer straight through to the platform namespace.
 */
#include "Locale.h"

#include "platform/Locale.h"

namespace corv::db {

bool environmentCharacterTypeIsUtf8()
{
    return platform::environmentCharacterTypeIsUtf8();
}

void restartWithUtf8CharacterType(char **argv)
{
    platform::restartWithUtf8CharacterType(argv);
}

} // namespace corv::db
