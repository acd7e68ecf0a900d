#pragma once

#include <string>

namespace tavrine::engine {

// Presses and releases one key on the desktop's keyboard, as a person at it
// would: the key goes to whichever window the window system gave the
// keyboard focus, through the whole toolkit. The key is named as X names its
// keysyms ("Return", "Escape", "Tab", "a"). On X11 it is typed through the
// XTest extension; on Wayland on the compositor's virtual keyboard (wtype).
// False when the key could not be typed.
bool pressKey(const std::string& keysym);

}  // namespace tavrine::engine
