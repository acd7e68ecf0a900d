#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>

namespace tavrine::bench {

// A script run in the page; its value once it is done (none on failure).
struct ScriptRun {
    bool done = false;
    std::optional<std::string> value;
};
// Starts a script in the page; the outcome fills in from the main loop.
std::shared_ptr<const ScriptRun> run(WebKitWebView* view, const std::string& script);
// Runs a script in the page and waits for its value (none on failure).
std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script, double seconds = 30);
// Runs a script in the page without waiting for it.
void start(WebKitWebView* view, const std::string& script);

}  // namespace tavrine::bench
