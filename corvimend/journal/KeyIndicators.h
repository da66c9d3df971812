#pragma once

#include "platform/KeyLocks.h"

using KeyLocks = corv::platform::KeyLocks;

/** Asks the window system for the keyboard's lock state; cheap enough for every key event. */
KeyLocks ReadKeyLocks();
