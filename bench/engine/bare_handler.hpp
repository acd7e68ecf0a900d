#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "server/site_server.hpp"

namespace tavrine::bench {

// The yardstick: a web view of the same engine, with none of the app, whose
// page posts to a message handler "bare" that does nothing with what it gets.
// A number marks the end of a stream.
class BareHandlerView {
public:
    explicit BareHandlerView(const site::SiteServer& site);
    ~BareHandlerView();

    WebKitWebView* view() const { return view_; }
    // When the number that ends the stream arrived (monotonic microseconds).
    std::optional<gint64> endedAt;

private:
    static void received(WebKitUserContentManager*, JSCValue* value, gpointer self);

    WebKitWebContext* context_;
    WebKitNetworkSession* session_;
    WebKitUserContentManager* content_;
    WebKitWebView* view_;
    GtkWidget* window_;
};

}  // namespace tavrine::bench
