#include "platform/KeyLocks.h"

#include <windows.h>

namespace corv::platform {

KeyLocks readKeyLocks(void *)
{
    KeyLocks locks;
    // The low bit of the state is the toggle: the lamp's state, not the key's.
    locks.known = true;
    locks.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    locks.num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    return locks;
}

} // namespace corv::platform
