#pragma once

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "server/diversions.hpp"
#include "server/g_ptr.hpp"
#include "server/host_table.hpp"
#include "server/seen_requests.hpp"

namespace tavrine::site {

// What the request handler needs; lives as long as the server. Touched only
// on the server's thread.
struct SiteRoutes {
    HostTable hosts;
    std::set<std::string> silentHosts;  // lower-cased
    GPtr<GTlsCertificate> certificate;
    // Cancelled when the server stops, to end TLS handshakes under way.
    GPtr<GCancellable> stop;
    // Handshakes started and not finished; the server waits for them at stop.
    int pendingHandshakes = 0;
    // The parts a test's thread changes or reads: they guard themselves.
    Diversions diversions;
    SeenRequests seen;
    // Body bytes the "stream" endpoint has written so far.
    std::atomic<std::uint64_t> streamed{0};
};

}  // namespace tavrine::site
