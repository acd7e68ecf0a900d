#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "platform/sim/sim_device.hpp"

namespace tavrine::test {

inline constexpr const char* kSitePage = "https://app.tavrine.example/app";

// The app launched on a fresh simulated device, as the system would launch it.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override { AppDelegate::orientationMask = AppDelegate::kLaunchOrientationMask; }

    // Launches the app: one window, the controller in it, its view loaded.
    void launch() {
        delegate = std::make_shared<AppDelegate>(device.services());
        delegate->didFinishLaunching();
        controller = std::dynamic_pointer_cast<WebViewController>(
            device.application->windows.front().lock()->rootViewController);
    }

    sim::SimWebView& web() { return *device.engine->webView; }

    // A page message from the site's main frame (or from frameUrl).
    void post(const JsValue& body, const std::string& frameUrl = kSitePage) { web().postMessage(body, frameUrl); }

    sim::SimDevice device;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;
};

}  // namespace tavrine::test
