// tavrine-site-server FOLDER: serves FOLDER/app as the site host and
// FOLDER/media as the companion host through a loopback proxy, for browsing
// the demo with another browser or with curl. Runs until interrupted.
#include <glib.h>
#include <glib/gstdio.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "server/certificate.hpp"
#include "server/site_server.hpp"

namespace {

constexpr char kSiteHost[] = TAVRINE_SITE_HOST;
constexpr char kCompanionHost[] = TAVRINE_COMPANION_HOST;

// Writes the certificate where a browser or curl can be pointed at it;
// returns its path, or empty.
std::string writeCertificate(const std::string& pem) {
    gchar* path = nullptr;
    const int fd = g_file_open_tmp("tavrine-site-XXXXXX.pem", &path, nullptr);
    if (fd < 0) return {};
    g_close(fd, nullptr);
    std::string result = path;
    g_free(path);
    if (!g_file_set_contents(result.c_str(), pem.c_str(), static_cast<gssize>(pem.size()), nullptr)) {
        g_unlink(result.c_str());
        return {};
    }
    return result;
}

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(std::filesystem::path(argv[1]) / "app")) {
        std::fprintf(stderr, "usage: %s SITE_FOLDER\n  SITE_FOLDER holds app/ (https://%s) and media/ (https://%s)\n",
                     argv[0], kSiteHost, kCompanionHost);
        return 2;
    }
    // Blocked before the server thread starts, so only sigwait below sees them.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    auto site = tavrine::site::SiteServer::start({{{kSiteHost, folder / "app"}, {kCompanionHost, folder / "media"}}});
    if (!site) {
        std::fprintf(stderr, "%s: could not start the site server\n", argv[0]);
        return 1;
    }
    const std::string certificate = writeCertificate(site->certificatePem());
    if (certificate.empty()) {
        std::fprintf(stderr, "%s: could not write the certificate\n", argv[0]);
        return 1;
    }
    const std::string proxy = site->proxyUri();
    const std::string pin = tavrine::site::publicKeyPin(site->certificatePem());
    std::printf(
        "Proxy:       %s\nCertificate: %s\nKey pin:     %s\nStart page:  https://%s/app\n"
        "Try:         curl --proxy %s --cacert %s https://%s/app\nStop with Ctrl+C.\n",
        proxy.c_str(), certificate.c_str(), pin.c_str(), kSiteHost, proxy.c_str(), certificate.c_str(), kSiteHost);
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    site.reset();
    g_unlink(certificate.c_str());
    return 0;
}
