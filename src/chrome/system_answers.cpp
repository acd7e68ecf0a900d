// What the system reads of the screen controller when it re-evaluates the
// status bar, the home indicator and the allowed orientations.
#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"

namespace tavrine {

StatusBarStyle WebViewController::preferredStatusBarStyle() const {
    return lightStatusBar ? StatusBarStyle::lightContent : StatusBarStyle::darkContent;
}

OrientationMask WebViewController::supportedInterfaceOrientations() const {
    return AppDelegate::orientationMask;
}

bool WebViewController::prefersStatusBarHidden() const {
    return immersive;
}

bool WebViewController::prefersHomeIndicatorAutoHidden() const {
    return immersive;
}

// The lock works through the supported orientations, never by stopping
// rotation: within the allowed set the interface always follows the device.
bool WebViewController::shouldAutorotate() const {
    return true;
}

}  // namespace tavrine
