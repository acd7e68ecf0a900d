#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrine {

using OrientationMask = std::uint32_t;
namespace orientation {
inline constexpr OrientationMask kPortrait = 2;
inline constexpr OrientationMask kPortraitUpsideDown = 4;
inline constexpr OrientationMask kLandscapeRight = 8;
inline constexpr OrientationMask kLandscapeLeft = 16;
}  // namespace orientation

enum class StatusBarStyle { defaultStyle = 0, lightContent = 1, darkContent = 3 };

class WindowScene {
public:
    virtual ~WindowScene() = default;
    // The error handler runs on any thread when the system refuses.
    virtual void requestGeometryUpdate(OrientationMask orientations, std::function<void()> errorHandler) = 0;
};

// System chrome around the root controller: it re-reads the controller's
// status-bar, home-indicator and orientation answers when marked.
class ScreenChrome {
public:
    virtual ~ScreenChrome() = default;
    virtual void setNeedsStatusBarAppearanceUpdate() = 0;
    virtual void setNeedsUpdateOfHomeIndicatorAutoHidden() = 0;
    virtual void setNeedsUpdateOfSupportedInterfaceOrientations() = 0;
    virtual void attemptRotationToDeviceOrientation() = 0;
    virtual bool isSystemVersionAtLeast16() const = 0;
    // The scene of the window that shows the root view, if any.
    virtual std::shared_ptr<WindowScene> windowSceneOfView() const = 0;
    // The application's connected window scenes, in the set's order.
    virtual std::vector<std::shared_ptr<WindowScene>> connectedWindowScenes() const = 0;
};

}  // namespace tavrine
