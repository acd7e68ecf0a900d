/*
 * Turns a point of a widget into a pixel of the X screen and clicks there with XTest. The point
 * goes from the widget to its native widget, then past the shadow into the surface, then to
 * pixels, then to the root window.
 */
#include "support/pointer.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>

#include "demo/checks/x11_windows.hpp"

namespace tavrine::engine {

bool tapWidgetAt(GtkWidget* widget, double x, double y) {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    Display* x11 = demo::x11Display();
    Window window = x11 && surface ? demo::x11Window(surface) : 0;
    if (!window) return false;
    graphene_point_t inWidget = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y)), inNative;
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &inWidget, &inNative)) return false;
    // The native widget sits inside its surface after the client-side shadow.
    double shadowX = 0, shadowY = 0;
    gtk_native_get_surface_transform(native, &shadowX, &shadowY);
    // X counts in the screen's pixels: at a scale of 2, twice the toolkit's.
    const int scale = gdk_surface_get_scale_factor(surface);
    int rootX = 0, rootY = 0;
    Window child;
    // At a scale of 2, a native x of 10.25 and a shadow of 14 give 48.5, rounded to 49.
    if (!XTranslateCoordinates(x11, window, DefaultRootWindow(x11),
                               static_cast<int>(std::lround((inNative.x + shadowX) * scale)),
                               static_cast<int>(std::lround((inNative.y + shadowY) * scale)), &rootX, &rootY, &child))
        return false;
    // The screen -1 is the one the pointer is on; the move comes first so the press lands there.
    XTestFakeMotionEvent(x11, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(x11, Button1, True, CurrentTime);
    XTestFakeButtonEvent(x11, Button1, False, CurrentTime);
    XSync(x11, False);
    return true;
}

}  // namespace tavrine::engine
