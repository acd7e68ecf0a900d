#include "platform/gtk/demo/walkthrough.hpp"

#include <cstdio>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "platform/gtk/demo/flows.hpp"
#include "platform/gtk/demo/folder_export_chooser.hpp"
#include "platform/gtk/demo/screen_capture.hpp"
#include "platform/gtk/demo/window_manager.hpp"
#include "platform/gtk/extension_location.hpp"

namespace tavrine::demo {
namespace {

// Runs the flows in order and stops at the first that did not happen, since
// the ones after it start from the screen it should have left.
int runFlows(DemoApp& app) {
    for (const Flow& flow : demoFlows()) {
        if (auto failure = flow.run(app)) {
            std::printf("FAILED  %s: %s\n", flow.name, failure->c_str());
            captureScreen(app.screenshots / "failed.png");
            return 1;
        }
        std::printf("ok      %s\n", flow.name);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int runWalkthrough(gtk::DeviceOptions options, const std::filesystem::path& folder) {
    g_set_prgname("tavrine");
    if (!gtk_init_check()) {
        std::fprintf(stderr, "tavrine-demo: no display to walk through the demo on\n");
        return 1;
    }
    if (!waitForWindowManager(10)) {
        std::fprintf(stderr, "tavrine-demo: the walkthrough needs an X display with a window manager\n");
        return 1;
    }
    if (options.extensionDirectory.empty()) options.extensionDirectory = gtk::defaultExtensionDirectory();
    if (auto problem = gtk::extensionProblem(options.extensionDirectory)) {
        std::fprintf(stderr, "tavrine-demo: broken installation: %s\n", problem->c_str());
        return 2;
    }
    // A fresh profile: no cookie or cache of an earlier run changes what the
    // walkthrough sees. It lives beside the screenshots and goes with the run.
    auto profile = folder / ".profile";
    options.dataDirectory = profile / "data";
    options.cacheDirectory = profile / "cache";
    options.temporaryDirectory = profile / "tmp";
    auto exports = folder / "exports";
    std::error_code error;
    std::filesystem::create_directories(exports, error);
    if (error) {
        std::fprintf(stderr, "tavrine-demo: cannot make %s: %s\n", exports.c_str(), error.message().c_str());
        return 1;
    }
    options.exportChooser = std::make_shared<FolderExportChooser>(exports);

    int status;
    {
        gtk::GtkDevice device(std::move(options));
        auto delegate = std::make_shared<AppDelegate>(device.services());
        delegate->didFinishLaunching();
        auto* controller = dynamic_cast<WebViewController*>(device.window()->rootViewController());
        DemoApp app{device, Page(controller->webView), folder, exports};
        status = runFlows(app);
    }
    std::filesystem::remove_all(profile, error);
    return status;
}

}  // namespace tavrine::demo
