#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/seen_requests.hpp"

namespace tavrine::site {

struct SiteServerOptions {
    // Folder served for each host name, e.g. "app.tavrine.example" -> site/app.
    std::map<std::string, std::filesystem::path> hostRoots;
    // Hosts whose tunnel is asked for and never answered, as a site that
    // accepts the connection and then hangs would behave.
    std::set<std::string> silentHosts = {};
};

// The loopback site: an HTTP proxy on 127.0.0.1 that answers CONNECT for the
// hosts it serves, terminates TLS there with a certificate made at start for
// those names, and serves their folders plus a few test endpoints. Hosts it
// does not serve are refused, as an unreachable site would be. It runs on a
// thread of its own with its own main context, so it works the same inside
// the app process (demo launcher, engine tests) and as a standalone program.
class SiteServer {
public:
    virtual ~SiteServer() = default;
    // Listening when it returns; null when no certificate could be made or
    // no loopback port opened. Destroying it closes every connection.
    static std::unique_ptr<SiteServer> start(const SiteServerOptions& options);

    // "http://127.0.0.1:PORT", to give to a network session as its proxy.
    virtual std::string proxyUri() const = 0;
    // The certificate (PEM) the served hosts present; trust it for them only.
    virtual std::string certificatePem() const = 0;
    // From now on, a request for path on host is answered as the test
    // endpoint named would answer it (e.g. "hang", or with its own query:
    // "stream?bytes=2097152"), from any thread; an empty endpoint serves the
    // address from its folder again.
    virtual void divert(const std::string& host, const std::string& path, const std::string& endpoint) = 0;
    // Every request that reached the server since it started or was last
    // told to forget, served or not, in arrival order.
    virtual std::vector<SeenRequest> seenRequests() const = 0;
    virtual void forgetSeenRequests() = 0;
    // The body bytes the "stream" test endpoint has written to its clients
    // since the server started.
    virtual std::uint64_t streamedBytes() const = 0;
};

}  // namespace tavrine::site
