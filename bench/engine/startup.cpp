// Process start to the demo start page loaded: the app against a minimal
// WebKitGTK program loading the same page through the same proxy, each run
// in a fresh process with fresh data folders, taking turns.
#include <cstdio>
#include <vector>

#include "bench_support.hpp"
#include "benches.hpp"
#include "spawned.hpp"

namespace tavrine::bench {

int runStartup(const std::string& self, int rounds) {
    DemoSite site;
    if (!site.ok()) return 1;
    std::vector<double> app, minimal;
    std::printf("round  app s   minimal s\n");
    // Round 0 brings the libraries into the page cache and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        double seconds[2] = {0, 0};
        // Who goes first alternates, so neither always meets a warmer system.
        for (int turn = 0; turn < 2; ++turn) {
            const Program program = (round + turn) % 2 ? Program::minimal : Program::app;
            ScratchFolder folder;
            double taken;
            {
                Spawned child(self, site.childRun(program, folder.path(), false));
                taken = child.waitLoaded(60);
            }
            if (taken < 0) {
                std::fprintf(stderr, "a program did not load the page\n");
                return 1;
            }
            seconds[program == Program::app ? 0 : 1] = taken;
            g_usleep(300 * 1000);
        }
        std::printf("%5d  %6.3f  %9.3f%s\n", round, seconds[0], seconds[1], round == 0 ? "  (warm-up)" : "");
        if (round == 0) continue;
        app.push_back(seconds[0]);
        minimal.push_back(seconds[1]);
    }
    const double a = median(app), m = median(minimal);
    std::printf("median %6.3f  %9.3f  ratio %.3f (target: <= 1.15)\n", a, m, a / m);
    return 0;
}

}  // namespace tavrine::bench
