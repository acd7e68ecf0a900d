#pragma once

#include <gio/gio.h>

#include "server/g_ptr.hpp"
#include "server/host_table.hpp"

namespace tavrine::site {

// What the request handler needs; lives as long as the server. Touched only
// on the server's thread.
struct SiteRoutes {
    HostTable hosts;
    GPtr<GTlsCertificate> certificate;
    // Cancelled when the server stops, to end TLS handshakes under way.
    GPtr<GCancellable> stop;
    // Handshakes started and not finished; the server waits for them at stop.
    int pendingHandshakes = 0;
};

}  // namespace tavrine::site
