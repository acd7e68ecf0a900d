// CPU used while nothing happens: the app (and, for comparison, the minimal
// WebKitGTK program) with the demo page loaded and left alone.
#include <cstdio>
#include <map>

#include "bench_support.hpp"
#include "benches.hpp"
#include "spawned.hpp"

namespace tavrine::bench {
namespace {

std::map<pid_t, double> cpuOfTree(pid_t root) {
    std::map<pid_t, double> used;
    for (pid_t pid : processTree(root)) used[pid] = cpuSeconds(pid);
    return used;
}

int measure(const std::string& self, const DemoSite& site, Program program, int seconds) {
    ScratchFolder folder;
    Spawned child(self, site.childRun(program, folder.path(), true));
    if (child.waitLoaded(60) < 0) return 1;
    // Whatever the page and WebKit do just after the load settles first.
    g_usleep(5 * G_USEC_PER_SEC);
    auto before = cpuOfTree(child.pid());
    g_usleep(static_cast<gulong>(seconds) * G_USEC_PER_SEC);
    auto after = cpuOfTree(child.pid());
    double total = 0;
    std::printf("%s, %d s idle:\n", program == Program::app ? "app" : "minimal WebKitGTK program", seconds);
    for (const auto& [pid, used] : after) {
        const double spent = used - (before.contains(pid) ? before[pid] : 0.0);
        total += spent;
        std::printf("  %-16s %7.3f s CPU%s\n", processName(pid).c_str(), spent, pid == child.pid() ? "  (the program)" : "");
    }
    std::printf("  %-16s %7.3f s CPU\n", "all", total);
    return 0;
}

}  // namespace

int runIdle(const std::string& self, int seconds) {
    DemoSite site;
    if (!site.ok()) return 1;
    if (measure(self, site, Program::app, seconds) != 0) return 1;
    return measure(self, site, Program::minimal, seconds);
}

}  // namespace tavrine::bench
