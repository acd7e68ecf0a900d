#pragma once

#include <libsoup/soup.h>

#include "server/site_routes.hpp"

namespace tavrine::site {

// Answers a CONNECT for a served host and, once the answer is out, speaks
// TLS with the site's certificate on that connection and gives the decrypted
// stream back to the server, so the requests inside the tunnel reach the
// same handler as plain ones.
void openTunnel(SoupServer* server, SoupServerMessage* connect, SiteRoutes& routes);

}  // namespace tavrine::site
