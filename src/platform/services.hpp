#pragma once

#include <memory>

#include "platform/application.hpp"
#include "platform/audio_session.hpp"
#include "platform/bundle.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/main_queue.hpp"
#include "platform/notifications.hpp"
#include "platform/presenter.hpp"
#include "platform/screen_chrome.hpp"
#include "platform/system_opener.hpp"
#include "platform/url_session.hpp"
#include "platform/view.hpp"
#include "platform/web_engine.hpp"

namespace tavrine {

// Every device service the app stands on. A device (simulated or real)
// fills all of it; the root view and its presentation belong to the one window.
struct Services {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<NotificationCenter> notifications;
    std::shared_ptr<AudioSession> audioSession;
    std::shared_ptr<Bundle> bundle;
    std::shared_ptr<SystemOpener> opener;
    std::shared_ptr<UrlSession> urlSession;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<WebEngine> webEngine;
    std::shared_ptr<Application> application;
    std::shared_ptr<View> rootView;
    std::shared_ptr<Animator> animator;
    std::shared_ptr<Presenter> presenter;
    std::shared_ptr<ScreenChrome> chrome;
};

}  // namespace tavrine
