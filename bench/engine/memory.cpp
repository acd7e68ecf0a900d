// A 1 GiB save through the real app: how far the app process's resident
// memory grows while the page streams it.
#include <cstdio>

#include "bench_support.hpp"
#include "benches.hpp"
#include "launched_app.hpp"

namespace tavrine::bench {

int runMemory(int chunks) {
    ScratchFolder scratch;
    auto site = serveBenchPages(scratch.path() / "site");
    if (!site) return 1;
    auto chooser = std::make_shared<StopwatchChooser>();
    auto options = routedOptions(site->proxyUri(), site->certificatePem(), {kSiteHost}, scratch.path());
    options.exportChooser = chooser;
    LaunchedApp app = launchApp(options);
    if (!runUntil([&] { return evaluate(app.webView(), "document.title === 'stream'") == "true"; }, 30) ||
        evaluate(app.webView(), "makePool(4, 786432)") != "1048576") {
        std::fprintf(stderr, "the stream page did not load\n");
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
