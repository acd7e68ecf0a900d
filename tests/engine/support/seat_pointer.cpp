#include "support/seat_pointer.hpp"

#include <cstring>

#include "demo/checks/compositor_windows.hpp"
#include "support/engine_fixture.hpp"
#include "support/pointer.hpp"

#include <gdk/wayland/gdkwayland.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

namespace tavrine::engine {
namespace {

// The compositor's virtual-pointer protocol (zwlr_virtual_pointer_manager_v1,
// version 1), declared here as the Wayland library marshals it: Debian ships
// no client header for it. Requests go by their place in these lists.
// The library takes the types as a mutable array it never writes.
const wl_interface* kNoTypes[5] = {};

const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},
    {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},
    {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},
    {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes},
    {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};
enum PointerRequest : uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4, kPointerDestroy = 8 };

const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};
enum ManagerRequest : uint32_t { kCreatePointer = 0, kManagerDestroy = 1 };

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, kManagerInterface.name) != 0) return;
    *static_cast<wl_proxy**>(data) = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}
void withdrawn(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {announced, withdrawn};

uint32_t milliseconds() {
    return static_cast<uint32_t>(g_get_monotonic_time() / 1000);
}

// Whether the pointer came over the window within a few seconds.
bool pointerOver(GtkWindow* window) {
    GtkEventController* motion = gtk_event_controller_motion_new();
    gtk_widget_add_controller(GTK_WIDGET(window), motion);  // the window owns it
    const bool over = waitFor(
        [&] { return gtk_event_controller_motion_contains_pointer(GTK_EVENT_CONTROLLER_MOTION(motion)); }, 5);
    gtk_widget_remove_controller(GTK_WIDGET(window), motion);
    return over;
}

// Counts the primary button's presses and releases on a window while it lives.
class ClickWatch {
public:
    explicit ClickWatch(GtkWindow* window) : window_(GTK_WIDGET(window)) {
        GtkGesture* gesture = gtk_gesture_click_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(gesture), GDK_BUTTON_PRIMARY);
        g_signal_connect_swapped(gesture, "pressed", G_CALLBACK(+[](int* n) { ++*n; }), &pressed_);
        g_signal_connect_swapped(gesture, "released", G_CALLBACK(+[](int* n) { ++*n; }), &released_);
        controller_ = GTK_EVENT_CONTROLLER(gesture);
        gtk_widget_add_controller(window_, controller_);
    }
    ~ClickWatch() { gtk_widget_remove_controller(window_, controller_); }
    bool clicked(double seconds) {
        return waitFor([&] { return pressed_ > 0 && released_ > 0; }, seconds);
    }

private:
    GtkWidget* window_;
    GtkEventController* controller_;
    int pressed_ = 0;
    int released_ = 0;
};

}  // namespace

SeatPointer::SeatPointer() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_WAYLAND_DISPLAY(display)) return;
    // On a queue of its own, beside the toolkit's, on the toolkit's connection.
    wl_display* wayland = gdk_wayland_display_get_wl_display(display);
    queue_ = wl_display_create_queue(wayland);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(wayland));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    auto* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    registry_ = reinterpret_cast<wl_proxy*>(registry);
    wl_registry_add_listener(registry, &kRegistryListener, &manager_);
    wl_display_roundtrip_queue(wayland, queue_);
    if (!manager_) return;
    // For the seat the compositor picks: the test desktop has one.
    pointer_ = wl_proxy_marshal_flags(manager_, kCreatePointer, &kPointerInterface, 1, 0, nullptr, nullptr);
    wl_display_roundtrip_queue(wayland, queue_);
    // The toolkit takes the pointer once the seat tells it of it.
    waitFor([this] { return plugged(); }, 10);
}

SeatPointer::~SeatPointer() {
    if (!queue_) return;
    if (pointer_) wl_proxy_marshal_flags(pointer_, kPointerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    if (manager_) wl_proxy_marshal_flags(manager_, kManagerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_proxy_destroy(registry_);
    GdkDisplay* display = gdk_display_get_default();
    wl_display_roundtrip_queue(gdk_wayland_display_get_wl_display(display), queue_);
    wl_event_queue_destroy(queue_);
    // The toolkit lets the pointer go once the seat tells it it went.
    waitFor([this] { return !plugged(); }, 10);
}

bool SeatPointer::plugged() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    return seat && (gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_POINTER);
}

bool SeatPointer::click(GtkWindow* window) {
    if (!plugged()) return false;
    ClickWatch watch(window);
    GdkDisplay* display = gdk_display_get_default();
    bool sent = GDK_IS_WAYLAND_DISPLAY(display) ? clickOnWayland(window) : clickOnX11(window);
    return sent && watch.clicked(10);
}

bool SeatPointer::clickOnWayland(GtkWindow* window) {
    if (!pointer_) return false;
    // The compositor says where the window is, in the layout of its outputs,
    // which its one output covers from the origin.
    auto shown = demo::compositorWindowOf(window);
    GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
    if (!shown || g_list_model_get_n_items(monitors) != 1) return false;
    g_autoptr(GdkMonitor) monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    GdkRectangle layout;
    gdk_monitor_get_geometry(monitor, &layout);
    const auto x = uint32_t(shown->frame.x + shown->frame.width / 2);
    const auto y = uint32_t(shown->frame.y + shown->frame.height / 2);
    wl_proxy_marshal_flags(pointer_, kMotionAbsolute, nullptr, 1, 0, milliseconds(), x, y, uint32_t(layout.width),
                           uint32_t(layout.height));
    wl_proxy_marshal_flags(pointer_, kFrame, nullptr, 1, 0);
    wl_display_flush(gdk_wayland_display_get_wl_display(gdk_display_get_default()));
    // The compositor sends a press to the surface the pointer is over once
    // the move has taken it there; pressed with the move, it reaches none.
    if (!pointerOver(window)) return false;
    for (uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        wl_proxy_marshal_flags(pointer_, kButton, nullptr, 1, 0, milliseconds(), uint32_t(BTN_LEFT), state);
        wl_proxy_marshal_flags(pointer_, kFrame, nullptr, 1, 0);
    }
    return wl_display_flush(gdk_wayland_display_get_wl_display(gdk_display_get_default())) >= 0;
}

bool SeatPointer::clickOnX11(GtkWindow* window) {
    GtkWidget* widget = GTK_WIDGET(window);
    return tapWidgetAt(widget, gtk_widget_get_width(widget) / 2.0, gtk_widget_get_height(widget) / 2.0);
}

}  // namespace tavrine::engine
