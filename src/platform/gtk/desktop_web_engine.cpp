#include "platform/gtk/desktop_web_engine.hpp"

#include <vector>

#include "platform/gtk/desktop_web_view.hpp"
#include "platform/gtk/desktop_website_data.hpp"
#include "platform/gtk/wire/extension_setup.hpp"

namespace tavrine::gtk {
namespace {

// Paths under /usr are readable inside WebKit's sandbox already; any other
// folder of ours must be opened to it.
bool insideSystemPaths(const std::filesystem::path& path) {
    return path.native().starts_with("/usr/");
}

void trustRoute(WebKitNetworkSession* session, const NetworkRoute& route, GTlsCertificate* certificate) {
    for (const std::string& host : route.hosts)
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
}

void applyRoute(WebKitNetworkSession* session, const NetworkRoute& route) {
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(route.proxyUri.c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    g_autoptr(GTlsCertificate) certificate = routeCertificate(route);
    if (certificate) trustRoute(session, route, certificate);
}

void refuseDownload(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    // Cancelled before WebKit asks where it goes, so no file is ever made; a
    // destination asked for anyway is refused too.
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* refused, char*, gpointer) -> gboolean {
                         webkit_download_cancel(refused);
                         return TRUE;
                     }),
                     nullptr);
    webkit_download_cancel(download);
    g_log("tavrine", G_LOG_LEVEL_DEBUG, "refused a download the page started");
}

}  // namespace

DesktopWebEngine::DesktopWebEngine(EngineOptions options) : options_(std::move(options)) {
    // WebKit's sandbox binds the folder as named, and a path through a
    // symbolic link (a prefix under a home folder that is one) leads nowhere
    // in there: the web processes would run without the extension.
    std::error_code error;
    if (auto real = std::filesystem::canonical(options_.extensionDirectory, error); !error)
        options_.extensionDirectory = std::move(real);
    context_ = webkit_web_context_new();
    g_signal_connect(context_, "initialize-web-process-extensions", G_CALLBACK(initializeExtensions), this);
    // Must happen before the first web view starts a web process.
    if (!insideSystemPaths(options_.extensionDirectory))
        webkit_web_context_add_path_to_sandbox(context_, options_.extensionDirectory.c_str(), TRUE);

    session_ = webkit_network_session_new(options_.dataDirectory.c_str(), options_.cacheDirectory.c_str());
    auto cookieFile = options_.dataDirectory / "cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session_),
                                                 cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    if (options_.route) applyRoute(session_, *options_.route);
    // Only the bridge's saves write files: no page, frame or response of any
    // origin downloads one, whether by <a download>, an attachment, a blob
    // or a data address. The phone's web view has no downloads either.
    g_signal_connect(session_, "download-started", G_CALLBACK(refuseDownload), nullptr);
    dataStore_ = std::make_shared<DesktopDataStore>(session_);
}

DesktopWebEngine::~DesktopWebEngine() {
    g_signal_handlers_disconnect_by_data(context_, this);
    dataStore_.reset();
    // WebKit finishes tearing a web view down on later turns of the main
    // loop, and crashes there when the view's web context or network session
    // was finalized meanwhile. The app has one engine for its whole life; one
    // that goes before the process (a test's) leaves its context and session
    // to the process, and keeps nothing else of them.
    static std::vector<GObject*> leftToTheProcess;
    leftToTheProcess.push_back(G_OBJECT(session_));
    leftToTheProcess.push_back(G_OBJECT(context_));
}

void DesktopWebEngine::initializeExtensions(WebKitWebContext* context, gpointer data) {
    auto* self = static_cast<DesktopWebEngine*>(data);
    webkit_web_context_set_web_process_extensions_directory(context, self->options_.extensionDirectory.c_str());
    wire::ExtensionSetup setup{{self->handlerNames_.begin(), self->handlerNames_.end()}};
    webkit_web_context_set_web_process_extensions_initialization_user_data(context, setup.pack());
}

std::shared_ptr<WebView> DesktopWebEngine::makeWebView(const WebViewConfiguration& configuration) {
    // Web processes started from now on install these handler names.
    if (configuration.userContentController) {
        for (const auto& [name, handler] : configuration.userContentController->scriptMessageHandlers)
            handlerNames_.insert(name);
    }
    std::optional<RouteTrust> routeTrust;
    if (options_.route) {
        std::shared_ptr<WebKitNetworkSession> session(WEBKIT_NETWORK_SESSION(g_object_ref(session_)), g_object_unref);
        const NetworkRoute& route = *options_.route;
        routeTrust = RouteTrust{[route](const std::string& host, GTlsCertificate* presented) {
                                    g_autoptr(GTlsCertificate) trusted = routeCertificate(route);
                                    return routeAccepts(route, trusted, host, presented);
                                },
                                [session, route](const std::string&) {
                                    g_autoptr(GTlsCertificate) trusted = routeCertificate(route);
                                    if (trusted) trustRoute(session.get(), route, trusted);
                                }};
    }
    auto missing = [told = options_.brokenInstallation, folder = options_.extensionDirectory] {
        if (told) told("the page-message extension of " + folder.string() + " does not run in the web process");
    };
    return std::make_shared<DesktopWebView>(context_, session_, configuration, std::move(routeTrust), missing);
}

}  // namespace tavrine::gtk
