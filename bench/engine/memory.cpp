// A 1 GiB save through the real app: how far the resident memory of the app
// process and of its web process grows while the page streams it. With a slow
// consumer (the app's main thread made to sleep most of the time) the page
// posts far faster than the app reads, and memory must stay as flat.
#include <cstdio>

#include "bench_support.hpp"
#include "benches.hpp"
#include "stream_page_app.hpp"

namespace tavrine::bench {

int runMemory(int chunks, int slowBusyMs) {
    auto bench = launchOnStreamPage();
    if (!bench) return 1;
    LaunchedApp& app = bench->app;
    auto& chooser = bench->chooser;
    if (evaluate(app.webView(), "makePool(4, 786432)") != "1048576") {
        std::fprintf(stderr, "the stream page made no chunks\n");
        return 1;
    }
    const pid_t web = webProcesses().app;
    if (!web) {
        std::fprintf(stderr, "the app's web process was not found\n");
        return 1;
    }
    // The size of the finished file, read before the cancelled export deletes it.
    std::uintmax_t written = 0;
    chooser->onAsked = [&] {
        std::error_code error;
        if (!app.controller->exporting.empty())
            written = std::filesystem::file_size(app.controller->exporting.front(), error);
    };
    std::optional<SlowMainThread> slow;
    if (slowBusyMs > 0) slow.emplace(slowBusyMs, 10);

    const long before = residentKiB(), webBefore = residentKiB(web);
    resetPeakResident();
    resetPeakResident(web);
    const gint64 started = g_get_monotonic_time();
    start(app.webView(), "saveThroughApp(" + std::to_string(chunks) + ")");
    if (!runUntil([&] { return chooser->askedAt.has_value(); }, 3600)) return 1;
    const double seconds = static_cast<double>(*chooser->askedAt - started) / G_USEC_PER_SEC;
    const long peak = peakResidentKiB(), webPeak = peakResidentKiB(web);

    std::printf("load average:      %s\n", loadAverage().c_str());
    if (slow) std::printf("slow consumer:     the app's main thread sleeps %d ms of every 10 ms\n", slowBusyMs);
    std::printf("file written:      %ju bytes in %d chunks, %.2f s\n", written, chunks, seconds);
    std::printf("                   app process   web process\n");
    std::printf("resident before:   %8ld KiB  %8ld KiB\n", before, webBefore);
    std::printf("peak during save:  %8ld KiB  %8ld KiB\n", peak, webPeak);
    std::printf("growth:            %8.2f MiB  %8.2f MiB  (target: app <= 32 MiB)\n", (peak - before) / 1024.0,
                (webPeak - webBefore) / 1024.0);
    return 0;
}

}  // namespace tavrine::bench
