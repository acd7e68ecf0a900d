#include "platform/gtk/closed_window_surfaces.hpp"

#include <gtk/gtk.h>

// GTK's NEWS records the fix in 4.15.5 ("Fix a leak of EGLSurfaces"): from
// there gdk_surface_set_egl_native_window() hands eglDestroySurface() the
// display's EGL display. The first stable GTK with it is 4.16; Debian 13 has
// 4.18. Before it, the workaround below; from it, nothing to do.
#if GTK_CHECK_VERSION(4, 16, 0)

namespace tavrine::gtk {

void releaseClosedWindowSurfaces() {}

}  // namespace tavrine::gtk

#else

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>

#include <atomic>
#include <mutex>

namespace tavrine::gtk {
namespace {

using DestroySurface = EGLBoolean (*)(EGLDisplay, EGLSurface);

// libEGL's own eglDestroySurface, and the toolkit display GTK passes in its
// place. Set once before the first window; the web engine may destroy its
// surfaces from threads of its own, which only read them.
std::atomic<DestroySurface> eglDestroy{nullptr};
std::atomic<GdkDisplay*> toolkitDisplay{nullptr};

EGLDisplay eglDisplayOf(GdkDisplay* display) {
    if (GDK_IS_WAYLAND_DISPLAY(display)) return gdk_wayland_display_get_egl_display(display);
    if (GDK_IS_X11_DISPLAY(display)) return gdk_x11_display_get_egl_display(display);
    return EGL_NO_DISPLAY;
}

EGLBoolean destroySurface(EGLDisplay display, EGLSurface surface) {
    // Only GTK, on the main thread, passes its display here.
    if (GdkDisplay* toolkit = toolkitDisplay.load(); toolkit && display == static_cast<EGLDisplay>(toolkit))
        display = eglDisplayOf(toolkit);
    return eglDestroy.load()(display, surface);
}

void install() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // The function epoxy would find for GTK, taken from libEGL directly:
    // epoxy's own first call would resolve itself and overwrite the
    // replacement below.
    void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    auto* real = egl ? reinterpret_cast<DestroySurface>(dlsym(egl, "eglDestroySurface")) : nullptr;
    if (!real) return;
    eglDestroy = real;
    toolkitDisplay = display;
    // GTK calls EGL through epoxy's public function pointers.
    epoxy_eglDestroySurface = destroySurface;
}

}  // namespace

void releaseClosedWindowSurfaces() {
    static std::once_flag once;
    std::call_once(once, install);
}

}  // namespace tavrine::gtk

#endif
