#pragma once

#include <webkit/webkit.h>

#include "platform/web_view.hpp"

namespace tavrine::gtk {

// The engine's settings for the app's web view, as its configuration asks.
WebKitSettings* settingsFor(const WebViewConfiguration& configuration);
// The user scripts of the configuration. No handler is registered here: the
// web-process extension installs the page-message handlers itself.
WebKitUserContentManager* contentFor(const WebViewConfiguration& configuration);
// Turns view transitions off in the view's pages from its next load where
// the graphics stack, with the view's acceleration policy as it is now,
// cannot draw them (rules/graphics_stack). Asked when the view is made and
// by drawAccelerated.
void fitViewTransitionsToDrawing(WebKitWebView* view);
// Whether the view's hardware-acceleration policy lets it draw accelerated.
bool drawsAccelerated(WebKitWebView* view);
// Sets the view's hardware-acceleration policy, with view transitions
// fitted to it, from the view's next web process or load on.
void drawAccelerated(WebKitWebView* view, bool accelerated);

}  // namespace tavrine::gtk
