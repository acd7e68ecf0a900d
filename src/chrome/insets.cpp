// Safe-area insets for the page, and the status-bar style the page's
// background calls for.
#include "app/web_view_controller.hpp"
#include "chrome/inset_script.hpp"

namespace tavrine {
namespace {

// The page answers true for a light background, which wants dark status-bar
// content. Anything but a Boolean (a failed or thrown script, a page without a
// body yet) leaves the style as it is.
void followPageBackground(WebViewController& controller, const ScriptOutcome& outcome) {
    if (!outcome.ok || !outcome.value.is_boolean()) return;
    const bool wanted = !outcome.value.get<bool>();
    // Refreshing makes the system re-read the style; only a real change is
    // worth that, and pushes come on every layout pass.
    if (wanted == controller.lightStatusBar) return;
    controller.lightStatusBar = wanted;
    controller.services().chrome->setNeedsStatusBarAppearanceUpdate();
}

}  // namespace

void WebViewController::viewDidLayoutSubviews() {
    pushInsets();
}

void WebViewController::pushInsets() {
    if (!webView) return;
    const EdgeInsets safeArea = services_.rootView->safeAreaInsets();
    const long long top = wholePoints(safeArea.top);
    // The keyboard already covers the home indicator and the web view's bottom
    // edge sits on the keyboard, so the page needs no bottom inset then.
    const long long bottom = keyboardHeight > 0 ? 0 : wholePoints(safeArea.bottom);

    std::weak_ptr<WebViewController> weakSelf = weak_from_this();
    webView->evaluateJavaScript(insetScript(top, bottom), [weakSelf](ScriptOutcome outcome) {
        if (auto self = weakSelf.lock()) followPageBackground(*self, outcome);
    });
}

}  // namespace tavrine
