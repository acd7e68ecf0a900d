// The web-process half of the page bridge. WebKit's own message handlers tell
// the UI process what a page posted but never which frame posted it, and the
// origin check needs exactly that. So no handler is registered on the UI side;
// instead this module gives every frame its own pinned
// window.webkit.messageHandlers.<name>.postMessage, bound to that frame as it
// was when the object was installed, and sends each message to the UI process
// together with that frame's address.
#include "platform/gtk/extension/page_messages.hpp"

#include <webkit/webkit-web-process-extension.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gtk/extension/page_message_wire.hpp"

namespace {

WebKitWebProcessExtension* gExtension = nullptr;
std::vector<std::string> gHandlerNames;
// How many documents each frame has had. A function kept from an older
// document of the frame carries an older number and is stale.
std::unordered_map<guint64, std::uint64_t> gGenerations;

struct Binding {
    std::string handlerName;
    guint64 pageId;
    guint64 frameId;
    std::string frameAddress;  // the frame's address when the object was installed
    bool mainFrame;
    std::uint64_t generation;
};

void deleteBinding(gpointer data) {
    delete static_cast<Binding*>(data);
}

void postMessage(JSCValue* body, gpointer data) {
    const Binding& binding = *static_cast<Binding*>(data);
    WebKitWebPage* page = webkit_web_process_extension_get_page(gExtension, binding.pageId);
    if (!page) return;
    // JSON is the carrier: it drops undefined fields and turns NaN into null,
    // which is what the native side's missing-field rules expect. A value JSON
    // cannot carry (a cyclic object) leaves an exception that the page sees.
    g_autofree char* json = jsc_value_to_json(body, 0);
    if (!json) {
        if (jsc_context_get_exception(jsc_value_get_context(body))) return;
        json = g_strdup("null");
    }
    auto found = gGenerations.find(binding.frameId);
    bool stale = found == gGenerations.end() || found->second != binding.generation;
    GVariant* parameters =
        tavrine::wire::pack(binding.handlerName, binding.frameAddress, binding.mainFrame, stale, json);
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(tavrine::wire::kMessageName, parameters),
                                         nullptr, nullptr, nullptr);
}

// Defines window.webkit.messageHandlers with one pinned object per handler
// name: nothing in the page can replace or redefine it.
constexpr const char* kInstaller = R"JS((function(names, posts){
  var pin = function(o, k, v){ Object.defineProperty(o, k, {value: v, writable: false, configurable: false, enumerable: true}); };
  var handlers = {};
  for (var i = 0; i < names.length; i++) pin(handlers, names[i], Object.freeze({postMessage: posts[i]}));
  Object.freeze(handlers);
  var webkit = {};
  pin(webkit, 'messageHandlers', handlers);
  Object.freeze(webkit);
  Object.defineProperty(window, 'webkit', {value: webkit, writable: false, configurable: false, enumerable: false});
}))JS";

void installHandlers(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    guint64 frameId = webkit_frame_get_id(frame);
    std::uint64_t generation = ++gGenerations[frameId];
    const char* uri = webkit_frame_get_uri(frame);
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);

    g_autoptr(GPtrArray) names = g_ptr_array_new_with_free_func(g_object_unref);
    g_autoptr(GPtrArray) posts = g_ptr_array_new_with_free_func(g_object_unref);
    for (const std::string& name : gHandlerNames) {
        auto* binding = new Binding{name,
                                    webkit_web_page_get_id(page),
                                    frameId,
                                    uri ? uri : "",
                                    static_cast<bool>(webkit_frame_is_main_frame(frame)),
                                    generation};
        g_ptr_array_add(names, jsc_value_new_string(context, name.c_str()));
        g_ptr_array_add(posts, jsc_value_new_function(context, "postMessage", G_CALLBACK(postMessage), binding,
                                                      deleteBinding, G_TYPE_NONE, 1, JSC_TYPE_VALUE));
    }
    g_autoptr(JSCValue) installer = jsc_context_evaluate(context, kInstaller, -1);
    g_autoptr(JSCValue) nameList = jsc_value_new_array_from_garray(context, names);
    g_autoptr(JSCValue) postList = jsc_value_new_array_from_garray(context, posts);
    g_autoptr(JSCValue) result =
        jsc_value_function_call(installer, JSC_TYPE_VALUE, nameList, JSC_TYPE_VALUE, postList, G_TYPE_NONE);
    jsc_context_clear_exception(context);
}

}  // namespace

void tavrine::gtk::installPageMessages(WebKitWebProcessExtension* extension, const GVariant* userData) {
    gExtension = extension;
    gHandlerNames = tavrine::wire::unpackHandlerNames(const_cast<GVariant*>(userData));
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(installHandlers), nullptr);
}
