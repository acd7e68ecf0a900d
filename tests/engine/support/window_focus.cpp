#include "support/window_focus.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "demo/checks/compositor_windows.hpp"
#include "demo/checks/x11_windows.hpp"

namespace tavrine::engine {
namespace {

// The X display GTK runs on, or null on Wayland.
Display* xDisplay() {
    return demo::x11Display();
}

// The window's process, from it or the nearest window around it that says.
pid_t windowProcess(Display* x, Window window) {
    Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    while (window) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            pid_t pid = count == 1 && format == 32 ? static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) : 0;
            XFree(data);
            if (pid) return pid;
        }
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x, window, &root, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        window = parent == root ? 0 : parent;
    }
    return 0;
}

}  // namespace

bool onX11() {
    return xDisplay() != nullptr;
}

pid_t focusedProcess() {
    Display* x = xDisplay();
    if (!x) {
        for (const auto& window : demo::compositorWindows().value_or(std::vector<demo::CompositorWindow>{}))
            if (window.focused) return window.pid;
        return 0;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // The focused window may go while it is read.
    demo::X11ErrorsIgnored ignored;
    return focus > PointerRoot ? windowProcess(x, focus) : 0;
}

int windowsShown(pid_t pid) {
    int shown = 0;
    Display* x = xDisplay();
    if (!x) {
        for (const auto& window : demo::compositorWindows().value_or(std::vector<demo::CompositorWindow>{}))
            shown += window.pid == pid;
        return shown;
    }
    // Other programs' windows come and go while they are read: one gone
    // between the listing and the look at it is an error to ignore.
    demo::X11ErrorsIgnored ignored;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes attributes;
            shown += XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
                     windowProcess(x, children[i]) == pid;
        }
    }
    if (children) XFree(children);
    return shown;
}

bool focusWindow(GtkWindow* window) {
    Display* x = xDisplay();
    if (!x) {
        auto shown = demo::compositorWindowOf(window);
        return shown && demo::focusCompositorWindow(*shown);
    }
    // At the time of the last input the toolkit saw (a click on the window),
    // as a window manager focuses a window clicked: the X server then takes a
    // later request to focus another window only from someone whose input
    // came after it, as the launch context's time of a later click is.
    Window shown = demo::x11Window(gtk_native_get_surface(GTK_NATIVE(window)));
    if (!shown) return false;
    Time when = demo::x11LastInputTime();
    XSetInputFocus(x, shown, RevertToParent, when ? when : CurrentTime);
    XSync(x, False);
    return true;
}

}  // namespace tavrine::engine
