// Page saving in 1 MiB Base64 chunks through the real app, against the same
// engine handing the same strings to a handler that does nothing. Besides the
// rates, each side's CPU time per MB, in the web process and in the UI process
// (this one): a slower machine shows the same gap there that a fast one shows
// in the rates.
#include <unistd.h>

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

// One stream's wall time and the CPU time each process spent on it.
struct Stream {
    double seconds = 0;
    double uiCpu = 0;
    double webCpu = 0;
};

// Runs one stream and waits for `ended`; none when it did not end in time.
std::optional<Stream> measure(pid_t webProcess, const std::function<void()>& begin,
                              const std::function<std::optional<gint64>()>& ended) {
    const double ui = processCpuSeconds(getpid()), web = processCpuSeconds(webProcess);
    const gint64 started = g_get_monotonic_time();
    begin();
    if (!runUntil([&] { return ended().has_value(); }, 600)) return std::nullopt;
    return Stream{static_cast<double>(*ended() - started) / G_USEC_PER_SEC, processCpuSeconds(getpid()) - ui,
                  processCpuSeconds(webProcess) - web};
}

}  // namespace

int runThroughput(int chunks, int rounds, int slowBusyMs) {
    auto bench = launchOnStreamPage();
    if (!bench) return 1;
    LaunchedApp& app = bench->app;
    auto& chooser = bench->chooser;
    BareHandlerView bare(*bench->site);
    if (!pageReady(app.webView()) || !pageReady(bare.view())) {
        std::fprintf(stderr, "the stream page did not load\n");
        return 1;
    }
    const WebProcesses web = webProcesses();
    if (!web.app || web.others.size() != 1) {
        std::fprintf(stderr, "found %s app web process and %zu others, not one each\n", web.app ? "an" : "no",
                     web.others.size());
        return 1;
    }
    std::optional<SlowMainThread> slow;
    if (slowBusyMs > 0) slow.emplace(slowBusyMs, 10);

    const double megabytes = chunks * 1048576.0 / 1e6;
    std::vector<double> appRates, bareRates, appUi, appWeb, bareUi, bareWeb;
    std::printf("%d chunks of 1 MiB Base64 (%.1f MB) per stream; load average %s\n", chunks, megabytes,
                loadAverage().c_str());
    if (slow) std::printf("the app's main thread sleeps %d ms of every 10 ms\n", slowBusyMs);
    std::printf("                                   CPU ms per MB: app          bare\n");
    std::printf("round  app MB/s  bare MB/s  ratio                web     UI   web     UI\n");
    // Round 0 warms both up and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        chooser->askedAt.reset();
        auto appStream = measure(
            web.app, [&] { start(app.webView(), "saveThroughApp(" + std::to_string(chunks) + ")"); },
            [&] { return chooser->askedAt; });
        if (!appStream) return 1;

        bare.endedAt.reset();
        auto bareStream = measure(
            web.others.front(), [&] { start(bare.view(), "postToBareHandler(" + std::to_string(chunks) + ")"); },
            [&] { return bare.endedAt; });
        if (!bareStream) return 1;
        // Let the cancelled export clean up before the next round.
        runUntil([&] { return app.controller->exporting.empty(); }, 10);

        const double appRate = megabytes / appStream->seconds, bareRate = megabytes / bareStream->seconds;
        const double perMb = 1000 / megabytes;
        std::printf("%5d  %8.0f  %9.0f  %5.2f             %6.2f %6.2f %6.2f %6.2f%s\n", round, appRate, bareRate,
                    appRate / bareRate, appStream->webCpu * perMb, appStream->uiCpu * perMb, bareStream->webCpu * perMb,
                    bareStream->uiCpu * perMb, round == 0 ? "  (warm-up)" : "");
        std::fflush(stdout);
        if (round == 0) continue;
        appRates.push_back(appRate);
        bareRates.push_back(bareRate);
        appWeb.push_back(appStream->webCpu * perMb);
        appUi.push_back(appStream->uiCpu * perMb);
        bareWeb.push_back(bareStream->webCpu * perMb);
        bareUi.push_back(bareStream->uiCpu * perMb);
    }
    const double appMedian = median(appRates), bareMedian = median(bareRates);
    std::printf("median %7.0f  %9.0f  %5.2f             %6.2f %6.2f %6.2f %6.2f  (target: ratio >= 0.90)\n", appMedian,
                bareMedian, appMedian / bareMedian, median(appWeb), median(appUi), median(bareWeb), median(bareUi));
    return 0;
}

}  // namespace tavrine::bench
