#include <memory>

#include "app/web_view_controller.hpp"

namespace tavrine {

void WebViewController::didFinishNavigation() {
    // A new page has none of the inset variables yet, and its load may have
    // set a new session cookie.
    pushInsets();
    syncSession();
}

void WebViewController::didFailProvisionalNavigation(const LoadError& error) {
    if (error.domain != kNetworkErrorDomain) return;
    // Cancelled by the user, the page or a newer navigation: the site is not unreachable.
    if (error.code == kCancelledErrorCode) return;
    // One thing on screen at a time: an alert already showing (perhaps the
    // previous offline alert) is not stacked over.
    if (services_.presenter->isPresenting()) return;
    showOffline();
}

void WebViewController::showOffline() {
    Alert alert;
    alert.title = "Нет связи с сервером";
    alert.style = AlertStyle::alert;
    std::weak_ptr<WebViewController> weakSelf = weak_from_this();
    alert.addAction({"Повторить", AlertActionStyle::defaultStyle, [weakSelf] {
                         auto self = weakSelf.lock();
                         if (self && self->webView) self->webView->reload();
                     }});
    services_.presenter->presentAlert(std::move(alert), true);
}

}  // namespace tavrine
