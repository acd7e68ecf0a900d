#include "platform/gtk/extension/web_process_extension.hpp"

#include "platform/gtk/extension/capture_watch.hpp"
#include "platform/gtk/extension/link_watch.hpp"
#include "platform/gtk/extension/main_frame_gate.hpp"
#include "platform/gtk/extension/page_messages.hpp"

namespace tavrine::gtk {

WebProcessExtension::WebProcessExtension(WebKitWebProcessExtension* extension, std::vector<std::string> handlerNames)
    : extension_(extension),
      handlerNames_(std::move(handlerNames)),
      // Each process starts at a random point, so two of them never meet.
      captureTokens_(static_cast<std::uint64_t>(g_random_int()) << 20) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowObjectCleared),
                     this);
    g_signal_connect(extension_, "page-created", G_CALLBACK(pageCreated), this);
}

void WebProcessExtension::windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                              gpointer data) {
    auto& self = *static_cast<WebProcessExtension*>(data);
    installPageMessages(self, world, page, frame);
    installCaptureWatch(self, world, page, frame);
    installLinkWatch(self, world, page, frame);
}

void WebProcessExtension::pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
    guardMainFrame(page);
}

}  // namespace tavrine::gtk
