#pragma once

#include <gio/gio.h>

#include "server/diversions.hpp"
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
    // The one part a test's thread changes: it guards itself.
    Diversions diversions;
};

}  // namespace tavrine::site
