// Every frame's MediaDevices.getUserMedia and getDisplayMedia are wrapped,
// before any script of the page runs, in a function that reports the frame
// (as its document was when the wrapper was installed) to the UI process,
// then calls the engine's own function and reports again once its promise
// has settled. The wrappers are pinned on the prototype: a page cannot put
// the engine's function back, and every new window object (an iframe's
// included) is wrapped before a script can reach it.
#include "platform/gtk/extension/capture_watch.hpp"

#include <cstdint>
#include <string>

#include "platform/gtk/extension/capture_wire.hpp"
#include "platform/gtk/extension/frame_script.hpp"

namespace tavrine::gtk {
namespace {

WebKitWebProcessExtension* gExtension = nullptr;
// Tokens name a request across every web process of the app; each process
// starts at a random point so two of them never meet.
std::uint64_t gNextToken = 0;

struct Reporter {
    guint64 pageId;
    std::string frameAddress;
    bool mainFrame;
};

void deleteReporter(gpointer data) {
    delete static_cast<Reporter*>(data);
}

// report(started, token): a new token when started, the given one otherwise.
double report(gboolean started, double token, gpointer data) {
    const Reporter& reporter = *static_cast<Reporter*>(data);
    const std::uint64_t id = started ? ++gNextToken : static_cast<std::uint64_t>(token);
    if (WebKitWebPage* page = webkit_web_process_extension_get_page(gExtension, reporter.pageId)) {
        GVariant* parameters = wire::packCapture(id, reporter.frameAddress, reporter.mainFrame, started);
        webkit_web_page_send_message_to_view(page, webkit_user_message_new(wire::kCaptureMessageName, parameters),
                                             nullptr, nullptr, nullptr);
    }
    // The page only hands the token back; 2^53 requests are far away.
    return static_cast<double>(id);
}

constexpr const char* kWrapper = R"JS((function(report){
  var prototype = window.MediaDevices && MediaDevices.prototype;
  if (!prototype) return;
  var then = Promise.prototype.then, apply = Function.prototype.apply;
  ['getUserMedia', 'getDisplayMedia'].forEach(function(name){
    var original = prototype[name];
    if (typeof original !== 'function') return;
    var wrapped = function(){
      var token = report(true, 0);
      var settled = function(){ report(false, token); };
      var promise;
      try { promise = apply.call(original, this, arguments); }
      catch (e) { settled(); throw e; }
      try { then.call(promise, settled, settled); } catch (e) { settled(); }
      return promise;
    };
    Object.defineProperty(prototype, name, {value: wrapped, writable: false, configurable: false, enumerable: true});
  });
}))JS";

void wrapCapture(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    const char* uri = webkit_frame_get_uri(frame);
    auto* reporter = new Reporter{webkit_web_page_get_id(page), uri ? uri : "",
                                  static_cast<bool>(webkit_frame_is_main_frame(frame))};
    installInFrame(frame, world, kWrapper, [reporter](JSCContext* context) {
        return jsc_value_new_function(context, "report", G_CALLBACK(report), reporter, deleteReporter, G_TYPE_DOUBLE, 2,
                                      G_TYPE_BOOLEAN, G_TYPE_DOUBLE);
    });
}

}  // namespace

void installCaptureWatch(WebKitWebProcessExtension* extension) {
    gExtension = extension;
    gNextToken = (static_cast<std::uint64_t>(g_random_int()) << 20);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(wrapCapture), nullptr);
}

}  // namespace tavrine::gtk
