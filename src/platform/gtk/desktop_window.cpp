#include "platform/gtk/desktop_window.hpp"

#include <algorithm>

#include "platform/gtk/rules/css_text.hpp"
#include "platform/gtk/desktop_services.hpp"
#include "platform/gtk/style_sheet.hpp"

namespace tavrine::gtk {
namespace {

// A phone-sized window: the app lays itself out for a phone screen.
constexpr double kPhoneWidth = 390;
constexpr double kPhoneHeight = 844;

}  // namespace

DesktopWindow::DesktopWindow(const Rect& frame, ::GtkApplication* application, std::shared_ptr<DesktopRootView> rootView,
                           std::shared_ptr<DesktopNotificationCenter> notifications)
    : window_(GTK_WINDOW(gtk_window_new())), rootView_(std::move(rootView)), notifications_(std::move(notifications)) {
    g_object_ref_sink(window_);
    // Before the window is first shown: that is when Wayland learns its app id.
    if (application) gtk_window_set_application(window_, application);
    gtk_window_set_title(window_, "Tavrine");
    gtk_window_set_default_size(window_, static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    gtk_widget_add_css_class(GTK_WIDGET(window_), "tavrine-window");
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(activeChanged), this);
}

DesktopWindow::~DesktopWindow() {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (css_) {
        gtk_style_context_remove_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window_)),
                                                      GTK_STYLE_PROVIDER(css_));
        g_object_unref(css_);
    }
    gtk_window_destroy(window_);
    g_object_unref(window_);
}

void DesktopWindow::setBackgroundColor(const Color& color) {
    if (!css_) {
        css_ = gtk_css_provider_new();
        gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window_)),
                                                   GTK_STYLE_PROVIDER(css_), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    loadStyleSheet(css_, windowCss(color));
}

void DesktopWindow::setRootViewController(std::shared_ptr<ViewController> controller) {
    controller_ = std::move(controller);
    gtk_window_set_child(window_, rootView_->widget());
    std::weak_ptr<ViewController> weak = controller_;
    rootView_->setLayoutObserver([weak] {
        if (auto controller = weak.lock()) controller->viewDidLayoutSubviews();
    });
}

void DesktopWindow::makeKeyAndVisible() {
    // The controller's view is loaded when the window first shows it.
    if (controller_) controller_->loadViewIfNeeded();
    gtk_window_present(window_);
}

void DesktopWindow::activeChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    bool active = gtk_window_is_active(self->window_);
    if (!active) {
        self->inBackground_ = self->wasActive_;
        return;
    }
    self->wasActive_ = true;
    // Coming back to a window the user had left is what a desktop has of a
    // phone app returning to the foreground.
    if (self->inBackground_) {
        self->inBackground_ = false;
        self->notifications_->post(Notification{notification::kWillEnterForeground, std::nullopt});
    }
}

Rect DesktopApplication::mainScreenBounds() const {
    Rect bounds{{0, 0}, {kPhoneWidth, kPhoneHeight}};
    GdkDisplay* display = gdk_display_get_default();
    GListModel* monitors = display ? gdk_display_get_monitors(display) : nullptr;
    if (monitors && g_list_model_get_n_items(monitors) > 0) {
        g_autoptr(GdkMonitor) monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        bounds.size.width = std::min<double>(kPhoneWidth, geometry.width);
        bounds.size.height = std::min<double>(kPhoneHeight, geometry.height);
    }
    return bounds;
}

std::shared_ptr<Window> DesktopApplication::makeWindow(const Rect& frame) {
    window_ = std::make_shared<DesktopWindow>(frame, application_, rootView_, notifications_);
    return window_;
}

}  // namespace tavrine::gtk
