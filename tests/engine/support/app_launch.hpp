#pragma once

#include <memory>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "support/engine_fixture.hpp"

namespace tavrine::engine {

// The app launched on the real device, as the desktop starts it.
class AppTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppDelegate::orientationMask = 26;
    }
    void TearDown() override {
        controller.reset();
        delegate.reset();
        device.reset();
        EngineTest::TearDown();
    }
    void launch() {
        device = std::make_unique<gtk::GtkDevice>(deviceOptions());
        delegate = std::make_shared<AppDelegate>(device->services());
        delegate->didFinishLaunching();
        auto* root = device->window()->rootViewController();
        controller = dynamic_cast<WebViewController*>(root)->shared_from_this();
    }
    // The value of a script in the page, or none when it failed.
    std::optional<JsValue> evaluate(const std::string& script) {
        std::optional<ScriptOutcome> outcome;
        controller->webView->evaluateJavaScript(script, [&](ScriptOutcome o) { outcome = std::move(o); });
        if (!waitFor([&] { return outcome.has_value(); }) || !outcome->ok) return std::nullopt;
        return outcome->value;
    }
    bool pageLoaded(const std::string& marker) {
        return waitFor([&] { return evaluate(marker) == JsValue(true); });
    }

    std::unique_ptr<gtk::GtkDevice> device;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;
};

}  // namespace tavrine::engine
