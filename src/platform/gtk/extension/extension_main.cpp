// The web-process extension: WebKit loads it into every web process it starts
// and calls this entry point once, before any page of that process exists.
#include <webkit/webkit-web-process-extension.h>

#include "platform/gtk/extension/capture_watch.hpp"
#include "platform/gtk/extension/link_watch.hpp"
#include "platform/gtk/extension/main_frame_gate.hpp"
#include "platform/gtk/extension/page_messages.hpp"

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* userData) {
    tavrine::gtk::installPageMessages(extension, userData);
    tavrine::gtk::installMainFrameGate(extension);
    tavrine::gtk::installCaptureWatch(extension);
    tavrine::gtk::installLinkWatch(extension);
}
