/*
 * Finds the test process's descendants by program name and kills listed processes. The search
 * takes one snapshot of /proc as a map from parent to children and walks it from this process
 * down, so a process started after the snapshot is not found.
 */
#include "support/processes.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace tavrine::engine {
namespace {

// The parent of each process, from /proc/PID/stat (its fourth field, after
// the command in parentheses, which may itself hold spaces and parentheses).
std::multimap<pid_t, pid_t> childrenByParent() {
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may end between the listing and this read; it is then skipped.
        if (!std::getline(stat, line)) continue;
        // For "42 (a) b) S 7" the last parenthesis leaves " S 7", so the parent is 7.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        children.emplace(parent, std::stoi(name));
    }
    return children;
}

// The program file of the process's first argument, without its folder.
std::string programOf(pid_t pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    // Arguments end in a NUL; an unreadable or empty file gives an empty name.
    std::getline(cmdline, first, '\0');
    return std::filesystem::path(first).filename();
}

}  // namespace

std::vector<pid_t> descendantsRunning(std::string_view program) {
    const auto children = childrenByParent();
    std::vector<pid_t> found, pending{getpid()};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        auto [begin, end] = children.equal_range(parent);
        for (auto it = begin; it != end; ++it) {
            // Walked further whatever its name, so a match below a differently named process is
            // found.
            pending.push_back(it->second);
            if (programOf(it->second) == program) found.push_back(it->second);
        }
    }
    return found;
}

int killAll(const std::vector<pid_t>& processes) {
    int killed = 0;
    for (pid_t pid : processes)
        if (kill(pid, SIGKILL) == 0) ++killed;
    return killed;
}

}  // namespace tavrine::engine
