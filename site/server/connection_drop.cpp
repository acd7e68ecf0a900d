#include "server/connection_drop.hpp"

#include <sys/socket.h>

#include "server/g_ptr.hpp"

namespace tavrine::site {
namespace {

constexpr const char* kSocketKey = "tavrine-tcp-socket";

gboolean closeStolenConnection(gpointer data) {
    GPtr<GIOStream> stream(soup_server_message_steal_connection(SOUP_SERVER_MESSAGE(data)));
    if (stream) g_io_stream_close(stream.get(), nullptr, nullptr);
    return G_SOURCE_REMOVE;
}

GSocket* tcpSocketOf(SoupServerMessage* message) {
    if (GSocket* socket = soup_server_message_get_socket(message)) return socket;
    GSocketAddress* remote = soup_server_message_get_remote_address(message);
    return remote ? static_cast<GSocket*>(g_object_get_data(G_OBJECT(remote), kSocketKey)) : nullptr;
}

struct Reset {
    GPtr<SoupServerMessage> message;
    GPtr<GSocket> socket;
};

gboolean resetStolenConnection(gpointer data) {
    auto& reset = *static_cast<Reset*>(data);
    // Lingering for no time makes close() send RST instead of FIN. The socket
    // goes first, so no TLS layer above it can say a polite goodbye.
    const linger immediately{1, 0};
    setsockopt(g_socket_get_fd(reset.socket.get()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    g_socket_close(reset.socket.get(), nullptr);
    closeStolenConnection(reset.message.get());
    return G_SOURCE_REMOVE;
}

void onNextTurn(GSourceFunc step, gpointer data, GDestroyNotify done) {
    GSource* next = g_idle_source_new();
    g_source_set_callback(next, step, data, done);
    g_source_attach(next, g_main_context_get_thread_default());
    g_source_unref(next);
}

}  // namespace

void dropConnection(SoupServerMessage* message) {
    soup_server_message_pause(message);
    onNextTurn(closeStolenConnection, g_object_ref(message), g_object_unref);
}

void resetConnection(SoupServerMessage* message) {
    GSocket* socket = tcpSocketOf(message);
    if (!socket) return dropConnection(message);
    soup_server_message_pause(message);
    auto* reset = new Reset{GPtr<SoupServerMessage>(SOUP_SERVER_MESSAGE(g_object_ref(message))),
                            GPtr<GSocket>(G_SOCKET(g_object_ref(socket)))};
    onNextTurn(resetStolenConnection, reset, [](gpointer data) { delete static_cast<Reset*>(data); });
}

void tagWithSocket(GSocketAddress* remote, GSocket* socket) {
    if (remote && socket) g_object_set_data_full(G_OBJECT(remote), kSocketKey, g_object_ref(socket), g_object_unref);
}

}  // namespace tavrine::site
