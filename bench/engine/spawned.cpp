#include "spawned.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "bench_support.hpp"

namespace tavrine::bench {

DemoSite::DemoSite() : server_(serveDemoSite()) {
    if (!server_) return;
    gchar* path = nullptr;
    const int fd = g_file_open_tmp("tavrine-bench-XXXXXX.pem", &path, nullptr);
    if (fd < 0) {
        server_.reset();
        return;
    }
    close(fd);
    certificate_ = path;
    g_free(path);
    const std::string pem = server_->certificatePem();
    g_file_set_contents(certificate_.c_str(), pem.c_str(), static_cast<gssize>(pem.size()), nullptr);
}

DemoSite::~DemoSite() {
    std::error_code error;
    if (!certificate_.empty()) std::filesystem::remove(certificate_, error);
}

ChildRun DemoSite::childRun(Program program, const std::filesystem::path& folder, bool stay) const {
    return ChildRun{program, server_->proxyUri(), certificate_, folder, stay};
}

Spawned::Spawned(const std::string& self, const ChildRun& run) {
    std::vector<std::string> args = {self,
                                     "child",
                                     run.program == Program::app ? "app" : "minimal",
                                     run.proxyUri,
                                     run.certificateFile.string(),
                                     run.folder.string(),
                                     run.stay ? "stay" : "exit"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    spawnedAt_ = g_get_monotonic_time();
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                                  nullptr, &output_, nullptr, nullptr))
        pid_ = 0;
}

Spawned::~Spawned() {
    if (pid_ > 0) {
        // WebKit's own processes end with the connection to the program.
        for (pid_t pid : processTree(pid_)) kill(pid, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

double Spawned::waitLoaded(double seconds) {
    if (pid_ <= 0) return -1;
    std::string seen;
    const gint64 deadline = spawnedAt_ + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    while (seen.find("loaded\n") == std::string::npos) {
        const gint64 left = deadline - g_get_monotonic_time();
        if (left <= 0) return -1;
        pollfd ready{output_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
        char buffer[256];
        const ssize_t count = read(output_, buffer, sizeof buffer);
        if (count <= 0) return -1;
        seen.append(buffer, static_cast<std::size_t>(count));
    }
    return secondsSince(spawnedAt_);
}

}  // namespace tavrine::bench
