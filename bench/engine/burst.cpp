// A burst of small page messages through the real app: how far the app
// process's resident memory grows while the page posts them in one loop.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.hpp"
#include "benches.hpp"
#include "stream_page_app.hpp"

namespace tavrine::bench {
namespace {

// What the burst's file holds when every message arrived in order: the
// numbers 0 to count - 1, padded to six digits.
std::string numbered(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        if (digits.size() < 6) text.append(6 - digits.size(), '0');
        text += digits;
    }
    return text;
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int runBurst(int messages, int rounds) {
    auto bench = launchOnStreamPage();
    if (!bench) return 1;
    LaunchedApp& app = bench->app;
    auto& chooser = bench->chooser;
    // The finished file, read before the cancelled export deletes it.
    const std::string expected = numbered(messages);
    bool complete = false;
    chooser->onAsked = [&] {
        if (!app.controller->exporting.empty()) complete = readWhole(app.controller->exporting.front()) == expected;
    };

    // Rounds in one process show whether what stays resident after a burst
    // keeps adding up.
    std::printf("%d messages per round; resident memory of the app process in KiB\n", messages);
    std::printf("round  app done  page posted  file      before    peak      growth     after\n");
    bool allComplete = true;
    for (int round = 1; round <= rounds; ++round) {
        chooser->askedAt.reset();
        complete = false;
        const long before = residentKiB();
        resetPeakResident();
        const gint64 started = g_get_monotonic_time();
        start(app.webView(), "burst(" + std::to_string(messages) + ")");
        if (!runUntil([&] { return chooser->askedAt.has_value(); }, 600)) return 1;
        const double seconds = static_cast<double>(*chooser->askedAt - started) / G_USEC_PER_SEC;
        const long peak = peakResidentKiB();
        const long after = residentKiB();
        // The page finishes first when it outruns the app; the messages in
        // between wait in WebKit's queues.
        const std::string posted = evaluate(app.webView(), "(window.burstPosted / 1000).toFixed(2)").value_or("?");
        allComplete = allComplete && complete;
        std::printf("%5d  %7.2f s  %9s s  %-8s  %7ld  %7ld  %6.2f MiB  %7ld\n", round, seconds, posted.c_str(),
                    complete ? "exact" : "WRONG", before, peak, (peak - before) / 1024.0, after);
        std::fflush(stdout);
    }
    return allComplete ? 0 : 1;
}

}  // namespace tavrine::bench
