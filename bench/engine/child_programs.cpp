// The two programs the start-up and idle benches time, each started as a
// process of its own: the app as the demo launcher runs it, and the least a
// WebKitGTK program needs to show the same page through the same proxy.
#include <unistd.h>

#include <cstdio>

#include "bench_support.hpp"
#include "benches.hpp"
#include "launched_app.hpp"
#include "platform/gtk/extension_location.hpp"

namespace tavrine::bench {
namespace {

constexpr const char* kStartPage = "https://app.tavrine.example/app";

struct Watch {
    bool stay;
};

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED || g_strcmp0(webkit_web_view_get_uri(view), kStartPage) != 0) return;
    std::printf("loaded\n");
    std::fflush(stdout);
    // The time is taken; how the program ends is not part of it.
    if (!static_cast<Watch*>(data)->stay) _exit(0);
}

std::string readPem(const std::filesystem::path& file) {
    g_autofree char* text = nullptr;
    return g_file_get_contents(file.c_str(), &text, nullptr, nullptr) ? text : "";
}

int runApp(const ChildRun& run, Watch& watch) {
    auto options = routedOptions(run.proxyUri, readPem(run.certificateFile), {kSiteHost, kCompanionHost}, run.folder);
    // The same start-up check the product makes.
    if (gtk::extensionProblem(options.extensionDirectory)) return 2;
    LaunchedApp app = launchApp(std::move(options));
    g_signal_connect(app.webView(), "load-changed", G_CALLBACK(loadChanged), &watch);
    for (;;) g_main_context_iteration(nullptr, TRUE);
}

int runMinimal(const ChildRun& run, Watch& watch) {
    WebKitNetworkSession* session =
        webkit_network_session_new((run.folder / "data").c_str(), (run.folder / "cache").c_str());
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(run.proxyUri.c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    g_autoptr(GTlsCertificate) certificate =
        g_tls_certificate_new_from_pem(readPem(run.certificateFile).c_str(), -1, nullptr);
    for (const char* host : {kSiteHost, kCompanionHost})
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, host);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 390, 844);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    gtk_window_present(GTK_WINDOW(window));
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), &watch);
    webkit_web_view_load_uri(view, kStartPage);
    for (;;) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

int runChild(const ChildRun& run) {
    if (!gtk_init_check()) return 1;
    Watch watch{run.stay};
    return run.program == Program::app ? runApp(run, watch) : runMinimal(run, watch);
}

}  // namespace tavrine::bench
