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
// does.
//
// The text reaches the native side as bytes in a typed array it reads in
// place, because every string the native side reads itself goes through a
// UTF-8 conversion that costs a millisecond per megabyte of the page's main
// thread. The array is kept between messages. What the page posts most, and
// largest (a save's chunk: a plain object of short ASCII fields and one long
// Base64 string), is written straight into it exactly as JSON.stringify
// would write it: each string copied once, by the JIT's own loop, four
// characters to a 32-bit store on a little-endian machine, and no new text
// left for the collector (a stringified megabyte per chunk grew the web
// process by hundreds of MiB before the collector came round). Anything
// else, or anything in it that needs an escape or is not ASCII, goes through
// JSON.stringify and then the same loop, or TextEncoder where the text is not
// ASCII. What the loop reads (charCodeAt) and what the plain path looks at
// the page could redefine, but then only its own message would change, which
// it writes anyway; the frame the message speaks for is the native binding's
// alone, and the native side takes no more bytes than the array holds.
constexpr const char* kInstaller = R"JS((function(names, posts){
  var own = document, frame = window, call = Reflect.apply;
  var windowOf = Object.getOwnPropertyDescriptor(Document.prototype, 'defaultView').get;
  var json = JSON, stringify = JSON.stringify, keysOf = Object.keys, protoOf = Object.getPrototypeOf;
  var plainProto = Object.prototype, Bytes = Uint8Array, Words = Uint32Array;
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
  // The ASCII characters that JSON writes escaped inside a string, and none.
  var escaped = new Bytes(128), none = new Bytes(128);
  for (var e = 0; e < 32; e++) escaped[e] = 1;
  escaped[34] = escaped[92] = 1;
  // Copies text into bytes from `at` on; the position after it, or -1 when
  // one of its characters is not ASCII or is marked in `refused`.
  var ascii = function(text, bytes, at, refused){
    var n = text.length, i = 0, bad = 0, c;
    for (; i < n && (at & 3) !== 0; i++, at++) { c = text.charCodeAt(i); bad |= c > 127 ? 1 : refused[c]; bytes[at] = c; }
    var count = littleEndian && (at & 3) === 0 ? (n - i) >> 2 : 0;
    var words = count ? new Words(bytes.buffer, at, count) : null;
    for (var k = 0; k < count; k++, i += 4) {
      var a = text.charCodeAt(i), b = text.charCodeAt(i + 1), d = text.charCodeAt(i + 2), f = text.charCodeAt(i + 3);
      bad |= ((a | b | d | f) > 127 ? 1 : 0) | refused[a & 127] | refused[b & 127] | refused[d & 127] | refused[f & 127];
      words[k] = a | (b << 8) | (d << 16) | (f << 24);
    }
    at += count << 2;
    for (; i < n; i++, at++) { c = text.charCodeAt(i); bad |= c > 127 ? 1 : refused[c]; bytes[at] = c; }
    return bad ? -1 : at;
  };
  // A plain object of strings, numbers, booleans and nulls, written as JSON;
  // the length written, or -1 when the message is not one.
  var plain = function(m, out){
    if (m === null || typeof m !== 'object' || protoOf(m) !== plainProto || m.toJSON !== undefined) return -1;
    var keys = keysOf(m), texts = [], quoted = [], count = 0, size = 2;
    for (var i = 0; i < keys.length; i++) {
      var v = m[keys[i]], t = typeof v;
      if (t === 'undefined' || t === 'function' || t === 'symbol') continue;
      if (t !== 'string' && t !== 'number' && t !== 'boolean' && v !== null) return -1;
      texts[2 * count] = keys[i];
      texts[2 * count + 1] = t === 'string' ? v : call(stringify, json, [v]);
      quoted[count] = t === 'string';
      size += keys[i].length + texts[2 * count + 1].length + 6;
      count++;
    }
    var bytes = room(size), at = 0;
    bytes[at++] = 123;
    for (var p = 0; p < count && at >= 0; p++) {
      if (p) bytes[at++] = 44;
      bytes[at++] = 34;
      at = ascii(texts[2 * p], bytes, at, escaped);
      if (at < 0) break;
      bytes[at++] = 34; bytes[at++] = 58;
      if (quoted[p]) bytes[at++] = 34;
      at = ascii(texts[2 * p + 1], bytes, at, escaped);
      if (at >= 0 && quoted[p]) bytes[at++] = 34;
    }
    if (at < 0) return -1;
    bytes[at++] = 125;
    out.bytes = bytes;
    return at;
  };
  var bound = function(post){
    var out = {bytes: null};
    return function(m){
      if (!shown()) return;
      var n = plain(m, out);
      if (n >= 0) { post(out.bytes, n); return; }
      var text = call(stringify, json, [m]);
      if (text === undefined) text = 'null';
      var bytes = room(text.length);
      n = ascii(text, bytes, 0, none);
      if (n < 0) { bytes = room(text.length * 3); n = call(encodeInto, encoder, [text, bytes]).written; }
      post(bytes, n);
    };
  };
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
