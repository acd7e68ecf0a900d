#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "platform/gtk/rules/engine_error.hpp"
#include "platform/gtk/rules/web_view_decider.hpp"
#include "platform/web_view.hpp"

namespace tavrine::gtk {

// WebKit's and GLib's values as the decider and the app read them.

// The request's address as the engine wrote it; empty for none.
std::string addressOf(WebKitURIRequest* request);
// The request as the app reads it: address, method and headers.
UrlRequest requestOf(WebKitURIRequest* request);
// A navigation the engine asks about.
WebViewDecider::Navigation navigationOf(WebKitNavigationAction* action);
// The error's domain and code, or none for no error.
std::optional<EngineError> engineErrorOf(const GError* error);
// A script's value as the app reads it.
ScriptOutcome scriptOutcome(JSCValue* value, const GError* error);

}  // namespace tavrine::gtk
