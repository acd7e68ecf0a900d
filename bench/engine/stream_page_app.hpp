#pragma once

#include <memory>

#include "bench_support.hpp"
#include "launched_app.hpp"

namespace tavrine::bench {

// The app on the bench page (pages/stream.html), served by a loopback site
// of its own, with its save dialog answered by a stopwatch. Members go in
// reverse: the app before the site it talks to and the folder it writes in.
struct StreamPageApp {
    ScratchFolder scratch;
    std::unique_ptr<site::SiteServer> site;
    std::shared_ptr<StopwatchChooser> chooser = std::make_shared<StopwatchChooser>();
    LaunchedApp app;
};

// Null, after saying so, when the page did not load.
std::unique_ptr<StreamPageApp> launchOnStreamPage();

}  // namespace tavrine::bench
