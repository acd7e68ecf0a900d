/*
 * Types one key through the window system, by XTest on an X11 display or by running wtype on a
 * Wayland one.
 */
#include "support/keyboard.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/wayland/gdkwayland.h>
#include "demo/checks/x11_windows.hpp"

namespace tavrine::engine {

bool pressKey(const std::string& keysym) {
    GdkDisplay* display = gdk_display_get_default();
    if (Display* x = demo::x11Display()) {
        KeySym sym = XStringToKeysym(keysym.c_str());
        // A keycode of 0 stands both for an unknown name and for a keysym no key carries.
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
        if (!code) return false;
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XSync(x, False);
        return true;
    }
    if (display && GDK_IS_WAYLAND_DISPLAY(display)) {
        gdk_display_flush(display);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GSubprocess) wtype =
            g_subprocess_new(G_SUBPROCESS_FLAGS_NONE, &error, "wtype", "-k", keysym.c_str(), nullptr);
        // A wtype that cannot start or exits with a nonzero status gives false.
        return wtype && g_subprocess_wait_check(wtype, nullptr, &error);
    }
    return false;
}

}  // namespace tavrine::engine
