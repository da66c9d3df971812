/*
 * Reads the Caps Lock and Num Lock lamps from the X server through Xkb; without CORV_HAVE_X11, or
 * with a null display, it returns a default KeyLocks.
 */
#include "platform/KeyLocks.h"

#ifdef CORV_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace corv::platform {

KeyLocks readKeyLocks(void *x11Display)
{
    KeyLocks locks;
#ifdef CORV_HAVE_X11
    auto *display = static_cast<Display *>(x11Display);
    if (!display)
        return locks;
    // The indicators by name: their numbers depend on the keyboard map.
    static const Atom capsAtom = XInternAtom(display, "Caps Lock", False);
    static const Atom numAtom = XInternAtom(display, "Num Lock", False);
    Bool caps = False;
    Bool num = False;
    const bool gotCaps =
        XkbGetNamedIndicator(display, capsAtom, nullptr, &caps, nullptr, nullptr) == True;
    const bool gotNum =
        XkbGetNamedIndicator(display, numAtom, nullptr, &num, nullptr, nullptr) == True;
    // One indicator found is enough for known; the other one then reads as off.
    locks.known = gotCaps || gotNum;
    locks.caps = gotCaps && caps;
    locks.num = gotNum && num;
#else
    (void)x11Display;
#endif
    return locks;
}

} // namespace corv::platform
