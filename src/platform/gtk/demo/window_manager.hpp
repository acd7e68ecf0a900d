#pragma once

namespace tavrine::demo {

// Waits until a window manager that can make a window full screen runs on the
// X display. Without one, immersive mode cannot happen and an alert has no
// place of its own: the walkthrough must not start before it.
bool waitForWindowManager(double seconds);

}  // namespace tavrine::demo
