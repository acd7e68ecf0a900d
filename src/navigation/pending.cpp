// Placeholder bodies until the navigation feature lands; replaced by navigation/*.cpp.
#include "app/web_view_controller.hpp"

namespace tavrine {

void WebViewController::decidePolicyForNavigationAction(const NavigationAction&,
                                                        std::function<void(NavigationActionPolicy)> decide) {
    decide(NavigationActionPolicy::allow);
}
void WebViewController::didFinishNavigation() {}
void WebViewController::didFailProvisionalNavigation(const LoadError&) {}
std::shared_ptr<WebView> WebViewController::createWebView(const NavigationAction&) { return nullptr; }
void WebViewController::runJavaScriptAlertPanel(const std::string&, const FrameInfo&, std::function<void()> done) {
    done();
}
void WebViewController::runJavaScriptConfirmPanel(const std::string&, const FrameInfo&,
                                                  std::function<void(bool)> done) {
    done(false);
}
void WebViewController::requestMediaCapturePermission(const SecurityOrigin&, const FrameInfo&, MediaCaptureType,
                                                      std::function<void(PermissionDecision)> decide) {
    decide(PermissionDecision::deny);
}
bool WebViewController::isOurs(const Url&) { return false; }
std::optional<Url> WebViewController::telegramDeepLink(const Url&) { return std::nullopt; }
void WebViewController::openExternally(const Url&) {}
void WebViewController::showOffline() {}

}  // namespace tavrine
