#include "support/pointer.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

#include <cmath>

namespace tavrine::engine {

bool tapWidgetAt(GtkWidget* widget, double x, double y) {
    GdkDisplay* display = gdk_display_get_default();
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!display || !GDK_IS_X11_DISPLAY(display) || !surface || !GDK_IS_X11_SURFACE(surface)) return false;
    graphene_point_t inWidget = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y)), inNative;
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &inWidget, &inNative)) return false;
    // The native widget sits inside its surface after the client-side shadow.
    double shadowX = 0, shadowY = 0;
    gtk_native_get_surface_transform(native, &shadowX, &shadowY);
    // X counts in the screen's pixels: at a scale of 2, twice the toolkit's.
    const int scale = gdk_surface_get_scale_factor(surface);
    Display* x11 = gdk_x11_display_get_xdisplay(display);
    int rootX = 0, rootY = 0;
    Window child;
    if (!XTranslateCoordinates(x11, gdk_x11_surface_get_xid(surface), DefaultRootWindow(x11),
                               static_cast<int>(std::lround((inNative.x + shadowX) * scale)),
                               static_cast<int>(std::lround((inNative.y + shadowY) * scale)), &rootX, &rootY, &child))
        return false;
    XTestFakeMotionEvent(x11, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(x11, Button1, True, CurrentTime);
    XTestFakeButtonEvent(x11, Button1, False, CurrentTime);
    XSync(x11, False);
    return true;
}

}  // namespace tavrine::engine
