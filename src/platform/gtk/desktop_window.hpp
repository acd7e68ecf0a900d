#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/application.hpp"
#include "platform/gtk/desktop_root_view.hpp"
#include "platform/main_queue.hpp"

namespace tavrine::gtk {

class DesktopNotificationCenter;

// The app's one window: a GtkWindow whose child is the root view, and the
// application's window when there is an application (so the desktop matches
// it to the program's launcher).
class DesktopWindow : public Window {
public:
    DesktopWindow(const Rect& frame, ::GtkApplication* application, std::shared_ptr<DesktopRootView> rootView,
                 std::shared_ptr<DesktopNotificationCenter> notifications);
    ~DesktopWindow() override;

    void setBackgroundColor(const Color& color) override;
    void setRootViewController(std::shared_ptr<ViewController> controller) override;
    void makeKeyAndVisible() override;

    GtkWindow* widget() const { return window_; }
    ViewController* rootViewController() const { return controller_.get(); }

private:
    static void activeChanged(GObject*, GParamSpec*, gpointer self);

    GtkWindow* window_;
    std::shared_ptr<DesktopRootView> rootView_;
    std::shared_ptr<DesktopNotificationCenter> notifications_;
    std::shared_ptr<ViewController> controller_;
    GtkCssProvider* css_ = nullptr;
    bool wasActive_ = false;
    bool inBackground_ = false;
};

// The desktop as the application sees it: one phone-sized window.
class DesktopApplication : public Application {
public:
    DesktopApplication(::GtkApplication* application, std::shared_ptr<DesktopRootView> rootView,
                       std::shared_ptr<DesktopNotificationCenter> notifications)
        : application_(application), rootView_(std::move(rootView)), notifications_(std::move(notifications)) {}

    Rect mainScreenBounds() const override;
    std::shared_ptr<Window> makeWindow(const Rect& frame) override;

    const std::shared_ptr<DesktopWindow>& window() const { return window_; }
    // The window goes, and with it the screen it holds. The screen holds the
    // application among its services, and the application its window, so
    // nothing else would ever let go of either.
    void closeWindow() { window_.reset(); }

private:
    ::GtkApplication* application_;
    std::shared_ptr<DesktopRootView> rootView_;
    std::shared_ptr<DesktopNotificationCenter> notifications_;
    std::shared_ptr<DesktopWindow> window_;
};

}  // namespace tavrine::gtk
