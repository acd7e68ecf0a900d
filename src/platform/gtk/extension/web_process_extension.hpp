#pragma once

#include <webkit/webkit-web-process-extension.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/extension/page_channel.hpp"

namespace tavrine::gtk {

// The app's half in one web process: WebKit loads the extension into every
// web process it starts, and this one object lives as long as that process.
// It owns what the process knows of the app (the handler names, the capture
// tokens) and is what every frame's scripts report through. Each new window
// object gets, before any script of its page runs, the page-message handlers,
// the capture watch and the link watch; each page gets the main-frame gate,
// its channel for page messages, and answers the UI process's check that the
// extension runs in its process.
class WebProcessExtension {
public:
    WebProcessExtension(WebKitWebProcessExtension* extension, std::vector<std::string> handlerNames);
    WebProcessExtension(const WebProcessExtension&) = delete;
    WebProcessExtension& operator=(const WebProcessExtension&) = delete;

    // Sends a wire message to the UI process for the page with this id; false
    // when that page is gone.
    template <class Message>
    bool send(guint64 pageId, const Message& message) const {
        WebKitWebPage* page = webkit_web_process_extension_get_page(extension_, pageId);
        if (!page) return false;
        webkit_web_page_send_message_to_view(page, webkit_user_message_new(Message::kName, message.pack()), nullptr,
                                             nullptr, nullptr);
        return true;
    }

    // Sends a page message on its page's channel: waits while the app has too
    // much of that page's messages unread; nothing when the page is gone.
    void post(guint64 pageId, std::string_view handler, std::string_view frameAddress, bool mainFrame,
              std::span<const char> json);

    const std::vector<std::string>& handlerNames() const { return handlerNames_; }
    // A token that names a capture request across every web process of the app.
    std::uint64_t nextCaptureToken() { return ++captureTokens_; }

private:
    static void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                    gpointer self);
    static void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer self);
    static void pageGone(gpointer self, GObject* page);
    static gboolean messageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer);

    WebKitWebProcessExtension* extension_;
    std::vector<std::string> handlerNames_;
    std::uint64_t captureTokens_;
    std::map<guint64, std::unique_ptr<PageChannel>> channels_;  // by page id
    std::map<GObject*, guint64> pageIds_;                      // of the pages alive
};

}  // namespace tavrine::gtk
