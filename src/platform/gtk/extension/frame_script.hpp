#pragma once

#include <webkit/webkit-web-process-extension.h>

#include <functional>

namespace tavrine::gtk {

// Evaluates installer, the text of a function of one argument, in the
// frame's window for world, and calls it with the value argument makes in
// that window's context (a native function, say). An exception it throws
// stays in that context and is cleared there.
void installInFrame(WebKitFrame* frame, WebKitScriptWorld* world, const char* installer,
                    const std::function<JSCValue*(JSCContext*)>& argument);

}  // namespace tavrine::gtk
