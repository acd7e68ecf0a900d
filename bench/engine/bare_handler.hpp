#pragma once

#include <webkit/webkit.h>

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
    bool streamEnded = false;

private:
    static void received(WebKitUserContentManager*, JSCValue* value, gpointer self);

    WebKitWebContext* context_;
    WebKitNetworkSession* session_;
    WebKitUserContentManager* content_;
    WebKitWebView* view_;
    GtkWidget* window_;
};

}  // namespace tavrine::bench
