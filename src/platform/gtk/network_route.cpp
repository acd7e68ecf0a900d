#include "platform/gtk/network_route.hpp"

namespace tavrine::gtk {

GTlsCertificate* routeCertificate(const NetworkRoute& route) {
    if (route.certificatePem.empty()) return nullptr;
    return g_tls_certificate_new_from_pem(route.certificatePem.c_str(), -1, nullptr);
}

bool routeAccepts(const NetworkRoute& route, GTlsCertificate* trusted, const std::string& host,
                  GTlsCertificate* presented) {
    if (!trusted || !presented) return false;
    if (!route.hosts.contains(host)) return false;
    return g_tls_certificate_is_same(trusted, presented);
}

}  // namespace tavrine::gtk
