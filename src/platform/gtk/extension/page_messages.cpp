// The web-process half of the page bridge. WebKit's own message handlers tell
// the UI process what a page posted but never which frame posted it, and the
// origin check needs exactly that. So no handler is registered on the UI side;
// instead this module gives every document its own pinned
// window.webkit.messageHandlers.<name>.postMessage, bound to its frame as the
// frame was when the object was installed, and sends each message to the UI
// process together with that frame's address.
#include "platform/gtk/extension/page_messages.hpp"

#include <string>
#include <vector>

#include "platform/gtk/wire/page_message.hpp"

namespace tavrine::gtk {
namespace {

// What one installed postMessage speaks for. It lives exactly as long as its
// function: nothing is kept per frame, so frames that are gone leave nothing.
struct Binding {
    WebProcessExtension* extension;
    std::string handlerName;
    guint64 pageId;
    GWeakRef frame;            // empty once the frame is gone
    std::string frameAddress;  // the frame's address when the object was installed
    bool mainFrame;
};

void deleteBinding(gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    g_weak_ref_clear(&binding->frame);
    delete binding;
}

// Reached only through the page's postMessage, and only while the document it
// was installed for is still the one its frame shows (see kInstaller).
void postMessage(JSCValue* body, gpointer data) {
    const Binding& binding = *static_cast<Binding*>(data);
    // A frame that is gone speaks for nothing any more.
    g_autoptr(WebKitFrame) frame = static_cast<WebKitFrame*>(g_weak_ref_get(const_cast<GWeakRef*>(&binding.frame)));
    if (!frame) return;
    // JSON is the carrier: it drops undefined fields and turns NaN into null,
    // which is what the native side's missing-field rules expect. A value JSON
    // cannot carry (a cyclic object) leaves an exception that the page sees.
    g_autofree char* json = jsc_value_to_json(body, 0);
    if (!json) {
        if (jsc_context_get_exception(jsc_value_get_context(body))) return;
        json = g_strdup("null");
    }
    binding.extension->send(binding.pageId,
                            wire::PageMessage{binding.handlerName, binding.frameAddress, binding.mainFrame, json});
}

// Defines window.webkit.messageHandlers with one pinned object per handler
// name: nothing in the page can replace or redefine it.
//
// Each object is bound to the document it is installed for. `window` is the
// frame's window proxy, which always leads to the document the frame shows
// now, while `document` here is this window object's own, and neither can be
// redefined by a page. A function kept after its frame moved on to another
// document finds another document there (or, across origins, is refused a
// look), and one kept from a frame since removed from its page finds its
// document without a window; either drops the message before it leaves this
// process. The getter and Reflect.apply are taken before any page script
// runs. A document restored by Back or Forward from the back-forward cache is
// again the one its frame shows, so its functions work again; it gets no new
// window object and no new install.
constexpr const char* kInstaller = R"JS((function(names, posts){
  var own = document, frame = window, call = Reflect.apply;
  var windowOf = Object.getOwnPropertyDescriptor(Document.prototype, 'defaultView').get;
  var shown = function(){
    try { return frame.document === own && call(windowOf, own, []) !== null; } catch (e) { return false; }
  };
  var bound = function(post){ return function(m){ if (shown()) post(m); }; };
  var pin = function(o, k, v){ Object.defineProperty(o, k, {value: v, writable: false, configurable: false, enumerable: true}); };
  var handlers = {};
  for (var i = 0; i < names.length; i++) pin(handlers, names[i], Object.freeze({postMessage: bound(posts[i])}));
  Object.freeze(handlers);
  var webkit = {};
  pin(webkit, 'messageHandlers', handlers);
  Object.freeze(webkit);
  Object.defineProperty(window, 'webkit', {value: webkit, writable: false, configurable: false, enumerable: false});
}))JS";

}  // namespace

void installPageMessages(WebProcessExtension& extension, WebKitScriptWorld* world, WebKitWebPage* page,
                         WebKitFrame* frame) {
    const char* uri = webkit_frame_get_uri(frame);
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);

    g_autoptr(GPtrArray) names = g_ptr_array_new_with_free_func(g_object_unref);
    g_autoptr(GPtrArray) posts = g_ptr_array_new_with_free_func(g_object_unref);
    for (const std::string& name : extension.handlerNames()) {
        auto* binding = new Binding{&extension,
                                    name,
                                    webkit_web_page_get_id(page),
                                    {},
                                    uri ? uri : "",
                                    static_cast<bool>(webkit_frame_is_main_frame(frame))};
        g_weak_ref_init(&binding->frame, frame);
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

}  // namespace tavrine::gtk
