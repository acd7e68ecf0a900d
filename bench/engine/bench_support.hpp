#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/main_loop_wait.hpp"
#include "server/site_server.hpp"

namespace tavrine::bench {

inline constexpr const char* kSiteHost = "app.tavrine.example";
inline constexpr const char* kCompanionHost = "media.tavrine.example";

using gtk::runFor;
using gtk::runUntil;
double secondsSince(gint64 monotonicStart);
double median(std::vector<double> values);
// The machine's load averages over 1, 5 and 15 minutes, as /proc says them.
std::string loadAverage();

// A fresh folder under /tmp, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The loopback site server for the bench pages (as the site host) or for the
// demo site (site host and companion host, as the demo launcher serves it).
std::unique_ptr<site::SiteServer> serveBenchPages(const std::filesystem::path& root);
std::unique_ptr<site::SiteServer> serveDemoSite();

// Resident memory of this process, and its peak since the last reset, in KiB.
long residentKiB();
long peakResidentKiB();
void resetPeakResident();

// Every process started by `root`, directly or not, with `root` itself.
std::vector<pid_t> processTree(pid_t root);
// The program name the kernel shows for a process.
std::string processName(pid_t pid);
// The CPU time each thread of a process has used so far, from the scheduler's
// own accounting (nanoseconds), by thread id.
struct ThreadCpu {
    std::string name;
    double seconds = 0;
};
std::map<pid_t, ThreadCpu> threadCpu(pid_t pid);
// What each thread (by name) used between two readings. A thread that ended
// in between is left out: what it used is gone with it.
std::map<std::string, double> cpuSpentByThread(const std::map<pid_t, ThreadCpu>& before,
                                               const std::map<pid_t, ThreadCpu>& after);

}  // namespace tavrine::bench
