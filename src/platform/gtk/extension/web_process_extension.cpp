#include "platform/gtk/extension/web_process_extension.hpp"

#include "platform/gtk/extension/capture_watch.hpp"
#include "platform/gtk/extension/link_watch.hpp"
#include "platform/gtk/extension/main_frame_gate.hpp"
#include "platform/gtk/extension/page_messages.hpp"
#include "platform/gtk/wire/extension_setup.hpp"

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

void WebProcessExtension::pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer data) {
    auto& self = *static_cast<WebProcessExtension*>(data);
    guardMainFrame(page);
    const guint64 id = webkit_web_page_get_id(page);
    if (auto channel = PageChannel::open(page)) self.channels_[id] = std::move(channel);
    self.pageIds_[G_OBJECT(page)] = id;
    g_object_weak_ref(G_OBJECT(page), pageGone, &self);
    g_signal_connect(page, "user-message-received", G_CALLBACK(messageReceived), nullptr);
}

// A page that goes closes its channel: the app then reads what is left and
// lets its end go.
void WebProcessExtension::pageGone(gpointer data, GObject* page) {
    auto& self = *static_cast<WebProcessExtension*>(data);
    auto id = self.pageIds_.find(page);
    if (id == self.pageIds_.end()) return;
    self.channels_.erase(id->second);
    self.pageIds_.erase(id);
}

void WebProcessExtension::post(guint64 pageId, std::string_view handler, std::string_view frameAddress,
                               bool mainFrame, std::span<const char> json) {
    auto channel = channels_.find(pageId);
    if (channel != channels_.end()) channel->second->send(handler, frameAddress, mainFrame, json);
}

// The UI process's check that this process runs the extension: without it a
// page would have no bridge and no main-frame gate.
gboolean WebProcessExtension::messageReceived(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), wire::ExtensionSetup::kPresenceCheck) != 0) return FALSE;
    webkit_user_message_send_reply(message, webkit_user_message_new(wire::ExtensionSetup::kPresenceCheck, nullptr));
    return TRUE;
}

}  // namespace tavrine::gtk
