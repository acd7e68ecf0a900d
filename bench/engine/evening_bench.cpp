// A long evening with the real app: thousands of rounds of browsing, saving,
// alerts and page-message bursts, and how the app process and its web process
// hold up over them.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "bench_support.hpp"
#include "benches.hpp"
#include "evening.hpp"
#include "launched_app.hpp"
#include "platform/gtk/desktop_window.hpp"

namespace tavrine::bench {
namespace {

constexpr double kTargetMiB = 16;

std::unique_ptr<site::SiteServer> serveEvening(const std::filesystem::path& root) {
    std::map<std::string, std::filesystem::path> roots = {{kSiteHost, root / kSiteHost},
                                                          {kCompanionHost, root / kCompanionHost}};
    for (const ServedPage& page : eveningPages()) {
        const auto file = root / page.host / std::filesystem::path(page.path).relative_path();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << page.body;
    }
    return site::SiteServer::start({roots});
}

double mib(double kib) {
    return kib / 1024.0;
}

double medianKiB(const std::vector<Resources>& samples, long Resources::*field) {
    std::vector<double> values;
    for (const Resources& sample : samples) values.push_back(static_cast<double>(sample.*field));
    return median(values);
}

long highestKiB(const std::vector<Resources>& samples, long Resources::*field) {
    long highest = 0;
    for (const Resources& sample : samples) highest = std::max(highest, sample.*field);
    return highest;
}

}  // namespace

int runEvening(int rounds, int warmUp) {
    if (warmUp < 1 || rounds <= warmUp) {
        std::fprintf(stderr, "the evening needs more rounds than it warms up with\n");
        return 2;
    }
    ScratchFolder scratch;
    auto site = serveEvening(scratch.path() / "site");
    if (!site) return 1;
    auto chooser = std::make_shared<EveningChooser>(scratch.path() / "exports");
    auto options = routedOptions(site->proxyUri(), site->certificatePem(), {kSiteHost, kCompanionHost}, scratch.path());
    options.exportChooser = chooser;
    LaunchedApp app = launchApp(options);
    const std::uint16_t sitePort = portOf(site->proxyUri());
    Evening evening({app.webView(), app.device->window()->widget(), app.controller.get()}, chooser,
                    scratch.path() / "exports");
    if (auto failed = evening.ready()) {
        std::fprintf(stderr, "%s\n", failed->c_str());
        return 1;
    }

    // The resident sets are read every tenth round, between rounds; each lap
    // of 100 rounds shows the median and the highest of its ten readings. A
    // web process's reading swings with its garbage collector (a round leaves
    // several MiB of page garbage), so the median shows the trend. Readings at
    // rest come after a few idle seconds, in which the collector runs too, so
    // they are compared with each other only.
    std::printf("%d rounds; the first %d warm up. Load average at the start: %s\n", rounds, warmUp,
                loadAverage().c_str());
    std::printf("rounds        s/round  app KiB: median  highest   web KiB: median  highest  web  descr.  threads\n");
    const Resources first = readResources(sitePort);
    std::printf("start                  %16ld  %7ld  %16ld  %7ld  %3d  %6d  %7d\n", first.appKiB, first.appKiB,
                first.webKiB, first.webKiB, first.webProcesses, first.descriptors, first.threads);
    Resources base{};
    std::map<int, std::string> baseDescriptors;
    std::vector<Resources> lap, afterWarmUp;
    std::vector<double> lapMedians[2];  // app, web, after the warm-up
    const gint64 started = g_get_monotonic_time();
    gint64 lapStarted = started;
    int lapFirst = 1;
    for (int round = 1; round <= rounds; ++round) {
        if (auto failed = evening.round(round)) {
            std::fprintf(stderr, "%s\n", failed->c_str());
            return 1;
        }
        if (round % 10 == 0 || round == warmUp) lap.push_back(readResources(sitePort));
        if (round % 100 && round != warmUp && round != rounds) continue;
        const double perRound = secondsSince(lapStarted) / (round - lapFirst + 1);
        const Resources& last = lap.back();
        const double appMedian = medianKiB(lap, &Resources::appKiB), webMedian = medianKiB(lap, &Resources::webKiB);
        std::printf("%5d-%-5d  %8.3f  %16.0f  %7ld  %16.0f  %7ld  %3d  %6d  %7d\n", lapFirst, round, perRound, appMedian,
                    highestKiB(lap, &Resources::appKiB), webMedian, highestKiB(lap, &Resources::webKiB),
                    last.webProcesses, last.descriptors, last.threads);
        if (round > warmUp) {
            lapMedians[0].push_back(appMedian);
            lapMedians[1].push_back(webMedian);
            afterWarmUp.insert(afterWarmUp.end(), lap.begin(), lap.end());
        }
        if (round == warmUp) {
            // The level the rest is held to, read at rest.
            base = restingResources(sitePort);
            baseDescriptors = openDescriptors(sitePort);
            std::printf("at rest      %26ld  %25ld  %3d  %6d  %7d\n", base.appKiB, base.webKiB, base.webProcesses,
                        base.descriptors, base.threads);
            std::fflush(stdout);
        }
        std::fflush(stdout);
        lap.clear();
        lapStarted = g_get_monotonic_time();
        lapFirst = round + 1;
    }
    const double total = secondsSince(started);
    const Resources end = restingResources(sitePort);
    std::printf("end, at rest %26ld  %25ld  %3d  %6d  %7d\n", end.appKiB, end.webKiB, end.webProcesses,
                end.descriptors, end.threads);
    std::printf("\n%d rounds in %.0f s (%.2f s a round); load average at the end: %s\n", rounds, total,
                total / rounds, loadAverage().c_str());

    // Growth over the rest, each reading against its like: at rest at the
    // end against at rest after the warm-up, and the highest median of a lap
    // against the median of the first lap after the warm-up.
    const double growth[2] = {mib(end.appKiB - base.appKiB), mib(end.webKiB - base.webKiB)};
    double lapGrowth[2];
    for (int i = 0; i < 2; ++i)
        lapGrowth[i] = mib(*std::max_element(lapMedians[i].begin(), lapMedians[i].end()) - lapMedians[i].front());
    const double highest[2] = {mib(highestKiB(afterWarmUp, &Resources::appKiB) - base.appKiB),
                               mib(highestKiB(afterWarmUp, &Resources::webKiB) - base.webKiB)};
    std::printf("growth after round %d (target: at most %.0f MiB, at rest and between rounds):\n", warmUp,
                kTargetMiB);
    const char* names[2] = {"app process", "web process"};
    for (int i = 0; i < 2; ++i)
        std::printf("  %s: %+.2f MiB at rest at the end; %+.2f MiB in the highest lap median over the first lap's; "
                    "the highest single reading %+.2f MiB over the first at rest\n",
                    names[i], growth[i], lapGrowth[i], highest[i]);
    std::printf("  descriptors: %d -> %d; threads: %d -> %d (target: back to their level)\n", base.descriptors,
                end.descriptors, base.threads, end.threads);
    int listed = 0;
    for (const auto& [number, target] : openDescriptors(sitePort))
        if ((!baseDescriptors.contains(number) || baseDescriptors[number] != target) && listed++ < 10)
            std::printf("  open now, not after round %d: %d -> %s\n", warmUp, number, target.c_str());
    bool met = end.descriptors <= base.descriptors && end.threads <= base.threads;
    for (int i = 0; i < 2; ++i) met = met && growth[i] <= kTargetMiB && lapGrowth[i] <= kTargetMiB;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}

}  // namespace tavrine::bench
