#pragma once

/** Caps Lock and Num Lock as the window system reports them. */
struct KeyLocks
{
    bool known = false; // false where the window system cannot tell (offscreen, Wayland)
    bool caps = false;
    bool num = false;
};

/** Asks the window system for the keyboard's lock state; cheap enough for every key event. */
KeyLocks ReadKeyLocks();
