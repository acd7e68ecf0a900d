// Page saving in 1 MiB Base64 chunks through the real app, against the same
// engine handing the same strings to a handler that does nothing.
#include <cstdio>

#include "bare_handler.hpp"
#include "bench_support.hpp"
#include "benches.hpp"
#include "stream_page_app.hpp"

namespace tavrine::bench {
namespace {

constexpr int kRawBytesPerChunk = 768 * 1024;  // 1 MiB of Base64
constexpr int kPoolSize = 4;

bool pageReady(WebKitWebView* view) {
    return runUntil([&] { return evaluate(view, "document.title === 'stream'") == "true"; }, 30) &&
           evaluate(view, "makePool(" + std::to_string(kPoolSize) + ", " + std::to_string(kRawBytesPerChunk) + ")") ==
               "1048576";
}

}  // namespace

int runThroughput(int chunks, int rounds) {
    auto bench = launchOnStreamPage();
    if (!bench) return 1;
    LaunchedApp& app = bench->app;
    auto& chooser = bench->chooser;
    BareHandlerView bare(*bench->site);
    if (!pageReady(app.webView()) || !pageReady(bare.view())) {
        std::fprintf(stderr, "the stream page did not load\n");
        return 1;
    }

    const double megabytes = chunks * 1048576.0 / 1e6;
    std::vector<double> appRates, bareRates;
    std::printf("%d chunks of 1 MiB Base64 (%.1f MB) per stream\n", chunks, megabytes);
    std::printf("round  app MB/s  bare MB/s  ratio\n");
    // Round 0 warms both up and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        chooser->askedAt.reset();
        gint64 started = g_get_monotonic_time();
        start(app.webView(), "saveThroughApp(" + std::to_string(chunks) + ")");
        if (!runUntil([&] { return chooser->askedAt.has_value(); }, 600)) return 1;
        const double appSeconds = static_cast<double>(*chooser->askedAt - started) / G_USEC_PER_SEC;

        bare.streamEnded = false;
        started = g_get_monotonic_time();
        start(bare.view(), "postToBareHandler(" + std::to_string(chunks) + ")");
        if (!runUntil([&] { return bare.streamEnded; }, 600)) return 1;
        const double bareSeconds = secondsSince(started);
        // Let the cancelled export clean up before the next round.
        runUntil([&] { return app.controller->exporting.empty(); }, 10);

        const double appRate = megabytes / appSeconds, bareRate = megabytes / bareSeconds;
        std::printf("%5d  %8.0f  %9.0f  %5.2f%s\n", round, appRate, bareRate, appRate / bareRate,
                    round == 0 ? "  (warm-up)" : "");
        if (round == 0) continue;
        appRates.push_back(appRate);
        bareRates.push_back(bareRate);
    }
    const double appMedian = median(appRates), bareMedian = median(bareRates);
    std::printf("median %7.0f  %9.0f  %5.2f  (target: ratio >= 0.90)\n", appMedian, bareMedian, appMedian / bareMedian);
    return 0;
}

}  // namespace tavrine::bench
