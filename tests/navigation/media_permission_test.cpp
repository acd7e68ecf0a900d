/*
 * Asks the controller for camera and microphone access as pages of several origins would, and
 * checks the answer. Each origin is tried with three capture types, since the type must not change
 * the decision. The answer has to arrive during the call and without platform calls.
 */
#include <gtest/gtest.h>

#include "navigation_fixture.hpp"

namespace tavrine::test {
namespace {

struct MediaCase {
    SecurityOrigin origin;
    PermissionDecision decision;
};

TEST_F(NavigationTest, MediaCaptureIsGrantedToTheSiteDomainByHostAloneAtOnce) {
    // Scheme and port play no part: http on port 80 is granted. The domain must match whole
    // labels, so "nottavrine.example" is denied although its text ends the same way.
    const MediaCase cases[] = {
        {{"https", "app.tavrine.example", 443}, PermissionDecision::grant},
        {{"http", "tavrine.example", 80}, PermissionDecision::grant},
        {{"https", "cam.media.tavrine.example", 8443}, PermissionDecision::grant},
        {{"https", "APP.TAVRINE.EXAMPLE", 443}, PermissionDecision::grant},
        {{"https", "nottavrine.example", 443}, PermissionDecision::deny},
        {{"https", "tavrine.example.evil.test", 443}, PermissionDecision::deny},
        {{"https", "evil.test", 443}, PermissionDecision::deny},
        {{"file", "", 0}, PermissionDecision::deny},
    };
    for (const auto& c : cases) {
        for (auto type :
             {MediaCaptureType::camera, MediaCaptureType::microphone, MediaCaptureType::cameraAndMicrophone}) {
            std::vector<PermissionDecision> decisions;
            auto calls = callsOf([&] {
                controller->requestMediaCapturePermission(c.origin, FrameInfo{}, type,
                                                          [&](PermissionDecision d) { decisions.push_back(d); });
            });
            // Comparing the whole list also catches a missing or a repeated answer.
            EXPECT_EQ(decisions, std::vector<PermissionDecision>{c.decision}) << c.origin.host;
            EXPECT_TRUE(calls.empty()) << "nobody is asked: " << c.origin.host;
        }
    }
}

}  // namespace
}  // namespace tavrine::test
