#pragma once

#include "platform/gtk/extension/web_process_extension.hpp"

namespace tavrine::gtk {

// Gives the frame's new document its own window.webkit.messageHandlers for
// the extension's handler names, each message sent to the UI process with
// the address of the frame that posted it, as long as the frame still shows
// that document.
void installPageMessages(WebProcessExtension& extension, WebKitScriptWorld* world, WebKitWebPage* page,
                         WebKitFrame* frame);

}  // namespace tavrine::gtk
