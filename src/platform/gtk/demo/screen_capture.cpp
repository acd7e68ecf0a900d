#include "platform/gtk/demo/screen_capture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <cmath>

namespace tavrine::demo {
namespace {

// The 8-bit value of one colour channel of an X pixel, whatever its mask.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
    return static_cast<int>(value * 255 / top);
}

Display* xDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

}  // namespace

std::optional<Picture> captureScreen() {
    Display* x = xDisplay();
    if (!x) return std::nullopt;
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, root, &attributes)) return std::nullopt;
    // Every request GTK made so far must have reached the server first.
    XSync(x, False);
    XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Picture picture(attributes.width, attributes.height);
    bool drawn = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            Rgba& out = picture.at(x, y);
            out = {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                   channel(pixel, image->blue_mask)};
            drawn = drawn || distance(out, picture.at(0, 0)) != 0;
        }
    }
    XDestroyImage(image);
    if (!drawn) return std::nullopt;
    return picture;
}

bool captureScreen(const std::filesystem::path& png) {
    auto picture = captureScreen();
    return picture && picture->savePng(png);
}

std::optional<Box> screenBox(GtkWidget* widget) {
    Display* x = xDisplay();
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!x || !surface || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds)) return std::nullopt;
    // The native widget sits inside its surface after the client-side shadow.
    double shadowX = 0, shadowY = 0;
    gtk_native_get_surface_transform(native, &shadowX, &shadowY);
    int left = 0, top = 0;
    Window child;
    if (!XTranslateCoordinates(x, gdk_x11_surface_get_xid(surface), DefaultRootWindow(x), 0, 0, &left, &top, &child))
        return std::nullopt;
    auto whole = [](double value) { return static_cast<int>(std::lround(value)); };
    return Box{left + whole(shadowX + bounds.origin.x), top + whole(shadowY + bounds.origin.y),
               whole(bounds.size.width), whole(bounds.size.height)};
}

}  // namespace tavrine::demo
