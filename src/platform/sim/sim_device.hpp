#pragma once

#include <memory>

#include "platform/services.hpp"
#include "platform/sim/call_log.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_main_queue.hpp"
#include "platform/sim/sim_services.hpp"
#include "platform/sim/sim_ui.hpp"
#include "platform/sim/sim_web.hpp"

namespace tavrine::sim {

// A whole simulated phone: every platform service, deterministic, with one
// shared record of the calls the app makes.
class SimDevice {
public:
    SimDevice();

    // The services handed to the app; each points at the sim parts below.
    Services services() const;

    CallLog log;
    std::shared_ptr<SimMainQueue> queue;
    std::shared_ptr<SimClock> clock;
    std::shared_ptr<SimNotificationCenter> notifications;
    std::shared_ptr<SimAudioSession> audio;
    std::shared_ptr<SimBundle> bundle;
    std::shared_ptr<SimOpener> opener;
    std::shared_ptr<SimUrlSession> urlSession;
    std::shared_ptr<SimFileSystem> files;
    std::shared_ptr<SimWebEngine> engine;
    std::shared_ptr<SimApplication> application;
    std::shared_ptr<SimRootView> rootView;
    std::shared_ptr<SimAnimator> animator;
    std::shared_ptr<SimPresenter> presenter;
    std::shared_ptr<SimScreenChrome> chrome;
};

}  // namespace tavrine::sim
