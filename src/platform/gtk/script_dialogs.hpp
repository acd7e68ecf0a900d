#pragma once

#include <webkit/webkit.h>

#include "platform/web_view.hpp"

namespace tavrine::gtk {

// Puts the page's alert or confirm to the app; the page waits until the app
// answers, which closes the dialog, once (a dropped answer closes it too).
// False for the other kinds, which keep the engine's own behaviour.
bool askAppAboutDialog(WebKitScriptDialog* dialog, UIDelegate& app, const FrameInfo& frame);

}  // namespace tavrine::gtk
