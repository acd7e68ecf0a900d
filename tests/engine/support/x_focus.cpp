#include "support/x_focus.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>

namespace tavrine::engine {
namespace {

Display* xDisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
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

pid_t focusedProcess() {
    Display* x = xDisplay();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus > PointerRoot ? windowProcess(x, focus) : 0;
}

bool showsWindow(pid_t pid) {
    Display* x = xDisplay();
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) return false;
    bool shown = false;
    for (unsigned int i = 0; i < n && !shown; ++i) {
        XWindowAttributes attributes;
        shown = XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
                windowProcess(x, children[i]) == pid;
    }
    if (children) XFree(children);
    return shown;
}

void focusWindow(GtkWindow* window) {
    Display* x = xDisplay();
    XSetInputFocus(x, gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window))), RevertToParent, CurrentTime);
    XSync(x, False);
}

}  // namespace tavrine::engine
