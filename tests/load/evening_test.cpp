// A short evening with the real app: a few hundred rounds of browsing, Back,
// a 1 MiB save with its export, a page alert and a burst of page messages.
// Whatever a round opens, it closes: the descriptors and threads of the app
// process come back to where they stood after the warm-up, and its memory and
// its web process's do not pile up round after round.
#include "evening.hpp"
#include "support/app_launch.hpp"

namespace tavrine::engine {
namespace {

// Rounds before the level is read: the first ones fill the engine's caches
// and pools, which then stay.
constexpr int kWarmUp = 50;
constexpr int kRounds = 200;
// Far above what the rounds leave at rest on a healthy app (a few MiB either
// way, with the garbage collector's swings), far below what keeping anything
// of each round would add up to: a kept save alone is 1 MiB a round.
constexpr long kLooseBoundKiB = 64 * 1024;

class EveningTest : public AppTest {};

TEST_F(EveningTest, WhatTheRoundsOpenTheyClose) {
    for (const auto& page : bench::eveningPages()) servePage(page.host, page.path, page.body);
    const auto exports = folder / "exports";
    auto chooser = std::make_shared<bench::EveningChooser>(exports);
    auto options = deviceOptions();
    options.exportChooser = chooser;
    launch(options);
    bench::Evening evening({webView(), window(), controller.get()}, chooser, exports);
    if (auto failed = evening.ready()) FAIL() << *failed;

    for (int round = 1; round <= kWarmUp; ++round)
        if (auto failed = evening.round(round)) FAIL() << *failed;
    const std::uint16_t sitePort = bench::portOf(site->proxyUri());
    ASSERT_NE(sitePort, 0) << site->proxyUri();
    const bench::Resources base = bench::restingResources(sitePort);
    const auto baseDescriptors = bench::openDescriptors(sitePort);
    for (int round = kWarmUp + 1; round <= kWarmUp + kRounds; ++round)
        if (auto failed = evening.round(round)) FAIL() << *failed;
    const bench::Resources end = bench::restingResources(sitePort);

    // The first few that were not open then say what was left open.
    std::string opened;
    int listed = 0;
    for (const auto& [number, target] : bench::openDescriptors(sitePort))
        if ((!baseDescriptors.contains(number) || baseDescriptors.at(number) != target) && listed++ < 10)
            opened.append(" ").append(std::to_string(number)).append(" -> ").append(target);
    EXPECT_LE(end.descriptors, base.descriptors) << "open now, not after the warm-up:" << opened;
    EXPECT_LE(end.threads, base.threads);
    EXPECT_LT(end.appKiB - base.appKiB, kLooseBoundKiB) << base.appKiB << " KiB -> " << end.appKiB << " KiB";
    EXPECT_LT(end.webKiB - base.webKiB, kLooseBoundKiB) << base.webKiB << " KiB -> " << end.webKiB << " KiB";
    EXPECT_TRUE(std::filesystem::is_empty(exports)) << "every exported file was removed as it came";
}

}  // namespace
}  // namespace tavrine::engine
