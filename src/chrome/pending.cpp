// Placeholder bodies until the screen-chrome feature lands; replaced by chrome/*.cpp.
#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"

namespace tavrine {

void WebViewController::viewDidLayoutSubviews() {}
void WebViewController::keyboardChanged(const Notification&) {}
void WebViewController::pushInsets() {}
void WebViewController::setOrientation(const std::string&) {}
StatusBarStyle WebViewController::preferredStatusBarStyle() const { return StatusBarStyle::lightContent; }
OrientationMask WebViewController::supportedInterfaceOrientations() const { return AppDelegate::orientationMask; }
bool WebViewController::prefersStatusBarHidden() const { return immersive; }
bool WebViewController::prefersHomeIndicatorAutoHidden() const { return immersive; }
bool WebViewController::shouldAutorotate() const { return true; }

}  // namespace tavrine
