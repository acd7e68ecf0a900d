#pragma once

#include <libsoup/soup.h>

#include "server/site_routes.hpp"

namespace tavrine::site {

// The server's one handler (a SoupServerCallback with a SiteRoutes as data):
// CONNECT to port 443 of a served host opens a tunnel; a request for a served
// host gets a test endpoint or a file; every other host gets its connection
// closed unanswered, as an unreachable site would. A diverted address gets
// its test endpoint whatever the folder holds.
void routeRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query, gpointer routes);

}  // namespace tavrine::site
