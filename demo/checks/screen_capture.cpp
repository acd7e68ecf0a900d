#include "demo/checks/screen_capture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/wayland/gdkwayland.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "demo/checks/compositor_windows.hpp"
#include "demo/checks/main_loop_wait.hpp"
#include "demo/checks/x11_windows.hpp"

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
    return x11Display();
}

bool onWayland() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_WAYLAND_DISPLAY(display);
}

std::optional<Picture> captureXScreen(Display* x) {
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, root, &attributes)) return std::nullopt;
    // Every request GTK made so far must have reached the server first.
    XSync(x, False);
    XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Picture picture(attributes.width, attributes.height);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            picture.at(x, y) = {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                channel(pixel, image->blue_mask)};
        }
    }
    XDestroyImage(image);
    return picture;
}

// The compositor's copy of its outputs, at their own scale, as grim writes it.
std::optional<Picture> captureWaylandScreen() {
    // What GTK asked of the compositor so far must have reached it first.
    gdk_display_flush(gdk_display_get_default());
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSubprocess) grim =
        g_subprocess_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &error,
                         "grim", "-l", "1", "-", nullptr);
    if (!grim) return std::nullopt;
    g_autoptr(GBytes) png = nullptr;
    if (!g_subprocess_communicate(grim, nullptr, nullptr, &png, nullptr, &error) ||
        !g_subprocess_get_successful(grim) || !png)
        return std::nullopt;
    g_autoptr(GdkTexture) texture = gdk_texture_new_from_bytes(png, &error);
    if (!texture) return std::nullopt;
    return Picture::of(texture);
}

bool oneColour(const Picture& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (distance(picture.at(x, y), picture.at(0, 0)) != 0) return false;
    return true;
}

// Where the native's own origin lies on the screen, in the screen's pixels.
std::optional<std::pair<int, int>> nativeOrigin(GtkNative* native, int scale) {
    GdkSurface* surface = gtk_native_get_surface(native);
    if (!surface) return std::nullopt;
    if (Display* x = xDisplay()) {
        Window window = x11Window(surface);
        int left = 0, top = 0;
        Window child;
        if (!window || !XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child))
            return std::nullopt;
        // The native widget sits inside its surface after the client-side shadow.
        double shadowX = 0, shadowY = 0;
        gtk_native_get_surface_transform(native, &shadowX, &shadowY);
        return std::pair{left + int(std::lround(shadowX * scale)), top + int(std::lround(shadowY * scale))};
    }
    // The compositor places a window by its geometry, which leaves the shadow out.
    if (onWayland() && GTK_IS_WINDOW(native)) {
        auto shown = compositorWindowOf(GTK_WINDOW(native));
        if (!shown) return std::nullopt;
        return std::pair{shown->frame.x * scale, shown->frame.y * scale};
    }
    return std::nullopt;
}

// Whether two pictures of the screen show the same pixels in the box, or
// everywhere without one.
bool sameScreen(const Picture& a, const Picture& b, const std::optional<Box>& where) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    if (!where) return a == b;
    for (int y = std::max(0, where->y); y < std::min(a.height(), where->y + where->height); ++y)
        for (int x = std::max(0, where->x); x < std::min(a.width(), where->x + where->width); ++x)
            if (!(a.at(x, y) == b.at(x, y))) return false;
    return true;
}

// The screen as it is, one colour or not.
std::optional<Picture> screenAsItIs() {
    if (Display* x = xDisplay()) return captureXScreen(x);
    if (onWayland()) return captureWaylandScreen();
    return std::nullopt;
}

}  // namespace

std::optional<Picture> captureScreen() {
    auto picture = screenAsItIs();
    if (!picture || oneColour(*picture)) return std::nullopt;
    return picture;
}

std::optional<Picture> captureStillScreen(double seconds, const std::optional<Box>& where, std::string* why) {
    // Several frames at any refresh rate, and short beside a toast's seconds.
    constexpr double kApart = 0.25;
    const gint64 deadline = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    auto last = screenAsItIs();
    int unread = 0, plain = 0, changed = 0;
    while (g_get_monotonic_time() < deadline) {
        demo::runFor(kApart);
        auto next = screenAsItIs();
        if (!next)
            ++unread;
        else if (oneColour(*next))
            ++plain;
        else if (!last || oneColour(*last) || !sameScreen(*last, *next, where))
            ++changed;
        else
            return next;
        last = std::move(next);
    }
    if (why)
        *why = "in " + std::to_string(unread + plain + changed) + " looks the screen " +
               (plain > changed + unread ? "showed one colour only"
                : unread > changed        ? "could not be read"
                                          : "kept changing") +
               " (" + std::to_string(changed) + " changed, " + std::to_string(plain) + " one colour, " +
               std::to_string(unread) + " unread)";
    return std::nullopt;
}

bool captureScreen(const std::filesystem::path& png) {
    // Kept as it is: a screen of one colour is what went wrong, at times.
    auto picture = screenAsItIs();
    return picture && picture->savePng(png);
}

bool waitUntilOnScreen(GtkWidget* widget, double seconds) {
    auto shown = [widget] {
        if (!gtk_widget_get_mapped(widget) || !screenBox(widget)) return false;
        GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget));
        Display* x = xDisplay();
        if (!x) return true;
        Window window = x11Window(surface);
        XWindowAttributes attributes;
        return window && XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
    };
    return demo::runUntil(shown, seconds);
}

std::optional<Box> screenBox(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native || !gtk_native_get_surface(native)) return std::nullopt;
    const int scale = gdk_surface_get_scale_factor(gtk_native_get_surface(native));
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds)) return std::nullopt;
    auto origin = nativeOrigin(native, scale);
    if (!origin) return std::nullopt;
    auto pixels = [scale](double value) { return static_cast<int>(std::lround(value * scale)); };
    return Box{origin->first + pixels(bounds.origin.x), origin->second + pixels(bounds.origin.y),
               pixels(bounds.size.width), pixels(bounds.size.height)};
}

}  // namespace tavrine::demo
