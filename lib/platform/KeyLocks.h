#pragma once

namespace corv::platform {

/** Caps Lock and Num Lock as the window system reports them. */
struct KeyLocks
{
    bool known = false; // false where the window system cannot tell (offscreen, Wayland)
    bool caps = false;
    bool num = false;
};

/**
 * Asks the window system for the keyboard's lock state; cheap enough for every key event.
 * `x11Display` is the X11 connection's Display where the program runs on X11 (null elsewhere);
 * Windows asks the keyboard itself.
 */
KeyLocks readKeyLocks(void *x11Display);

} // namespace corv::platform
