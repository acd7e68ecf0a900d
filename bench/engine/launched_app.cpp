#include "launched_app.hpp"

#include "bench_support.hpp"
#include "platform/gtk/gtk_web_view.hpp"

namespace tavrine::bench {

WebKitWebView* LaunchedApp::webView() const {
    return std::static_pointer_cast<gtk::GtkWebView>(controller->webView)->widget();
}

LaunchedApp launchApp(gtk::DeviceOptions options) {
    LaunchedApp app;
    app.device = std::make_unique<gtk::GtkDevice>(std::move(options));
    app.delegate = std::make_shared<AppDelegate>(app.device->services());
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

std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script, double seconds) {
    struct Outcome {
        bool done = false;
        std::optional<std::string> value;
    };
    auto outcome = std::make_shared<Outcome>();
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Outcome>> outcome(static_cast<std::shared_ptr<Outcome>*>(data));
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value) {
                g_autofree char* text = jsc_value_to_string(value);
                (*outcome)->value = text ? text : "";
                g_object_unref(value);
            }
            (*outcome)->done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    runUntil([&] { return outcome->done; }, seconds);
    return outcome->value;
}

void start(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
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
