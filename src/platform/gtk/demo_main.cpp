// The demo launcher: the same app, with the bundled demo site served by the
// loopback site server inside this process as the only way to the site.
#include <cstdio>

#include "app/site_constants.hpp"
#include "platform/gtk/app_main.hpp"
#include "platform/gtk/extension_location.hpp"
#include "server/site_server.hpp"

int main() {
    // The demo site is installed beside the program, as the extension is.
    auto site = (tavrine::gtk::defaultExtensionDirectory() / ".." / ".." / "share" / "tavrine" / "site").lexically_normal();
    std::string siteHost(tavrine::kSiteHost), companionHost(tavrine::kCompanionHost);
    auto server = tavrine::site::SiteServer::start({{{siteHost, site / "app"}, {companionHost, site / "media"}}});
    if (!server) {
        std::fprintf(stderr, "tavrine-demo: could not start the site server for %s\n", site.c_str());
        return 1;
    }
    tavrine::gtk::DeviceOptions options;
    options.route = tavrine::gtk::NetworkRoute{server->proxyUri(), server->certificatePem(), {siteHost, companionHost}};
    return tavrine::gtk::runApp(std::move(options));
}
