// The web-process extension: WebKit loads it into every web process it starts
// and calls this entry point once, before any page of that process exists.
#include <webkit/webkit-web-process-extension.h>

#include "platform/gtk/extension/web_process_extension.hpp"
#include "platform/gtk/wire/extension_setup.hpp"

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* userData) {
    auto setup = tavrine::wire::ExtensionSetup::unpack(const_cast<GVariant*>(userData));
    // Lives as long as the web process: every frame's scripts report through it.
    new tavrine::gtk::WebProcessExtension(extension, std::move(setup.handlerNames));
}
