#pragma once

#include "platform/gtk/extension/web_process_extension.hpp"

namespace tavrine::gtk {

// Tells the UI process which frame asks for capture devices. WebKitGTK's
// permission request names no origin, and the app must grant the camera to
// the site's own frames only.
void installCaptureWatch(WebProcessExtension& extension, WebKitScriptWorld* world, WebKitWebPage* page,
                         WebKitFrame* frame);

}  // namespace tavrine::gtk
