#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace tavrine::gtk {

// Watches every page of this web process for main-frame requests to
// addresses the main frame may not load, and stops each before it leaves.
void installMainFrameGate(WebKitWebProcessExtension* extension);

}  // namespace tavrine::gtk
