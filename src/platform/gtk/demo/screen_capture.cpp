#include "platform/gtk/demo/screen_capture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <vector>

namespace tavrine::demo {
namespace {

// The 8-bit value of one colour channel of an X pixel, whatever its mask.
guint8 channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
    return static_cast<guint8>(value * 255 / top);
}

}  // namespace

bool captureScreen(const std::filesystem::path& png) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = gdk_x11_display_get_xdisplay(display);
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, root, &attributes)) return false;
    // Every request GTK made so far must have reached the server first.
    XSync(x, False);
    XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    const int width = attributes.width, height = attributes.height;
    std::vector<guint8> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            guint8* out = &rgb[(static_cast<std::size_t>(row) * width + column) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    // One colour over the whole screen means nothing was drawn yet (or the
    // capture missed what GL drew): that is no picture of the app.
    bool drawn = false;
    for (std::size_t i = 3; i < rgb.size() && !drawn; ++i) drawn = rgb[i] != rgb[i % 3];
    if (!drawn) return false;
    g_autoptr(GBytes) bytes = g_bytes_new(rgb.data(), rgb.size());
    g_autoptr(GdkTexture) texture = gdk_memory_texture_new(width, height, GDK_MEMORY_R8G8B8, bytes, width * 3);
    return gdk_texture_save_to_png(texture, png.c_str());
}

}  // namespace tavrine::demo
