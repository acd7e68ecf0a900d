/*
 * Builds the parts of the simulated phone and hands them out as the app's services. The parts that
 * record calls share one log, and those that work with time or deferred steps share one clock and
 * one queue, so a test drives them together.
 */
#include "platform/sim/sim_device.hpp"

namespace tavrine::sim {

// Members are built in the order the class declares them, so log, queue and clock must stay
// declared before the parts that take them.
SimDevice::SimDevice()
    : queue(std::make_shared<SimMainQueue>()),
      clock(std::make_shared<SimClock>()),
      notifications(std::make_shared<SimNotificationCenter>(log)),
      audio(std::make_shared<SimAudioSession>(log)),
      bundle(std::make_shared<SimBundle>()),
      opener(std::make_shared<SimOpener>(log, *queue)),
      urlSession(std::make_shared<SimUrlSession>(log, *clock)),
      files(std::make_shared<SimFileSystem>(log)),
      engine(std::make_shared<SimWebEngine>(log, *queue, *clock)),
      application(std::make_shared<SimApplication>(log)),
      rootView(std::make_shared<SimRootView>(log)),
      animator(std::make_shared<SimAnimator>(log, *clock)),
      presenter(std::make_shared<SimPresenter>(log, *queue)),
      chrome(std::make_shared<SimScreenChrome>(log)) {
    auto scene = std::make_shared<SimWindowScene>(log, "main");
    chrome->viewScene = scene;
    chrome->connectedScenes = {scene};
}

Services SimDevice::services() const {
    // Filled by position: this order must follow the fields of Services.
    return Services{queue, clock,  notifications, audio,    bundle,   opener,    urlSession,
                    files, engine, application,   rootView, animator, presenter, chrome};
}

}  // namespace tavrine::sim
