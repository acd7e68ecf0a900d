// The screen around the page in the real engine: the inset variables the page
// lays itself out with, and the status-bar style its background calls for.
#include <cmath>

#include "support/app_launch.hpp"

namespace tavrine::engine {
namespace {

class ChromeTest : public AppTest {
protected:
    std::string variable(const std::string& name) {
        auto value = evaluate("document.documentElement.style.getPropertyValue('" + name + "')");
        return value && value->is_string() ? value->get<std::string>() : "<none>";
    }
    std::string px(long long value) { return std::to_string(value) + "px"; }
};

TEST_F(ChromeTest, TheInsetVariablesCarryWhatTheDeviceReportsPlusThePagesRow) {
    servePage(kSiteHost, "/app/index.html",
              "<!doctype html><html data-apk-row='44'><body style='background:#fff'><title>start</title>");
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    ASSERT_TRUE(waitFor([&] { return variable("--app-gutter") == "12px"; }));
    // A desktop window has no notch, status bar or home indicator.
    const EdgeInsets insets = device->services().rootView->safeAreaInsets();
    const long long top = std::llround(insets.top), bottom = std::llround(insets.bottom);
    EXPECT_EQ(variable("--app-safe-top"), px(top + 44));
    EXPECT_EQ(variable("--app-safe-status"), px(top));
    EXPECT_EQ(variable("--app-safe-row"), "44px");
    EXPECT_EQ(variable("--tg-safe-area-inset-bottom"), px(bottom));
    EXPECT_EQ(variable("--app-gutter"), "12px");

    // The page changes its row and asks for the insets again.
    evaluate("document.documentElement.dataset.apkRow = '60'; window.Deruzar.insets(); true");
    EXPECT_TRUE(waitFor([&] { return variable("--app-safe-row") == "60px"; }));
    EXPECT_EQ(variable("--app-safe-top"), px(top + 60));
}

TEST_F(ChromeTest, ALightPageGetsDarkStatusBarContentAndADarkPageLightContent) {
    servePage(kSiteHost, "/app/index.html", "<!doctype html><body style='background:#ffffff'><title>start</title>");
    servePage(kSiteHost, "/dark.html", "<!doctype html><body style='background:#101826'><title>dark</title>");
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    ASSERT_TRUE(waitFor([&] { return !controller->lightStatusBar; })) << "white page";
    EXPECT_EQ(controller->preferredStatusBarStyle(), StatusBarStyle::darkContent);
    const int updates = chrome->statusBarUpdates;
    EXPECT_GT(updates, 0) << "the device was asked to read the style again";

    evaluate("location.href = '/dark.html'; true");
    ASSERT_TRUE(pageLoaded("document.title === 'dark'"));
    ASSERT_TRUE(waitFor([&] { return controller->lightStatusBar; })) << "dark page";
    EXPECT_EQ(controller->preferredStatusBarStyle(), StatusBarStyle::lightContent);
    EXPECT_GT(chrome->statusBarUpdates, updates);
}

}  // namespace
}  // namespace tavrine::engine
