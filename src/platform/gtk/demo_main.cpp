// The demo launcher: the same app, with the bundled demo site served by the
// loopback site server inside this process as the only way to the site.
//
//   tavrine-demo                        opens the app for a person
//   tavrine-demo --walkthrough FOLDER   walks through the main flows by itself
//                                       and leaves a screenshot of each in FOLDER
#include <cstdio>
#include <string_view>

#include "app/site_constants.hpp"
#include "platform/gtk/app_main.hpp"
#include "platform/gtk/demo/walkthrough.hpp"
#include "platform/gtk/extension_location.hpp"
#include "platform/posix/open_file_limit.hpp"
#include "server/site_server.hpp"

int main(int argc, char** argv) {
    bool walkthrough = argc == 3 && std::string_view(argv[1]) == "--walkthrough";
    if (argc != 1 && !walkthrough) {
        std::fprintf(stderr, "usage: tavrine-demo [--walkthrough FOLDER]\n");
        return 2;
    }
    // Every open save holds a descriptor (see open_file_limit.cpp).
    (void)tavrine::raiseOpenFileLimit();
    // The demo site is installed beside the program, as the extension is.
    auto site =
        (tavrine::gtk::defaultExtensionDirectory() / ".." / ".." / "share" / "tavrine" / "site").lexically_normal();
    std::string siteHost(tavrine::kSiteHost), companionHost(tavrine::kCompanionHost);
    auto server = tavrine::site::SiteServer::start({{{siteHost, site / "app"}, {companionHost, site / "media"}}});
    if (!server) {
        std::fprintf(stderr, "tavrine-demo: could not start the site server for %s\n", site.c_str());
        return 1;
    }
    tavrine::gtk::DeviceOptions options;
    options.route = tavrine::gtk::NetworkRoute{server->proxyUri(), server->certificatePem(), {siteHost, companionHost}};
    if (walkthrough) return tavrine::demo::runWalkthrough(std::move(options), argv[2]);
    return tavrine::gtk::runApp(std::move(options));
}
