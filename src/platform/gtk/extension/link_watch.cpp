// Every window gets, before any script of the page runs, a capturing click
// listener that reports the clicked link (its address as the engine resolved
// it and its effective target) with the frame it was clicked in. The engine
// follows a link only after the click has gone through every listener, so
// the report reaches the UI process before the engine's question about the
// navigation, on the same channel. The listener keeps the engine's own
// functions from before the page could change them.
#include "platform/gtk/extension/link_watch.hpp"

#include <string>

#include "platform/gtk/extension/frame_script.hpp"
#include "platform/gtk/wire/link_click.hpp"

namespace tavrine::gtk {
namespace {

struct Reporter {
    WebProcessExtension* extension;
    guint64 pageId;
    bool mainFrame;
};

void deleteReporter(gpointer data) {
    delete static_cast<Reporter*>(data);
}

void tell(const char* address, const char* target, gboolean trusted, gpointer data) {
    const Reporter& reporter = *static_cast<Reporter*>(data);
    if (!address) return;
    reporter.extension->send(reporter.pageId,
                             wire::LinkClick{address, target ? target : "", reporter.mainFrame, trusted != FALSE});
}

constexpr const char* kListener = R"JS((function(tell){
  var closest = Element.prototype.closest, getAttribute = Element.prototype.getAttribute;
  var querySelector = Document.prototype.querySelector, getPrototypeOf = Object.getPrototypeOf;
  var nodeType = Function.prototype.call.bind(Object.getOwnPropertyDescriptor(Node.prototype, 'nodeType').get);
  // An own, unforgeable property of every event: no page script can make a
  // click of its own look like the user's.
  var isTrusted = function(event){ return event.isTrusted === true; };
  var anchorHref = Object.getOwnPropertyDescriptor(HTMLAnchorElement.prototype, 'href').get;
  var areaHref = Object.getOwnPropertyDescriptor(HTMLAreaElement.prototype, 'href').get;
  var areaPrototype = HTMLAreaElement.prototype;
  var doc = document;
  addEventListener('click', function(event){
    try {
      var node = event.target;
      if (!node || nodeType(node) !== 1) return;
      var link = closest.call(node, 'a[href], area[href]');
      if (!link) return;
      var target = getAttribute.call(link, 'target');
      if (target === null || target === '') {
        var base = querySelector.call(doc, 'base[target]');
        target = base ? getAttribute.call(base, 'target') : '';
      }
      tell((getPrototypeOf(link) === areaPrototype ? areaHref : anchorHref).call(link), target || '',
           isTrusted(event));
    } catch (e) {}
  }, true);
}))JS";

}  // namespace

void installLinkWatch(WebProcessExtension& extension, WebKitScriptWorld* world, WebKitWebPage* page,
                      WebKitFrame* frame) {
    auto* reporter = new Reporter{&extension, webkit_web_page_get_id(page),
                                  static_cast<bool>(webkit_frame_is_main_frame(frame))};
    installInFrame(frame, world, kListener, [reporter](JSCContext* context) {
        return jsc_value_new_function(context, "tell", G_CALLBACK(tell), reporter, deleteReporter, G_TYPE_NONE, 3,
                                      G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN);
    });
}

}  // namespace tavrine::gtk
