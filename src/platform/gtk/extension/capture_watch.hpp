#pragma once

#include <webkit/webkit-web-process-extension.h>

namespace tavrine::gtk {

// Tells the UI process which frame asks for capture devices. WebKitGTK's
// permission request names no origin, and the app must grant the camera to
// the site's own frames only.
void installCaptureWatch(WebKitWebProcessExtension* extension);

}  // namespace tavrine::gtk
