#include "launched_app.hpp"

#include "bench_support.hpp"
#include "platform/gtk/desktop_web_view.hpp"
#include "platform/gtk/desktop_window.hpp"

namespace tavrine::bench {

WebKitWebView* LaunchedApp::webView() const {
    return std::static_pointer_cast<gtk::DesktopWebView>(controller->webView)->widget();
}

LaunchedApp launchApp(gtk::DeviceOptions options, const std::function<void(Services&)>& adjust) {
    LaunchedApp app;
    app.device = std::make_unique<gtk::DesktopDevice>(std::move(options));
    Services services = app.device->services();
    if (adjust) adjust(services);
    app.delegate = std::make_shared<AppDelegate>(services);
    app.delegate->didFinishLaunching();
    auto* root = app.device->window()->rootViewController();
    app.controller = dynamic_cast<WebViewController*>(root)->shared_from_this();
    return app;
}

gtk::DeviceOptions routedOptions(const std::string& proxyUri, const std::string& certificatePem,
                                 const std::set<std::string>& hosts, const std::filesystem::path& folder) {
    gtk::DeviceOptions options;
    options.route = gtk::NetworkRoute{proxyUri, certificatePem, hosts};
    options.extensionDirectory = TAVRINE_BENCH_EXTENSION_DIR;
    options.dataDirectory = folder / "data";
    options.cacheDirectory = folder / "cache";
    options.temporaryDirectory = folder / "tmp";
    return options;
}


void StopwatchChooser::choose(GtkWindow*, const std::string&,
                              std::function<void(std::optional<std::filesystem::path>)> done) {
    askedAt = g_get_monotonic_time();
    if (onAsked) onAsked();
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* answer = static_cast<std::function<void(std::optional<std::filesystem::path>)>*>(data);
            (*answer)(std::nullopt);
            return G_SOURCE_REMOVE;
        },
        new std::function<void(std::optional<std::filesystem::path>)>(std::move(done)),
        [](gpointer data) { delete static_cast<std::function<void(std::optional<std::filesystem::path>)>*>(data); });
}

}  // namespace tavrine::bench
