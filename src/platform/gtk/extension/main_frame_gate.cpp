// Keeps the main frame on the site's own pages from inside the web process,
// where a navigation's requests can still be held back: see main_frame_rule.hpp.
#include "platform/gtk/extension/main_frame_gate.hpp"

#include "platform/gtk/rules/main_frame_rule.hpp"

namespace tavrine::gtk {
namespace {

gboolean onSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirectedResponse,
                       gpointer) {
    const char* address = webkit_uri_request_get_uri(request);
    const char* pageAddress = webkit_web_page_get_uri(page);
    if (!address || !pageAddress) return FALSE;
    std::optional<std::string_view> redirectedFrom;
    if (redirectedResponse) {
        const char* from = webkit_uri_response_get_uri(redirectedResponse);
        redirectedFrom = from ? from : "";
    }
    if (!isMainFrameRequest(address, redirectedFrom, pageAddress) || mainFrameMayLoad(address)) return FALSE;
    const std::string marked = markRefused(address);
    webkit_uri_request_set_uri(request, marked.c_str());
    return FALSE;
}

}  // namespace

void guardMainFrame(WebKitWebPage* page) {
    g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), nullptr);
}

}  // namespace tavrine::gtk
