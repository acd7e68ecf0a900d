#include "server/connection_drop.hpp"

#include "server/g_ptr.hpp"

namespace tavrine::site {
namespace {

gboolean closeStolenConnection(gpointer data) {
    GPtr<GIOStream> stream(soup_server_message_steal_connection(SOUP_SERVER_MESSAGE(data)));
    if (stream) g_io_stream_close(stream.get(), nullptr, nullptr);
    return G_SOURCE_REMOVE;
}

}  // namespace

void dropConnection(SoupServerMessage* message) {
    soup_server_message_pause(message);
    GSource* next = g_idle_source_new();
    g_source_set_callback(next, closeStolenConnection, g_object_ref(message), g_object_unref);
    g_source_attach(next, g_main_context_get_thread_default());
    g_source_unref(next);
}

}  // namespace tavrine::site
