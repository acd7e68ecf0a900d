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

#include "platform/gtk/extension/frame_script.hpp"
#include "platform/gtk/wire/capture_report.hpp"

namespace tavrine::gtk {
namespace {

struct Reporter {
    WebProcessExtension* extension;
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
    const std::uint64_t id = started ? reporter.extension->nextCaptureToken() : static_cast<std::uint64_t>(token);
    reporter.extension->send(reporter.pageId,
                             wire::CaptureReport{id, reporter.frameAddress, reporter.mainFrame, started != FALSE});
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

}  // namespace

void installCaptureWatch(WebProcessExtension& extension, WebKitScriptWorld* world, WebKitWebPage* page,
                         WebKitFrame* frame) {
    const char* uri = webkit_frame_get_uri(frame);
    auto* reporter = new Reporter{&extension, webkit_web_page_get_id(page), uri ? uri : "",
                                  static_cast<bool>(webkit_frame_is_main_frame(frame))};
    installInFrame(frame, world, kWrapper, [reporter](JSCContext* context) {
        return jsc_value_new_function(context, "report", G_CALLBACK(report), reporter, deleteReporter, G_TYPE_DOUBLE, 2,
                                      G_TYPE_BOOLEAN, G_TYPE_DOUBLE);
    });
}

}  // namespace tavrine::gtk
