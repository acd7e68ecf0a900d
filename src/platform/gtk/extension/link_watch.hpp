#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace tavrine::gtk {

// Tells the UI process, before WebKit asks it whether a link may be
// followed, which frame the link was clicked in and which frame it targets.
void installLinkWatch(WebKitWebProcessExtension* extension);

}  // namespace tavrine::gtk
