#pragma once

namespace tavrine::gtk {

// GTK 4.8 (Debian 12's) hands the toolkit's display, not its EGL display, to
// eglDestroySurface when a window closes, so the EGL surface of every closed
// window stays behind. Each one keeps the address of its closed window's
// native window, and when a new window's native window is later made at the
// same address, EGL refuses it a surface: that window is never drawn, and an
// alert that is never drawn leaves the app blocked behind it. This puts the
// right EGL display into such calls, so closed windows release their
// surfaces. GTK 4.16 and later pass the right display, and there this does
// nothing. Safe to call more than once; call it before the first window.
void releaseClosedWindowSurfaces();

}  // namespace tavrine::gtk
