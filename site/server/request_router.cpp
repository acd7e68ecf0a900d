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

}  // namespace

void routeRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query, gpointer data) {
    auto& routes = *static_cast<SiteRoutes*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    const char* host = uri ? g_uri_get_host(uri) : nullptr;
    const std::filesystem::path* root = host ? routes.hosts.rootFor(host) : nullptr;
    if (!root) {
        dropConnection(message);
        return;
    }
    if (soup_server_message_get_method(message) == std::string_view(SOUP_METHOD_CONNECT)) {
        if (g_uri_get_port(uri) == kHttpsPort)
            openTunnel(server, message, routes);
        else
            dropConnection(message);
        return;
    }
    const std::string_view requestPath = path ? path : "";
    if (auto endpoint = routes.diversions.endpointFor(host, requestPath))
        answerTestEndpoint(message, *endpoint, query, routes.hosts);
    else if (requestPath.starts_with(kTestPrefix))
        answerTestEndpoint(message, requestPath.substr(kTestPrefix.size()), query, routes.hosts);
    else
        answerStaticFile(message, *root, requestPath);
}

}  // namespace tavrine::site
