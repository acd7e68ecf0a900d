// A page whose engine process died: the app brings it back, once, and leaves
// the next try to the user when it dies again at once.
#include <memory>

#include "app/web_view_controller.hpp"

namespace tavrine {
namespace {

// A page that takes its process down again this soon after coming back would
// do so for ever; reloading it in a loop would leave the user nothing to tap.
constexpr Seconds kCrashLoopWindow{30};

}  // namespace

void WebViewController::webContentProcessDidTerminate() {
    // The page that was writing the open saves can never end them.
    abandonSaves();
    const TimePoint now = services_.clock->now();
    const bool soonAfterComingBack =
        crashReloadedAt && now >= *crashReloadedAt && Seconds(now - *crashReloadedAt) < kCrashLoopWindow;
    if (soonAfterComingBack) {
        // Its "Повторить" reloads, and the next death may be brought back again.
        crashReloadedAt.reset();
        offerRetry();
        return;
    }
    crashReloadedAt = now;
    if (webView) webView->reload();
}

void WebViewController::offerRetry() {
    // The view is empty: whatever shows now must not end with nothing to tap,
    // so the alert waits its turn instead of being dropped.
    if (!services_.presenter->isPresenting()) return showOffline();
    std::weak_ptr<WebViewController> weakSelf = weak_from_this();
    services_.presenter->afterDismissal([weakSelf] {
        if (auto self = weakSelf.lock()) self->offerRetry();
    });
}

}  // namespace tavrine
