#include "server/tunnel.hpp"

#include <memory>

#include "server/connection_drop.hpp"

namespace tavrine::site {
namespace {

struct Tunnel {
    SiteRoutes* routes;
    GPtr<SoupServer> server;
    GPtr<GSocketAddress> local;
    GPtr<GSocketAddress> remote;
    GPtr<GIOStream> tls;
};

template <class T>
GPtr<T> ref(T* object) {
    return GPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

void handshakeDone(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Tunnel> tunnel(static_cast<Tunnel*>(data));
    --tunnel->routes->pendingHandshakes;
    if (!g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, nullptr)) return;
    soup_server_accept_iostream(tunnel->server.get(), tunnel->tls.get(), tunnel->local.get(), tunnel->remote.get(),
                                nullptr);
}

// Runs once the 200 answer to the CONNECT has been written.
void answered(SoupServerMessage* connect, gpointer data) {
    // Taken out first: stealing the connection may free the message and with
    // it this handler's data.
    auto tunnel = std::make_unique<Tunnel>(std::move(*static_cast<Tunnel*>(data)));
    GPtr<GIOStream> plain(soup_server_message_steal_connection(connect));
    if (!plain || !tunnel->local || !tunnel->remote) return;

    tunnel->tls.reset(g_tls_server_connection_new(plain.get(), tunnel->routes->certificate.get(), nullptr));
    if (!tunnel->tls) return;
    static const gchar* const kProtocols[] = {"http/1.1", nullptr};
    GTlsConnection* tls = G_TLS_CONNECTION(tunnel->tls.get());
    g_tls_connection_set_advertised_protocols(tls, kProtocols);
    GCancellable* stop = tunnel->routes->stop.get();
    ++tunnel->routes->pendingHandshakes;
    g_tls_connection_handshake_async(tls, G_PRIORITY_DEFAULT, stop, handshakeDone, tunnel.release());
}

void freeTunnel(gpointer data, GClosure*) {
    delete static_cast<Tunnel*>(data);
}

}  // namespace

void openTunnel(SoupServer* server, SoupServerMessage* connect, SiteRoutes& routes) {
    auto* tunnel = new Tunnel{&routes, ref(server), ref(soup_server_message_get_local_address(connect)),
                              ref(soup_server_message_get_remote_address(connect)), nullptr};
    tagWithSocket(tunnel->remote.get(), soup_server_message_get_socket(connect));
    soup_server_message_set_status(connect, SOUP_STATUS_OK, "Connection established");
    // A 2xx answer to CONNECT carries no body and so no Content-Length.
    soup_message_headers_set_encoding(soup_server_message_get_response_headers(connect), SOUP_ENCODING_NONE);
    g_signal_connect_data(connect, "wrote-body", G_CALLBACK(answered), tunnel, freeTunnel, GConnectFlags{});
}

}  // namespace tavrine::site
