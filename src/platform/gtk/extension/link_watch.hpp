#pragma once

#include "platform/gtk/extension/web_process_extension.hpp"

namespace tavrine::gtk {

// Tells the UI process, before WebKit asks it whether a link may be
// followed, which frame the link was clicked in, which frame it targets, and
// whether the user clicked it.
void installLinkWatch(WebProcessExtension& extension, WebKitScriptWorld* world, WebKitWebPage* page,
                      WebKitFrame* frame);

}  // namespace tavrine::gtk
