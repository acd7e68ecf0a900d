#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/js_value.hpp"

namespace tavrine::test {

// A real JavaScript engine (JavaScriptCore) with a page-like global: `window`
// is the global object and window.webkit.messageHandlers.anime.postMessage
// records what the page posts. Used to run the app's scripts for real rather
// than by matching their text.
class JsEngine {
public:
    JsEngine();
    ~JsEngine();
    JsEngine(const JsEngine&) = delete;
    JsEngine& operator=(const JsEngine&) = delete;

    // Runs a script; returns its value converted through JSON (undefined
    // becomes null). A script that throws records the exception.
    JsValue run(const std::string& script);
    // The exception text of the last run, or empty.
    const std::string& lastException() const { return lastException_; }
    // Every message posted to the "anime" handler so far, in order.
    std::vector<JsValue> posts();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string lastException_;
};

}  // namespace tavrine::test
