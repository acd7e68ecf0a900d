#pragma once

#include <gtk/gtk.h>

struct wl_event_queue;
struct wl_proxy;

namespace tavrine::engine {

// A mouse on the desktop, as a person has one, for the tests that click.
// On X11 it is the X server's own pointer, moved and pressed through XTest.
// The test desktop's Wayland seat has no pointer of its own: there one is
// plugged into the compositor's seat for as long as this lives (the
// compositor's virtual-pointer protocol, as remote-desktop tools use it), and
// it moves and presses as a device does. A Wayland compositor hands the
// focus to a window clicked, and GTK vouches for the activation tokens it
// asks for with the serial of the last press, so only a real click lets a
// window the tests launch come forward.
class SeatPointer {
public:
    SeatPointer();
    ~SeatPointer();
    SeatPointer(const SeatPointer&) = delete;
    SeatPointer& operator=(const SeatPointer&) = delete;

    // Whether the toolkit sees a pointer to click with (on Wayland, once the
    // compositor took the one plugged in).
    bool plugged() const;
    // Clicks the middle of one of this process's windows, already shown,
    // with the left button; true once the window got the press and the
    // release.
    bool click(GtkWindow* window);

private:
    bool clickOnWayland(GtkWindow* window);
    bool clickOnX11(GtkWindow* window);

    wl_event_queue* queue_ = nullptr;
    wl_proxy* registry_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* pointer_ = nullptr;
};

}  // namespace tavrine::engine
