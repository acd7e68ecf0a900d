#pragma once

#include <webkit/webkit-web-process-extension.h>

#include <memory>
#include <span>
#include <string_view>

namespace tavrine::gtk {

// The web process's end of one page's channel for page messages. WebKit's
// own messages to the app queue without bound: a page that posts faster than
// the app reads would pile its messages up in the app's memory. This socket
// holds at most what its buffer takes; when it is full, send() waits until
// the app has read enough, so the page's postMessage returns later and
// nothing piles up anywhere.
class PageChannel {
public:
    // Makes the socket and hands the app's end to the page's view; none when
    // either fails.
    static std::unique_ptr<PageChannel> open(WebKitWebPage* page);
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    // Sends one record, whole, or nothing once the app's end has closed.
    void send(std::string_view handler, std::string_view frameAddress, bool mainFrame, std::span<const char> body);

private:
    explicit PageChannel(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace tavrine::gtk
