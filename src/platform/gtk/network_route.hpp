#pragma once

#include <gio/gio.h>

#include <set>
#include <string>

namespace tavrine::gtk {

// A way to the site other than the public network: every request goes through
// this proxy, and the certificate is trusted for exactly these hosts. The
// product sets none; the demo launcher and the engine tests set one towards
// the loopback site server.
struct NetworkRoute {
    std::string proxyUri;        // e.g. "http://127.0.0.1:PORT"
    std::string certificatePem;  // the certificate the hosts present
    std::set<std::string> hosts;
};

// The route's certificate, or null when its PEM cannot be read.
GTlsCertificate* routeCertificate(const NetworkRoute& route);

// True when the certificate a host presented is the route's one and the host
// is one the route trusts it for.
bool routeAccepts(const NetworkRoute& route, GTlsCertificate* trusted, const std::string& host,
                  GTlsCertificate* presented);

}  // namespace tavrine::gtk
