#include "bare_handler.hpp"

#include "bench_support.hpp"

namespace tavrine::bench {

BareHandlerView::BareHandlerView(const site::SiteServer& site) {
    context_ = webkit_web_context_new();
    session_ = webkit_network_session_new_ephemeral();
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(site.proxyUri().c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session_, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_pem(site.certificatePem().c_str(), -1, nullptr);
    webkit_network_session_allow_tls_certificate_for_host(session_, certificate, kSiteHost);

    content_ = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content_, "bare", nullptr);
    g_signal_connect(content_, "script-message-received::bare", G_CALLBACK(received), this);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "network-session", session_,
                                         "user-content-manager", content_, nullptr));
    window_ = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 390, 844);
    gtk_window_set_child(GTK_WINDOW(window_), GTK_WIDGET(view_));
    gtk_window_present(GTK_WINDOW(window_));
    webkit_web_view_load_uri(view_, "https://app.tavrine.example/stream.html");
}

BareHandlerView::~BareHandlerView() {
    g_signal_handlers_disconnect_by_data(content_, this);
    gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(content_);
    g_object_unref(session_);
    g_object_unref(context_);
}

void BareHandlerView::received(WebKitUserContentManager*, JSCValue* value, gpointer self) {
    // Looking at the type costs nothing; the strings are left untouched.
    if (jsc_value_is_number(value)) static_cast<BareHandlerView*>(self)->endedAt = g_get_monotonic_time();
}

}  // namespace tavrine::bench
