#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/js_value.hpp"
#include "platform/web_view.hpp"

namespace tavrine::demo {

// The page in the app's web view, driven the way a user would: it is read
// with scripts and its own buttons and links are tapped, so every bridge
// message and navigation that follows is the page's own.
class Page {
public:
    explicit Page(std::shared_ptr<WebView> webView) : webView_(std::move(webView)) {}

    // The value of a script, or none when it failed or did not answer in time.
    std::optional<JsValue> evaluate(const std::string& script, double seconds = 10);
    // Waits until the script's value is true.
    bool waitUntil(const std::string& condition, double seconds);
    // Waits until the web engine has drawn and handed on a frame of all the
    // document holds now: the second animation frame from now has begun by
    // then. False when it did not happen within the time.
    bool waitUntilPainted(double seconds);
    // Scrolls the element the selector names into view and taps it; false
    // when there is no such element.
    bool tap(const std::string& selector);

private:
    std::shared_ptr<WebView> webView_;
};

}  // namespace tavrine::demo
