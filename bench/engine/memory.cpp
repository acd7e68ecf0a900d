// A 1 GiB save through the real app: how far the app process's resident
// memory grows while the page streams it.
#include <cstdio>

#include "bench_support.hpp"
#include "benches.hpp"
#include "stream_page_app.hpp"

namespace tavrine::bench {

int runMemory(int chunks) {
    auto bench = launchOnStreamPage();
    if (!bench) return 1;
    LaunchedApp& app = bench->app;
    auto& chooser = bench->chooser;
    if (evaluate(app.webView(), "makePool(4, 786432)") != "1048576") {
        std::fprintf(stderr, "the stream page made no chunks\n");
        return 1;
    }
    // The size of the finished file, read before the cancelled export deletes it.
    std::uintmax_t written = 0;
    chooser->onAsked = [&] {
        std::error_code error;
        if (!app.controller->exporting.empty())
            written = std::filesystem::file_size(app.controller->exporting.front(), error);
    };

    const long before = residentKiB();
    resetPeakResident();
    const gint64 started = g_get_monotonic_time();
    start(app.webView(), "saveThroughApp(" + std::to_string(chunks) + ")");
    if (!runUntil([&] { return chooser->askedAt.has_value(); }, 1200)) return 1;
    const double seconds = static_cast<double>(*chooser->askedAt - started) / G_USEC_PER_SEC;
    const long peak = peakResidentKiB();

    std::printf("file written:      %ju bytes in %d chunks, %.2f s\n", written, chunks, seconds);
    std::printf("resident before:   %ld KiB\n", before);
    std::printf("peak during save:  %ld KiB\n", peak);
    std::printf("growth:            %.2f MiB (target: <= 32 MiB)\n", (peak - before) / 1024.0);
    return 0;
}

}  // namespace tavrine::bench
