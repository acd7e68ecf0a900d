/*
 * Follows an orientation mode from its text to a stored mask, which the app delegate and the
 * controller must both report, and on to the platform calls that make the system apply it. Those
 * calls depend on the system version and on which window scene is available, and a refused request
 * is followed up later on the main queue. The last tests cover the answers about the status bar
 * and home indicator, which come from the controller's lightStatusBar and immersive flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chrome/orientation_mask.hpp"
#include "launched_app.hpp"

namespace tavrine::test {
namespace {

constexpr const char* kMark = "chrome.setNeedsUpdateOfSupportedInterfaceOrientations";

TEST(OrientationMask, ModesAreExactAndCaseSensitive) {
    struct Case {
        const char* mode;
        OrientationMask mask;
    };
    // The masks are bit sets: portrait is 2, the two landscape directions are 8 + 16 = 24, and 26
    // is all three together. Text that does not match exactly, down to a trailing space, falls
    // back to 26.
    for (const Case& c :
         {Case{"portrait", 2}, Case{"landscape", 24}, Case{"auto", 26}, Case{"", 26}, Case{"Portrait", 26},
          Case{"LANDSCAPE", 26}, Case{"portrait ", 26}, Case{"upside-down", 26}}) {
        EXPECT_EQ(orientationMaskForMode(c.mode), c.mask) << '"' << c.mode << '"';
    }
}

class Orientation : public LaunchedApp {
protected:
    OrientationMask delegateAnswer() const {
        return delegate->supportedInterfaceOrientationsForWindow(*delegate->window());
    }
    // The scene writes to the device's log under its name, so a test can tell from a line such as
    // scene.view.requestGeometryUpdate which scene was asked.
    std::shared_ptr<sim::SimWindowScene> scene(const std::string& name) {
        return std::make_shared<sim::SimWindowScene>(device.log, name);
    }
};

TEST_F(Orientation, DelegateAndControllerAnswerTheStoredMask) {
    EXPECT_EQ(delegateAnswer(), 26u);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 26u);

    post({{"t", "orientation"}, {"mode", "landscape"}});
    EXPECT_EQ(delegateAnswer(), 24u);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 24u);
    EXPECT_TRUE(controller->shouldAutorotate());

    // A mode that is not text is not ignored: it replaces the stored landscape mask with the
    // fallback, 24 becoming 26.
    post({{"t", "orientation"}, {"mode", 7}});
    EXPECT_EQ(delegateAnswer(), 26u);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 26u);
}

TEST_F(Orientation, BeforeSystem16OnlyAttemptsRotation) {
    device.chrome->systemAtLeast16 = false;
    // A scene is on offer here, so its absence from the log shows that the older path does not use
    // it. The mask is stored all the same.
    auto viewScene = scene("view");
    device.chrome->viewScene = viewScene;
    controller->setOrientation("portrait");
    EXPECT_EQ(device.log.lines(), std::vector<std::string>{"chrome.attemptRotationToDeviceOrientation"});
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 2u);
}

TEST_F(Orientation, System16MarksThenAsksTheScene) {
    struct Case {
        const char* name;
        bool viewHasScene;
        std::size_t connected;
        const char* asked;  // the scene that gets the request, or none
    };
    // The view's own scene wins even though two others are connected; without it the first
    // connected one is asked. With no scene the mark is still made, and the new mask is still
    // answered.
    const Case cases[] = {
        {"the view's own scene", true, 2, "view"},
        {"first connected scene", false, 2, "connected0"},
        {"no scene at all", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.log.clear();
        device.chrome->viewScene = c.viewHasScene ? scene("view") : nullptr;
        device.chrome->connectedScenes.clear();
        for (std::size_t i = 0; i < c.connected; ++i)
            device.chrome->connectedScenes.push_back(scene("connected" + std::to_string(i)));

        controller->setOrientation("portrait");

        // The mark comes before the request so that the system re-reads the supported orientations
        // before it is asked to turn to one of them.
        std::vector<std::string> expected = {kMark};
        if (c.asked) expected.push_back(std::string("scene.") + c.asked + ".requestGeometryUpdate 2");
        EXPECT_EQ(device.log.lines(), expected);
        EXPECT_EQ(delegateAnswer(), 2u);
    }
}

TEST_F(Orientation, RefusedRequestMarksOnceMoreOnTheMainQueue) {
    auto refusing = scene("view");
    refusing->refuse = true;
    device.chrome->viewScene = refusing;

    controller->setOrientation("landscape");
    EXPECT_EQ(device.log.count(kMark), 1u);  // the handler itself touches nothing
    // The refusal leaves exactly one task on the queue, and running it produces the second mark.
    // The geometry request itself is not repeated.
    EXPECT_EQ(device.queue->drain(), 1u);
    EXPECT_EQ(device.log.lines(), (std::vector<std::string>{kMark, "scene.view.requestGeometryUpdate 24", kMark}));
    EXPECT_EQ(web().evaluated.size(), 0u);  // the page hears nothing
    EXPECT_FALSE(device.presenter->alert.has_value());
}

TEST_F(Orientation, RefusalAfterTheControllerIsGoneDoesNothing) {
    auto refusing = scene("view");
    refusing->refuse = true;
    device.chrome->viewScene = refusing;
    controller->setOrientation("landscape");

    // At this point the refusal's task is still queued. The controller must expire regardless, so
    // the task cannot own it; when drained, the task still runs and counts as one, but finds no
    // controller to mark.
    std::weak_ptr<WebViewController> weak = controller;
    device.application->windows.front().lock()->rootViewController.reset();
    controller.reset();
    ASSERT_TRUE(weak.expired());
    device.log.clear();

    EXPECT_EQ(device.queue->drain(), 1u);
    EXPECT_EQ(device.log.count(kMark), 0u);
}

// What the system reads for the status bar and the home indicator.
TEST_F(Orientation, ChromeAnswersFollowImmersiveAndPageStyle) {
    struct Case {
        bool lightStatusBar;
        bool immersive;
        StatusBarStyle style;
    };
    // The four combinations show that the flags are independent: the style follows lightStatusBar
    // even while the bar is hidden, and hiding follows immersive alone.
    for (const Case& c :
         {Case{true, false, StatusBarStyle::lightContent}, Case{false, false, StatusBarStyle::darkContent},
          Case{true, true, StatusBarStyle::lightContent}, Case{false, true, StatusBarStyle::darkContent}}) {
        controller->lightStatusBar = c.lightStatusBar;
        controller->immersive = c.immersive;
        EXPECT_EQ(static_cast<int>(controller->preferredStatusBarStyle()), static_cast<int>(c.style));
        EXPECT_EQ(controller->prefersStatusBarHidden(), c.immersive);
        EXPECT_EQ(controller->prefersHomeIndicatorAutoHidden(), c.immersive);
        EXPECT_TRUE(controller->shouldAutorotate());
    }
}

TEST_F(Orientation, ImmersiveMessagesHideBothBarsAndAlwaysAskAgain) {
    struct Case {
        JsValue on;
        bool hidden;
    };
    // The number 1 turns immersive on, although the same number is no valid answer for the page's
    // colour, while text and null turn it off. The repeated true changes nothing yet must still
    // log both requests, in the same order.
    for (const Case& c :
         {Case{true, true}, Case{true, true}, Case{1, true}, Case{"yes", false}, Case{nullptr, false}}) {
        device.log.clear();
        post({{"t", "immersive"}, {"on", c.on}});
        EXPECT_EQ(controller->prefersStatusBarHidden(), c.hidden) << c.on;
        EXPECT_EQ(controller->prefersHomeIndicatorAutoHidden(), c.hidden) << c.on;
        EXPECT_EQ(device.log.lines(), (std::vector<std::string>{"chrome.setNeedsStatusBarAppearanceUpdate",
                                                                "chrome.setNeedsUpdateOfHomeIndicatorAutoHidden"}));
    }
}

}  // namespace
}  // namespace tavrine::test
