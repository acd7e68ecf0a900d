// The page's orientation lock.
#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "chrome/orientation_mask.hpp"

namespace tavrine {
namespace {

// The scene showing the root view; a view not yet in a window (or a window
// without a scene) falls back to the first connected window scene.
std::shared_ptr<WindowScene> sceneForGeometry(const ScreenChrome& chrome) {
    if (auto scene = chrome.windowSceneOfView()) return scene;
    auto scenes = chrome.connectedWindowScenes();
    return scenes.empty() ? nullptr : scenes.front();
}

}  // namespace

void WebViewController::setOrientation(const std::string& mode) {
    const OrientationMask mask = orientationMaskForMode(mode);
    AppDelegate::orientationMask = mask;

    ScreenChrome& chrome = *services_.chrome;
    if (!chrome.isSystemVersionAtLeast16()) {
        chrome.attemptRotationToDeviceOrientation();
        return;
    }
    chrome.setNeedsUpdateOfSupportedInterfaceOrientations();
    auto scene = sceneForGeometry(chrome);
    if (!scene) return;

    // The system may call the error handler on any thread. It holds neither
    // the controller nor anything it owns strongly, so the controller can
    // never be released off the main thread; its one step runs on the main
    // queue and only if the controller is still there.
    std::weak_ptr<WebViewController> weakSelf = weak_from_this();
    std::shared_ptr<MainQueue> queue = services_.mainQueue;
    scene->requestGeometryUpdate(mask, [weakSelf, queue] {
        queue->post([weakSelf] {
            // A refused turn leaves the interface where it was; marking again
            // makes the system read the new mask once more.
            if (auto self = weakSelf.lock()) self->services().chrome->setNeedsUpdateOfSupportedInterfaceOrientations();
        });
    });
}

}  // namespace tavrine
