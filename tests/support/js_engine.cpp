/*
 * Evaluates scripts in a JavaScriptCore context and brings results back to C++ as JSON text. The
 * constructor runs the prelude first, so later scripts find window and the message handler. Posted
 * messages gather inside the context, and posts() fetches them through run().
 */
#include "support/js_engine.hpp"

#include <jsc/jsc.h>

namespace tavrine::test {

struct JsEngine::Impl {
    JSCContext* context = jsc_context_new();
    ~Impl() { g_object_unref(context); }
};

namespace {
// The handler stands in for the native one: it keeps a JSON copy of each
// posted object, which is what the native side receives after conversion.
constexpr const char* kPrelude = R"JS(
var window = globalThis;
var __posts = [];
window.webkit = { messageHandlers: { anime: { postMessage: function(m) {
  __posts.push(JSON.stringify(m === undefined ? null : m));
} } } };
)JS";

// Takes ownership of the text: it is copied, then freed. Null gives an empty string.
std::string takeString(char* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}
}  // namespace

JsEngine::JsEngine() : impl_(std::make_unique<Impl>()) {
    run(kPrelude);
}

JsEngine::~JsEngine() = default;

JsValue JsEngine::run(const std::string& script) {
    lastException_.clear();
    // Without this, an exception left by an earlier script would make this one look failed.
    jsc_context_clear_exception(impl_->context);
    JSCValue* value = jsc_context_evaluate(impl_->context, script.c_str(), static_cast<gssize>(script.size()));
    if (JSCException* exception = jsc_context_get_exception(impl_->context)) {
        lastException_ = takeString(jsc_exception_to_string(exception));
        if (lastException_.empty()) lastException_ = "exception";
        g_object_unref(value);
        return nullptr;
    }
    JsValue out = nullptr;
    if (!jsc_value_is_undefined(value)) {
        std::string json = takeString(jsc_value_to_json(value, 0));
        // With exceptions off, malformed JSON gives a discarded value instead of throwing.
        if (!json.empty()) out = JsValue::parse(json, nullptr, false);
    }
    g_object_unref(value);
    return out;
}

// Goes through run(), so it also resets lastException().
std::vector<JsValue> JsEngine::posts() {
    std::vector<JsValue> out;
    JsValue all = run("__posts");
    if (!all.is_array()) return out;
    for (auto& text : all) out.push_back(JsValue::parse(text.get<std::string>(), nullptr, false));
    return out;
}

}  // namespace tavrine::test
