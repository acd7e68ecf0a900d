/*
 * Sets up one web context and one network session and hands both to each web view it makes.
 * Handler names gathered in makeWebView reach the page side through initializeExtensions, which
 * WebKit calls when it is about to start a web process.
 */
#include "platform/gtk/gtk_web_engine.hpp"

#include <vector>

#include "platform/gtk/extension/page_message_wire.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/gtk/gtk_website_data.hpp"

namespace tavrine::gtk {
namespace {

// Paths under /usr are readable inside WebKit's sandbox already; any other
// folder of ours must be opened to it.
bool insideSystemPaths(const std::filesystem::path& path) {
    // The closing slash matters: /usr/lib/x matches, /usrlocal/x does not. The path is compared as
    // text, with no links resolved.
    return path.native().starts_with("/usr/");
}

void applyRoute(WebKitNetworkSession* session, const NetworkRoute& route) {
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(route.proxyUri.c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    g_autoptr(GTlsCertificate) certificate = routeCertificate(route);
    // Without a certificate the proxy set above still applies; the hosts just get no TLS
    // exception.
    if (!certificate) return;
    for (const std::string& host : route.hosts)
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
}

}  // namespace

GtkWebEngine::GtkWebEngine(EngineOptions options) : options_(std::move(options)) {
    context_ = webkit_web_context_new();
    g_signal_connect(context_, "initialize-web-process-extensions", G_CALLBACK(initializeExtensions), this);
    // Must happen before the first web view starts a web process.
    if (!insideSystemPaths(options_.extensionDirectory))
        webkit_web_context_add_path_to_sandbox(context_, options_.extensionDirectory.c_str(), TRUE);

    session_ = webkit_network_session_new(options_.dataDirectory.c_str(), options_.cacheDirectory.c_str());
    auto cookieFile = options_.dataDirectory / "cookies.sqlite";
    // WebKit keeps cookies only in memory unless a storage file is named.
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session_),
                                                 cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    if (options_.route) applyRoute(session_, *options_.route);
    dataStore_ = std::make_shared<GtkDataStore>(session_);
}

GtkWebEngine::~GtkWebEngine() {
    // A view that outlives the engine can keep the context alive, and its signal would then call
    // back with a dangling engine pointer.
    g_signal_handlers_disconnect_by_data(context_, this);
    dataStore_.reset();
    g_object_unref(session_);
    g_object_unref(context_);
}

void GtkWebEngine::initializeExtensions(WebKitWebContext* context, gpointer data) {
    auto* self = static_cast<GtkWebEngine*>(data);
    webkit_web_context_set_web_process_extensions_directory(context, self->options_.extensionDirectory.c_str());
    // The names are read afresh for each process: after views with handlers a and b, the next
    // process gets both, while one started earlier keeps its shorter list.
    std::vector<std::string> names(self->handlerNames_.begin(), self->handlerNames_.end());
    webkit_web_context_set_web_process_extensions_initialization_user_data(context, wire::packHandlerNames(names));
}

std::shared_ptr<WebView> GtkWebEngine::makeWebView(const WebViewConfiguration& configuration) {
    // Web processes started from now on install these handler names.
    if (configuration.userContentController) {
        // Names go in before the view is built, so that a process started for it already finds
        // them.
        for (const auto& [name, handler] : configuration.userContentController->scriptMessageHandlers)
            handlerNames_.insert(name);
    }
    return std::make_shared<GtkWebView>(context_, session_, configuration, options_.mockCaptureDevices);
}

}  // namespace tavrine::gtk
