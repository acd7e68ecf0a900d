#pragma once

#include <optional>
#include <string>

namespace tavrine::demo {

// Waits until the screen can show what the walkthrough looks at: on X11 a
// window manager that can make a window full screen (without one, immersive
// mode cannot happen and an alert has no place of its own); on Wayland a
// compositor whose seat has a keyboard (GTK and the web engine ask it for
// one) and that says where its windows are (sway), since a Wayland client
// never learns that itself. What is missing, when it is not there in time.
std::optional<std::string> waitForWindowManager(double seconds);

}  // namespace tavrine::demo
