#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace tavrine::gtk {

// Gives every document its own window.webkit.messageHandlers for the handler
// names in userData, each message sent to the UI process with the address of
// the frame that posted it, as long as the frame still shows that document.
void installPageMessages(WebKitWebProcessExtension* extension, const GVariant* userData);

}  // namespace tavrine::gtk
