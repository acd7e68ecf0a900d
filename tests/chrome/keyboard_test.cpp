/*
 * Posts keyboard frame notifications and follows each through the controller: the overlap with the
 * root view becomes keyboardHeight, its negative becomes the bottom constraint's constant, the
 * layout is animated, and the page gets a new inset script. Malformed notifications must leave all
 * of that untouched. State carries over between posts within a test, so the order of posts
 * matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chrome/inset_script.hpp"
#include "launched_app.hpp"

namespace tavrine::test {
namespace {

// The sim's root view is 390 x 844 points with a safe area of 47 on top and
// 34 at the bottom.
class Keyboard : public LaunchedApp {
protected:
    static Notification frameChange(std::optional<UserInfo> info) {
        return {notification::kKeyboardWillChangeFrame, std::move(info)};
    }
    // The frame is an origin followed by a size, in window coordinates. With the default height, a
    // top of 508 ends at 844, the view's bottom edge, while a top of 844 stands for a keyboard
    // that is off screen.
    static Notification keyboardAt(double top, double height = 336) {
        return frameChange(UserInfo{{notification::kKeyboardFrameEndKey, Rect{{0, top}, {390, height}}},
                                    {notification::kKeyboardAnimationDurationKey, 0.4}});
    }

    double bottomConstant() const { return controller->bottomConstraint->constant(); }
};

TEST_F(Keyboard, OverlapLiftsTheWebViewAndNeverGoesNegative) {
    struct Case {
        const char* name;
        double keyboardTop;         // in the window
        double viewOffsetInWindow;  // the root view's top in the window
        double overlap;
    };
    // The overlap is the view's bottom in the window minus the keyboard's top, held at zero or
    // above. For the second case that is 100 + 844 - 608 = 336; for the last, 844 - 900 = -56
    // becomes 0.
    const Case cases[] = {
        {"shown", 508, 0, 336},
        {"view lower in the window", 608, 100, 336},
        {"ends exactly at the bottom", 844, 0, 0},
        {"entirely below the view", 900, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.rootView->originInWindow = {0, c.viewOffsetInWindow};
        device.notifications->post(keyboardAt(c.keyboardTop));
        EXPECT_EQ(controller->keyboardHeight, c.overlap);
        EXPECT_EQ(bottomConstant(), -c.overlap);
    }
}

TEST_F(Keyboard, CallsHappenInOrderAndThePageLosesItsBottomInset) {
    device.notifications->post(keyboardAt(508));
    // The new constant has to be set before layoutIfNeeded runs inside the animation, or there
    // would be no change to animate. The whole log is compared, so an extra platform call fails
    // the test too.
    const std::vector<std::string> expected = {
        "constraint.bottom.setConstant -336.000000",
        "animator.animate duration=0.400000 delay=0.000000",
        "view.layoutIfNeeded",
        "webView.evaluateJavaScript +completion",
    };
    ASSERT_EQ(device.log.lines(), expected);
    // The raised keyboard covers the bottom safe area, so the page is told 0 instead of 34; the
    // top inset stays at 47.
    EXPECT_EQ(web().evaluated.back(), insetScript(47, 0));

    device.log.clear();
    device.notifications->post(keyboardAt(844));
    ASSERT_EQ(device.log.lines().size(), expected.size());
    // The text also rules out a negated zero, which would print as -0.000000. The numeric
    // comparison in the overlap test cannot tell the two apart, since -0.0 equals 0.0.
    EXPECT_EQ(device.log.lines().front(), "constraint.bottom.setConstant 0.000000");
    EXPECT_EQ(controller->keyboardHeight, 0);
    EXPECT_EQ(web().evaluated.back(), insetScript(47, 34));
}

TEST_F(Keyboard, DurationFallsBackToAQuarterSecond) {
    struct Case {
        const char* name;
        std::optional<UserInfoValue> duration;
        double animated;
    };
    // A duration sent as text is not converted, even when it reads as a number: "0.4" gives 0.25,
    // just as a missing one does.
    const Case cases[] = {
        {"given", UserInfoValue{0.4}, 0.4},
        {"missing", std::nullopt, 0.25},
        {"not a number", UserInfoValue{std::string("0.4")}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo info{{notification::kKeyboardFrameEndKey, Rect{{0, 508}, {390, 336}}}};
        if (c.duration) info[notification::kKeyboardAnimationDurationKey] = *c.duration;
        device.notifications->post(frameChange(info));
        ASSERT_FALSE(device.animator->animations.empty());
        EXPECT_EQ(device.animator->animations.back().duration, c.animated);
        EXPECT_EQ(device.animator->animations.back().delay, 0);
    }
}

TEST_F(Keyboard, NotificationsWithoutAnEndFrameAreIgnored) {
    // The keyboard is raised first so that ignoring a notification differs from treating it as a
    // hidden keyboard: the height must stay 336, not drop to 0.
    device.notifications->post(keyboardAt(508));
    device.log.clear();

    struct Case {
        const char* name;
        std::optional<UserInfo> info;
    };
    const Case cases[] = {
        {"no user information", std::nullopt},
        {"empty user information", UserInfo{}},
        {"duration only", UserInfo{{notification::kKeyboardAnimationDurationKey, 0.25}}},
        {"end frame not a rectangle", UserInfo{{notification::kKeyboardFrameEndKey, 508.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.notifications->post(frameChange(c.info));
        EXPECT_EQ(controller->keyboardHeight, 336);
        EXPECT_EQ(bottomConstant(), -336);
        EXPECT_TRUE(device.log.lines().empty());
    }
}

}  // namespace
}  // namespace tavrine::test
