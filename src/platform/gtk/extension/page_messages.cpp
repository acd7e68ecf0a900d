// The web-process half of the page bridge. WebKit's own message handlers tell
// the UI process what a page posted but never which frame posted it, and the
// origin check needs exactly that. So no handler is registered on the UI side;
// instead this module gives every document its own pinned
// window.webkit.messageHandlers.<name>.postMessage, bound to its frame as the
// frame was when the object was installed, and sends each message to the UI
// process on its page's channel together with that frame's address.
#include "platform/gtk/extension/page_messages.hpp"

#include <cmath>
#include <string>
#include <vector>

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
// was installed for is still the one its frame shows (see kInstaller), with
// the message as UTF-8 JSON text: the first `length` bytes of `bytes`.
void postMessage(JSCValue* bytes, double length, gpointer data) {
    const Binding& binding = *static_cast<Binding*>(data);
    // A frame that is gone speaks for nothing any more.
    g_autoptr(WebKitFrame) frame = static_cast<WebKitFrame*>(g_weak_ref_get(const_cast<GWeakRef*>(&binding.frame)));
    if (!frame) return;
    if (!jsc_value_is_typed_array(bytes) || jsc_value_typed_array_get_type(bytes) != JSC_TYPED_ARRAY_UINT8) return;
    gsize size = 0;
    // The array's own memory, read in place: no script runs until it is sent.
    const auto* text = static_cast<const char*>(jsc_value_typed_array_get_data(bytes, &size));
    if (!(length >= 0 && length <= static_cast<double>(size)) || std::floor(length) != length) return;
    binding.extension->post(binding.pageId, binding.handlerName, binding.frameAddress, binding.mainFrame,
                            {text, static_cast<std::size_t>(length)});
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
//
// JSON is the carrier: it drops undefined fields and turns NaN into null,
// which is what the native side's missing-field rules expect, and it writes
// an unpaired surrogate as an escape, so the text is exact in UTF-8. A value
// JSON cannot carry (a cyclic object) throws to the page, as JSON.stringify
// does. The text reaches the native side as bytes in a typed array it reads
// in place, because every string the native side reads itself goes through a
// UTF-8 conversion that costs a millisecond per megabyte of the page's main
// thread. Text that is all ASCII (a save's Base64 chunks) is copied into the
// array by the JIT's own loop, four characters to a 32-bit store (on a
// little-endian machine), several times faster than TextEncoder, which takes
// the rest. What the loop reads (charCodeAt) the page could redefine,
// but then only its own message would change, which it writes anyway; the
// frame the message speaks for is the native binding's alone.
constexpr const char* kInstaller = R"JS((function(names, posts){
  var own = document, frame = window, call = Reflect.apply;
  var windowOf = Object.getOwnPropertyDescriptor(Document.prototype, 'defaultView').get;
  var json = JSON, stringify = JSON.stringify, Bytes = Uint8Array, Words = Uint32Array;
  var encoder = new TextEncoder(), encodeInto = TextEncoder.prototype.encodeInto;
  var shown = function(){
    try { return frame.document === own && call(windowOf, own, []) !== null; } catch (e) { return false; }
  };
  var kept = new Bytes(0);
  var room = function(size){
    if (kept.length >= size) return kept;
    var bytes = new Bytes(size);
    if (size <= 4194304) kept = bytes;
    return bytes;
  };
  var littleEndian = new Bytes(new Words([1]).buffer)[0] === 1;
  var copy = function(text, bytes, n){
    var words = new Words(bytes.buffer, 0, littleEndian ? n >> 2 : 0), high = 0, i = 0;
    for (var k = 0; k < words.length; k++, i += 4) {
      var a = text.charCodeAt(i), b = text.charCodeAt(i + 1), c = text.charCodeAt(i + 2), d = text.charCodeAt(i + 3);
      high |= a | b | c | d;
      words[k] = a | (b << 8) | (c << 16) | (d << 24);
    }
    for (; i < n; i++) { var e = text.charCodeAt(i); high |= e; bytes[i] = e; }
    return high;
  };
  var bound = function(post){ return function(m){
    if (!shown()) return;
    var text = call(stringify, json, [m]);
    if (text === undefined) text = 'null';
    var n = text.length, bytes = room(n);
    if (copy(text, bytes, n) > 0x7f) { bytes = room(n * 3); n = call(encodeInto, encoder, [text, bytes]).written; }
    post(bytes, n);
  }; };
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
                                                      deleteBinding, G_TYPE_NONE, 2, JSC_TYPE_VALUE, G_TYPE_DOUBLE));
    }
    g_autoptr(JSCValue) installer = jsc_context_evaluate(context, kInstaller, -1);
    g_autoptr(JSCValue) nameList = jsc_value_new_array_from_garray(context, names);
    g_autoptr(JSCValue) postList = jsc_value_new_array_from_garray(context, posts);
    g_autoptr(JSCValue) result =
        jsc_value_function_call(installer, JSC_TYPE_VALUE, nameList, JSC_TYPE_VALUE, postList, G_TYPE_NONE);
    jsc_context_clear_exception(context);
}

}  // namespace tavrine::gtk
