#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/application.hpp"
#include "platform/gtk/gtk_root_view.hpp"
#include "platform/main_queue.hpp"
#include "platform/screen_chrome.hpp"

namespace tavrine::gtk {

class GtkNotificationCenter;

// The app's one window: a GtkWindow whose child is the root view, and the
// application's window when there is an application (so the desktop matches
// it to the program's launcher).
class GtkAppWindow : public Window {
public:
    GtkAppWindow(const Rect& frame, ::GtkApplication* application, std::shared_ptr<RootView> rootView,
                 std::shared_ptr<GtkNotificationCenter> notifications);
    ~GtkAppWindow() override;

    void setBackgroundColor(const Color& color) override;
    void setRootViewController(std::shared_ptr<ViewController> controller) override;
    void makeKeyAndVisible() override;

    GtkWindow* widget() const { return window_; }
    ViewController* rootViewController() const { return controller_.get(); }

private:
    static void activeChanged(GObject*, GParamSpec*, gpointer self);

    GtkWindow* window_;
    std::shared_ptr<RootView> rootView_;
    std::shared_ptr<GtkNotificationCenter> notifications_;
    std::shared_ptr<ViewController> controller_;
    GtkCssProvider* css_ = nullptr;
    bool wasActive_ = false;
    bool inBackground_ = false;
};

// The desktop as the application sees it: one phone-sized window.
class DesktopApplication : public Application {
public:
    DesktopApplication(::GtkApplication* application, std::shared_ptr<RootView> rootView,
                       std::shared_ptr<GtkNotificationCenter> notifications)
        : application_(application), rootView_(std::move(rootView)), notifications_(std::move(notifications)) {}

    Rect mainScreenBounds() const override;
    std::shared_ptr<Window> makeWindow(const Rect& frame) override;

    const std::shared_ptr<GtkAppWindow>& window() const { return window_; }

private:
    ::GtkApplication* application_;
    std::shared_ptr<RootView> rootView_;
    std::shared_ptr<GtkNotificationCenter> notifications_;
    std::shared_ptr<GtkAppWindow> window_;
};

// A desktop has no status bar, no home indicator and no rotation. Immersive
// mode becomes full screen; the status-bar style, the home-indicator wish and
// the orientation mask are kept as marks; every rotation request is refused.
class GtkScreenChrome : public ScreenChrome {
public:
    GtkScreenChrome(std::function<GtkAppWindow*()> window, std::shared_ptr<MainQueue> queue)
        : window_(std::move(window)), queue_(std::move(queue)) {}

    void setNeedsStatusBarAppearanceUpdate() override;
    void setNeedsUpdateOfHomeIndicatorAutoHidden() override;
    void setNeedsUpdateOfSupportedInterfaceOrientations() override;
    void attemptRotationToDeviceOrientation() override {}
    bool isSystemVersionAtLeast16() const override { return true; }
    std::shared_ptr<WindowScene> windowSceneOfView() const override;
    std::vector<std::shared_ptr<WindowScene>> connectedWindowScenes() const override;

    std::optional<StatusBarStyle> statusBarStyle;
    bool statusBarHidden = false;
    bool homeIndicatorHidden = false;
    std::optional<OrientationMask> orientations;
    int homeIndicatorUpdates = 0;
    int refusedGeometryRequests = 0;

private:
    std::function<GtkAppWindow*()> window_;
    std::shared_ptr<MainQueue> queue_;
};

}  // namespace tavrine::gtk
