#include "bench_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/gtk/wire/extension_setup.hpp"

namespace tavrine::bench {
namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

long statusKiB(const char* field, const std::string& process = "self") {
    std::istringstream status(readText("/proc/" + process + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// The fields of /proc/PID/stat after the program name, which may hold spaces.
std::vector<std::string> statFields(pid_t pid) {
    std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    auto close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream rest(stat.substr(close + 2));
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

}  // namespace

double secondsSince(gint64 monotonicStart) {
    return static_cast<double>(g_get_monotonic_time() - monotonicStart) / G_USEC_PER_SEC;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

ScratchFolder::ScratchFolder() {
    char pattern[] = "/tmp/tavrine-bench-XXXXXX";
    path_ = g_mkdtemp(pattern);
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::unique_ptr<site::SiteServer> serveBenchPages(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "app");
    std::filesystem::copy_file(std::filesystem::path(TAVRINE_BENCH_PAGES_DIR) / "stream.html",
                               root / "app" / "index.html", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(TAVRINE_BENCH_PAGES_DIR) / "stream.html", root / "stream.html",
                               std::filesystem::copy_options::overwrite_existing);
    return site::SiteServer::start({{{kSiteHost, root}}});
}

std::unique_ptr<site::SiteServer> serveDemoSite() {
    const std::filesystem::path site = TAVRINE_BENCH_SITE_DIR;
    return site::SiteServer::start({{{kSiteHost, site / "app"}, {kCompanionHost, site / "media"}}});
}

long residentKiB() {
    return statusKiB("VmRSS:");
}

long peakResidentKiB() {
    return statusKiB("VmHWM:");
}

void resetPeakResident() {
    // "5" resets the peak resident set size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::vector<pid_t> processTree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        auto fields = statFields(std::stoi(name));
        if (fields.size() > 1) children.emplace(std::stoi(fields[1]), std::stoi(name));
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [begin, end] = children.equal_range(tree[i]);
        for (auto it = begin; it != end; ++it) tree.push_back(it->second);
    }
    return tree;
}

std::string processName(pid_t pid) {
    std::string comm = readText("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

std::map<pid_t, ThreadCpu> threadCpu(pid_t pid) {
    std::map<pid_t, ThreadCpu> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        // The first field of schedstat is the time spent on a CPU, in nanoseconds.
        std::istringstream stat(readText(task.path() / "schedstat"));
        double nanoseconds = 0;
        stat >> nanoseconds;
        std::string name = readText(task.path() / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        threads[std::stoi(task.path().filename())] = ThreadCpu{name, nanoseconds / 1e9};
    }
    return threads;
}

std::map<std::string, double> cpuSpentByThread(const std::map<pid_t, ThreadCpu>& before,
                                               const std::map<pid_t, ThreadCpu>& after) {
    std::map<std::string, double> spent;
    for (const auto& [tid, thread] : after) {
        auto earlier = before.find(tid);
        spent[thread.name] += thread.seconds - (earlier == before.end() ? 0.0 : earlier->second.seconds);
    }
    return spent;
}

double processCpuSeconds(pid_t pid) {
    // utime and stime, fields 14 and 15 of stat: the 12th and 13th after the state.
    auto fields = statFields(pid);
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

WebProcesses webProcesses() {
    WebProcesses found;
    for (pid_t pid : processTree(getpid())) {
        if (processName(pid) != "WebKitWebProces") continue;
        const bool app =
            readText("/proc/" + std::to_string(pid) + "/maps").find(wire::ExtensionSetup::kModuleFileName) !=
            std::string::npos;
        if (app && !found.app)
            found.app = pid;
        else
            found.others.push_back(pid);
    }
    return found;
}

long residentKiB(pid_t pid) {
    return statusKiB("VmRSS:", std::to_string(pid));
}

long peakResidentKiB(pid_t pid) {
    return statusKiB("VmHWM:", std::to_string(pid));
}

void resetPeakResident(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

SlowMainThread::SlowMainThread(int busyMs, int periodMs) {
    struct Busy {
        int ms;
    };
    source_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(periodMs),
        [](gpointer data) -> gboolean {
            g_usleep(static_cast<gulong>(static_cast<Busy*>(data)->ms) * 1000);
            return G_SOURCE_CONTINUE;
        },
        new Busy{busyMs}, [](gpointer data) { delete static_cast<Busy*>(data); });
}

SlowMainThread::~SlowMainThread() {
    g_source_remove(source_);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace tavrine::bench
