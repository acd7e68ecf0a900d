#pragma once

#include <memory>

#include "platform/application.hpp"
#include "platform/services.hpp"

namespace tavrine {

class WebViewController;

// The process's delegate: makes the one window with the web screen in it and
// holds the orientation mask the whole app reports.
class AppDelegate : public ApplicationDelegate {
public:
    explicit AppDelegate(Services services);

    // Portrait and both landscape orientations, never upside down: what the
    // mask holds at launch.
    static constexpr OrientationMask kLaunchOrientationMask =
        orientation::kPortrait | orientation::kLandscapeRight | orientation::kLandscapeLeft;
    static_assert(kLaunchOrientationMask == 26);
    static inline OrientationMask orientationMask = kLaunchOrientationMask;

    bool didFinishLaunching() override;
    OrientationMask supportedInterfaceOrientationsForWindow(const Window& window) const override;

    const std::shared_ptr<Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

private:
    Services services_;
    std::shared_ptr<Window> window_;
};

}  // namespace tavrine
