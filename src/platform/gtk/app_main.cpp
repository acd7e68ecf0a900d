#include "platform/gtk/app_main.hpp"

#include <cstdio>

#include "app/app_delegate.hpp"
#include "platform/gtk/extension_location.hpp"

namespace tavrine::gtk {

int runApp(DeviceOptions options) {
    g_set_prgname("tavrine");
    if (!gtk_init_check()) {
        std::fprintf(stderr, "tavrine: no display to show the app on\n");
        return 1;
    }
    if (options.extensionDirectory.empty()) options.extensionDirectory = defaultExtensionDirectory();
    // Without the extension no page message would ever arrive: refuse to start
    // rather than show a site whose bridge is silently dead.
    if (auto problem = extensionProblem(options.extensionDirectory)) {
        std::fprintf(stderr, "tavrine: broken installation: %s\n", problem->c_str());
        return 2;
    }
    GtkDevice device(std::move(options));
    auto delegate = std::make_shared<AppDelegate>(device.services());
    delegate->didFinishLaunching();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    device.window()->onClose([loop] { g_main_loop_quit(loop); });
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}

}  // namespace tavrine::gtk
