/*
 * Turns the controller's status-bar wish into the window's full-screen state, and hands out window
 * scenes that refuse each geometry request. Scenes are made afresh on each call and share only the
 * main queue.
 */
#include "platform/gtk/desktop_screen_chrome.hpp"

namespace tavrine::gtk {
namespace {

class DesktopWindowScene : public WindowScene {
public:
    explicit DesktopWindowScene(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {}
    void requestGeometryUpdate(OrientationMask, std::function<void()> errorHandler) override {
        // Posted rather than called, so the handler does not run inside the caller's request.
        if (errorHandler) queue_->post(std::move(errorHandler));
    }

private:
    std::shared_ptr<MainQueue> queue_;
};

}  // namespace

void DesktopScreenChrome::setNeedsStatusBarAppearanceUpdate() {
    DesktopWindow* window = window_();
    ViewController* controller = window ? window->rootViewController() : nullptr;
    if (!controller) return;
    const bool hidden = controller->prefersStatusBarHidden();
    // fullScreen_ holds the state last asked for, not one read from the window, so a repeated call
    // with the same answer sends GTK nothing.
    if (hidden == fullScreen_) return;
    fullScreen_ = hidden;
    if (hidden)
        gtk_window_fullscreen(window->widget());
    else
        gtk_window_unfullscreen(window->widget());
}

std::shared_ptr<WindowScene> DesktopScreenChrome::windowSceneOfView() const {
    if (!window_()) return nullptr;
    return std::make_shared<DesktopWindowScene>(queue_);
}

std::vector<std::shared_ptr<WindowScene>> DesktopScreenChrome::connectedWindowScenes() const {
    auto scene = windowSceneOfView();
    if (!scene) return {};
    return {scene};
}

}  // namespace tavrine::gtk
