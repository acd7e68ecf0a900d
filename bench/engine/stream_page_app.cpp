/*
 * Serves the bench page from its own site and launches the app against it, handing both back once
 * the page's title shows.
 */
#include "stream_page_app.hpp"

#include <cstdio>

namespace tavrine::bench {

std::unique_ptr<StreamPageApp> launchOnStreamPage() {
    auto bench = std::make_unique<StreamPageApp>();
    bench->site = serveBenchPages(bench->scratch.path() / "site");
    if (!bench->site) return nullptr;
    // The proxy address and certificate come from the running site, so it must start first.
    auto options =
        routedOptions(bench->site->proxyUri(), bench->site->certificatePem(), {kSiteHost}, bench->scratch.path());
    options.exportChooser = bench->chooser;
    bench->app = launchApp(options);
    WebKitWebView* view = bench->app.webView();
    if (!runUntil([&] { return evaluate(view, "document.title === 'stream'") == "true"; }, 30)) {
        std::fprintf(stderr, "the stream page did not load\n");
        return nullptr;
    }
    return bench;
}

}  // namespace tavrine::bench
