#pragma once

#include <X11/Xlib.h>
#include <gtk/gtk.h>

namespace tavrine::demo {

// The X11 side of the checks and the tests: the X display, a toolkit
// window's X window, and the time of the last input on it. GTK 4.18
// deprecated all of its X11 calls (the X11 backend is on its way out), so
// the checks keep an X connection of their own and read what they need from
// the X server, and this file is the one place that knows which toolkit
// hands out what.

// The checks' own connection to the X display GTK runs on, or null when GTK
// is not on X11 (Wayland). Requests made on it reach the server after every
// request GTK had made when it was called: it flushes GTK's first.
Display* x11Display();

// The X window of a toolkit surface, or 0 when it has none (yet).
Window x11Window(GdkSurface* surface);

// The X server's time of the last input GTK saw on any of this process's
// windows (a key press or a click), or 0 when there was none.
Time x11LastInputTime();

// X errors on the checks' connection are ignored while one of these lives:
// other programs' windows come and go while the checks read them.
class X11ErrorsIgnored {
public:
    X11ErrorsIgnored();
    ~X11ErrorsIgnored();
    X11ErrorsIgnored(const X11ErrorsIgnored&) = delete;
    X11ErrorsIgnored& operator=(const X11ErrorsIgnored&) = delete;

private:
    int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace tavrine::demo
