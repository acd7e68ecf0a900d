/*
 * Decides whether a request is held, dropped, tunnelled, answered by a test endpoint or answered
 * from a folder. A request with a host is recorded first; then the checks run in a fixed order:
 * silent hosts, served hosts, CONNECT, diversions, the test prefix and finally files. The state
 * they consult sits in the SiteRoutes passed as data.
 */
#include "server/request_router.hpp"

#include <string_view>

#include "server/connection_drop.hpp"
#include "server/static_files.hpp"
#include "server/test_endpoints.hpp"
#include "server/tunnel.hpp"

namespace tavrine::site {
namespace {

constexpr int kHttpsPort = 443;
constexpr std::string_view kTestPrefix = "/__test/";

void remember(SeenRequests& seen, SoupServerMessage* message, std::string_view host) {
    SeenRequest request{lowerCaseHost(host), soup_server_message_get_method(message), {}, {}};
    // A CONNECT names a host and port rather than a path, so its target and body stay empty.
    if (request.method != SOUP_METHOD_CONNECT) {
        GUri* uri = soup_server_message_get_uri(message);
        request.target = g_uri_get_path(uri);
        if (const char* query = g_uri_get_query(uri)) request.target += std::string("?") + query;
        SoupMessageBody* body = soup_server_message_get_request_body(message);
        GBytes* bytes = body ? soup_message_body_flatten(body) : nullptr;
        if (bytes) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
            request.body.assign(data ? data : "", size);
            g_bytes_unref(bytes);
        }
    }
    seen.add(std::move(request));
}

}  // namespace

void routeRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query, gpointer data) {
    auto& routes = *static_cast<SiteRoutes*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    const char* host = uri ? g_uri_get_host(uri) : nullptr;
    if (host) remember(routes.seen, message, host);
    const bool connect = soup_server_message_get_method(message) == std::string_view(SOUP_METHOD_CONNECT);
    // Tested before the host table, so a silent host hangs even when it has no folder. Its other
    // requests go on to the checks below.
    if (connect && host && routes.silentHosts.contains(lowerCaseHost(host))) {
        // Held until the server stops: the client waits for a tunnel that never opens.
        soup_server_message_pause(message);
        return;
    }
    const std::filesystem::path* root = host ? routes.hosts.rootFor(host) : nullptr;
    if (!root) {
        dropConnection(message);
        return;
    }
    if (connect) {
        if (g_uri_get_port(uri) == kHttpsPort)
            openTunnel(server, message, routes);
        else
            dropConnection(message);
        return;
    }
    const std::string_view requestPath = path ? path : "";
    // Looked up before the test prefix and the folder, so a diversion wins over both.
    if (auto endpoint = routes.diversions.endpointFor(host, requestPath)) {
        // A diversion names its endpoint's query itself.
        const std::size_t mark = endpoint->find('?');
        // For "stream?bytes=2097152" mark is 6: the name is "stream" and the query is decoded from
        // "bytes=2097152". Without a '?' the request's own query is used and substr takes the
        // whole name.
        GHashTable* own = mark == std::string::npos ? nullptr : soup_form_decode(endpoint->c_str() + mark + 1);
        answerTestEndpoint(message, std::string_view(*endpoint).substr(0, mark), own ? own : query, routes.hosts,
                           routes.streamed);
        // Parameters are read as views into this table, so it is released after the endpoint has
        // run.
        if (own) g_hash_table_unref(own);
    } else if (requestPath.starts_with(kTestPrefix)) {
        answerTestEndpoint(message, requestPath.substr(kTestPrefix.size()), query, routes.hosts, routes.streamed);
    } else {
        answerStaticFile(message, *root, requestPath);
    }
}

}  // namespace tavrine::site
