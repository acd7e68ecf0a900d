#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/app_fixture.hpp"

namespace tavrine::test {

// The launched app, with a record of the platform calls that one cookie copy
// and one inset push make on their own, so a test can tell whether and when a
// navigation callback started them without knowing how they work.
class NavigationTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        cookieCopyCalls = callsOf([this] { controller->syncSession(); });
        insetPushCalls = callsOf([this] { controller->pushInsets(); });
    }

    // The platform calls made while step runs; anything it queued is then run
    // and the record cleared.
    std::vector<std::string> callsOf(const std::function<void()>& step) {
        device.queue->drain();
        device.log.clear();
        step();
        std::vector<std::string> calls = device.log.lines();
        device.queue->drain();
        device.log.clear();
        return calls;
    }

    static std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::vector<std::string> cookieCopyCalls;
    std::vector<std::string> insetPushCalls;
};

}  // namespace tavrine::test
