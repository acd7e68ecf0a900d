/*
 * Drives the controller through layout passes, page messages and direct calls, and compares the
 * scripts that reach the sim's web view with what insetScript builds from the expected whole
 * points. The page's side is played by hand: a script stays unanswered until a test calls
 * completeScript, and the style and refresh count are read after that. Tests on the fixture share
 * one launched device, whose log starts out empty.
 */
#include <gtest/gtest.h>

#include <memory>

#include "chrome/inset_script.hpp"
#include "launched_app.hpp"

namespace tavrine::test {
namespace {

constexpr const char* kEvaluate = "webView.evaluateJavaScript";
constexpr const char* kStatusBarRefresh = "chrome.setNeedsStatusBarAppearanceUpdate";

class Insets : public LaunchedApp {};

TEST(InsetsBeforeLoad, LayoutBeforeTheWebViewExistsSendsNothing) {
    sim::SimDevice device;
    // create alone builds no web view; loadViewIfNeeded has not run here, so both calls must cope
    // with its absence.
    auto early = WebViewController::create(device.services());
    early->viewDidLayoutSubviews();
    early->pushInsets();
    EXPECT_EQ(device.engine->webView, nullptr);
    EXPECT_EQ(device.log.count(kEvaluate), 0u);
}

TEST_F(Insets, EveryLayoutPassSendsTheRoundedSafeArea) {
    // The first number is the top inset and the third the bottom. Both halves round away from
    // zero, 20.5 to 21 and 33.5 to 34, and an unchanged safe area is still sent again.
    device.rootView->safeArea = {20.5, 0, 33.5, 0};
    controller->viewDidLayoutSubviews();
    controller->viewDidLayoutSubviews();
    ASSERT_EQ(web().evaluated.size(), 2u);
    EXPECT_EQ(web().evaluated[0], insetScript(21, 34));
    EXPECT_EQ(web().evaluated[1], insetScript(21, 34));
    EXPECT_EQ(device.log.count(std::string(kEvaluate) + " +completion"), 2u);
}

TEST_F(Insets, InsetsMessageSendsTheScript) {
    post({{"t", "insets"}});
    ASSERT_EQ(web().evaluated.size(), 1u);
    EXPECT_EQ(web().evaluated[0], insetScript(47, 34));
}

// What the page answers decides the status-bar style; only a change asks the
// system to re-read it.
TEST_F(Insets, PageAnswerSetsTheStatusBarStyle) {
    struct Case {
        const char* name;
        ScriptOutcome outcome;
        bool lightStatusBar;
        std::size_t refreshes;
    };
    // A new controller starts with lightStatusBar true, so a dark page changes nothing and costs
    // no refresh. Only a successful script with a real boolean counts: 1, "true" and null leave
    // the style alone.
    const Case cases[] = {
        {"light page", {true, true}, false, 1},    {"dark page", {true, false}, true, 0},
        {"failed script", {false, true}, true, 0}, {"number one", {true, 1}, true, 0},
        {"text true", {true, "true"}, true, 0},    {"null", {true, nullptr}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The style outlives an answer, so a shared device would let one case alter the next one's
        // refresh count.
        sim::SimDevice fresh;
        auto screen = WebViewController::create(fresh.services());
        screen->loadViewIfNeeded();
        fresh.log.clear();
        screen->pushInsets();
        fresh.engine->webView->completeScript(c.outcome);
        EXPECT_EQ(screen->lightStatusBar, c.lightStatusBar);
        EXPECT_EQ(screen->preferredStatusBarStyle(),
                  c.lightStatusBar ? StatusBarStyle::lightContent : StatusBarStyle::darkContent);
        EXPECT_EQ(fresh.log.count(kStatusBarRefresh), c.refreshes);
    }
}

TEST_F(Insets, SamePageColourRefreshesTheStatusBarAtMostOnce) {
    controller->pushInsets();
    controller->pushInsets();
    web().completeScript({true, true});
    web().completeScript({true, true});
    EXPECT_FALSE(controller->lightStatusBar);
    EXPECT_EQ(device.log.count(kStatusBarRefresh), 1u);

    // A dark page afterwards turns it back, with one more refresh.
    controller->pushInsets();
    web().completeScript({true, false});
    EXPECT_TRUE(controller->lightStatusBar);
    EXPECT_EQ(device.log.count(kStatusBarRefresh), 2u);
    // The refresh follows the answer, never precedes the script.
    EXPECT_LT(device.log.indexOf(kEvaluate), device.log.indexOf(kStatusBarRefresh));
}

TEST_F(Insets, AnswerAfterTheControllerIsGoneDoesNothing) {
    controller->pushInsets();
    std::weak_ptr<WebViewController> weak = controller;
    // The window and the fixture each hold the controller. Once both let go it must expire, which
    // proves that the waiting completion does not keep it alive.
    device.application->windows.front().lock()->rootViewController.reset();
    controller.reset();
    ASSERT_TRUE(weak.expired());
    device.log.clear();

    web().completeScript({true, true});
    EXPECT_EQ(device.log.count(kStatusBarRefresh), 0u);
}

}  // namespace
}  // namespace tavrine::test
