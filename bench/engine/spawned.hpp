#pragma once

#include <glib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "benches.hpp"
#include "server/site_server.hpp"

namespace tavrine::bench {

// The demo site served for spawned programs, with its certificate in a file
// they can read.
class DemoSite {
public:
    DemoSite();
    ~DemoSite();
    bool ok() const { return server_ != nullptr; }
    ChildRun childRun(Program program, const std::filesystem::path& folder, bool stay) const;

private:
    std::unique_ptr<site::SiteServer> server_;
    std::filesystem::path certificate_;
};

// One spawned program, ended (with everything it started) when destroyed.
class Spawned {
public:
    Spawned(const std::string& self, const ChildRun& run);
    ~Spawned();
    // Waits for the program's "loaded"; the seconds since the spawn, or a
    // negative number when it did not come in time.
    double waitLoaded(double seconds);
    pid_t pid() const { return pid_; }

private:
    gint64 spawnedAt_ = 0;
    GPid pid_ = 0;
    int output_ = -1;
};

}  // namespace tavrine::bench
