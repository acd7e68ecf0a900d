#include "demo/walkthrough/walkthrough.hpp"

#include <cstdio>

#include "app/web_view_controller.hpp"
#include "demo/walkthrough/flows.hpp"
#include "demo/walkthrough/folder_export_chooser.hpp"
#include "demo/checks/screen_capture.hpp"
#include "demo/checks/toolkit_complaints.hpp"
#include "demo/walkthrough/window_manager.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "platform/gtk/extension_location.hpp"

namespace tavrine::demo {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

// Runs the flows in order and stops at the first that did not happen, since
// the ones after it start from the screen it should have left. What the
// toolkit complained of during a flow (start-up counts to the first) fails it.
int runFlows(DemoApp& app, ComplaintLog& complaints) {
    for (const Flow& flow : demoFlows()) {
        FlowFailure failure = flow.run(app);
        if (auto said = complaints.take(); !failure && !said.empty()) failure = "GTK complained: " + joined(said);
        if (failure) {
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

int runWalkthrough(const gtk::Program& program, gtk::DeviceOptions options, const std::filesystem::path& folder) {
    static ComplaintLog complaints;
    watchToolkitComplaints([](const std::string& complaint) { complaints.add(complaint); });
    g_set_prgname(program.name);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "%s: no display to walk through the demo on\n", program.name);
        return 1;
    }
    if (auto missing = waitForWindowManager(10)) {
        std::fprintf(stderr, "%s: the walkthrough needs %s\n", program.name, missing->c_str());
        return 1;
    }
    if (options.extensionDirectory.empty()) options.extensionDirectory = gtk::defaultExtensionDirectory();
    if (auto problem = gtk::extensionProblem(options.extensionDirectory)) {
        std::fprintf(stderr, "%s: broken installation: %s\n", program.name, problem->c_str());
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
        std::fprintf(stderr, "%s: cannot make %s: %s\n", program.name, exports.c_str(), error.message().c_str());
        return 1;
    }
    options.exportChooser = std::make_shared<FolderExportChooser>(exports);

    // The program's application, as the desktop starts it, but not the one
    // instance: its profile is its own, so it may run beside a person's app.
    g_autoptr(GtkApplication) application = gtk_application_new(program.applicationId, G_APPLICATION_NON_UNIQUE);
    g_autoptr(GError) failure = nullptr;
    if (!g_application_register(G_APPLICATION(application), nullptr, &failure)) {
        std::fprintf(stderr, "%s: cannot register with the desktop: %s\n", program.name, failure->message);
        return 1;
    }
    int status;
    {
        gtk::LaunchedApp launched = gtk::launchApp(application, std::move(options));
        auto* controller = dynamic_cast<WebViewController*>(launched.device->window()->rootViewController());
        DemoApp app{*launched.device, Page(controller->webView), folder, exports};
        status = runFlows(app, complaints);
        launched.delegate.reset();
    }
    std::filesystem::remove_all(profile, error);
    return status;
}

}  // namespace tavrine::demo
