#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gtk/desktop_window.hpp"
#include "platform/main_queue.hpp"
#include "platform/screen_chrome.hpp"

namespace tavrine::gtk {

// A desktop has no status bar, no home indicator and no rotation. Immersive
// mode (the status bar hidden) becomes full screen; the status-bar style, the
// home-indicator wish and the orientation mask have nothing to act on; every
// rotation request is refused, later, as the phone refuses one.
class DesktopScreenChrome : public ScreenChrome {
public:
    DesktopScreenChrome(std::function<DesktopWindow*()> window, std::shared_ptr<MainQueue> queue)
        : window_(std::move(window)), queue_(std::move(queue)) {}

    void setNeedsStatusBarAppearanceUpdate() override;
    void setNeedsUpdateOfHomeIndicatorAutoHidden() override {}
    void setNeedsUpdateOfSupportedInterfaceOrientations() override {}
    void attemptRotationToDeviceOrientation() override {}
    bool isSystemVersionAtLeast16() const override { return true; }
    std::shared_ptr<WindowScene> windowSceneOfView() const override;
    std::vector<std::shared_ptr<WindowScene>> connectedWindowScenes() const override;

private:
    std::function<DesktopWindow*()> window_;
    std::shared_ptr<MainQueue> queue_;
    bool fullScreen_ = false;
};

}  // namespace tavrine::gtk
