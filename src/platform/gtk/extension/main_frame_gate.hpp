#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace tavrine::gtk {

// Watches the page for main-frame requests to addresses the main frame may
// not load, and stops each before it leaves.
void guardMainFrame(WebKitWebPage* page);

}  // namespace tavrine::gtk
