/*
 * Checks what the controller does when a load ends, well or badly. A finished load is compared
 * with the call lists the fixture recorded at launch, while failures are judged by the alerts on
 * the fake presenter and by the web view's reload count. The controller, presenter and web view
 * live through a whole test, so a step sees what the step before it left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation_fixture.hpp"

namespace tavrine::test {
namespace {

constexpr const char* kOfflineTitle = "Нет связи с сервером";

// The second round shows that a later load starts the same work again, not just the first one.
// Order counts: the inset calls must come before the cookie calls.
TEST_F(NavigationTest, FinishedLoadPushesInsetsThenStartsOneCookieCopy) {
    auto calls = callsOf([this] { controller->didFinishNavigation(); });
    EXPECT_EQ(calls, joined(insetPushCalls, cookieCopyCalls));
    calls = callsOf([this] { controller->didFinishNavigation(); });
    EXPECT_EQ(calls, joined(insetPushCalls, cookieCopyCalls));
}

struct FailureCase {
    LoadError error;
    bool somethingOnScreen;
    bool offlineAlert;
};

TEST_F(NavigationTest, OfflineAlertOnlyForUncancelledNetworkErrorsWithNothingOnScreen) {
    // The decision rests on the domain and on one excluded code, not on a list of known codes:
    // code 0 in the network domain still alerts. The domain is compared exactly, so
    // "nsurlerrordomain" with the not-connected code stays quiet.
    const FailureCase cases[] = {
        {{kNetworkErrorDomain, kNotConnectedErrorCode}, false, true},
        {{kNetworkErrorDomain, kTimedOutErrorCode}, false, true},
        {{kNetworkErrorDomain, kCannotFindHostErrorCode}, false, true},
        {{kNetworkErrorDomain, kSecureConnectionFailedErrorCode}, false, true},
        {{kNetworkErrorDomain, kUnknownNetworkErrorCode}, false, true},
        {{kNetworkErrorDomain, 0}, false, true},
        {{kNetworkErrorDomain, kCancelledErrorCode}, false, false},
        {{"WebKitErrorDomain", kNotConnectedErrorCode}, false, false},
        {{"nsurlerrordomain", kNotConnectedErrorCode}, false, false},
        {{"", kNotConnectedErrorCode}, false, false},
        {{kNetworkErrorDomain, kNotConnectedErrorCode}, true, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.error.domain + " " + std::to_string(c.error.code);
        // An alert left by the previous row would count as something on screen and hide the next
        // one, so it is cleared by hand.
        device.presenter->alert.reset();
        device.presenter->alertsShown.clear();
        if (c.somethingOnScreen) controller->runJavaScriptAlertPanel("page says hi", FrameInfo{}, [] {});
        // Counted after the page dialog is up, so that only an alert added by the failure makes
        // the difference 1.
        const std::size_t shownBefore = device.presenter->alertsShown.size();

        controller->didFailProvisionalNavigation(c.error);

        EXPECT_EQ(device.presenter->alertsShown.size() - shownBefore, c.offlineAlert ? 1u : 0u) << label;
        EXPECT_EQ(device.presenter->refused, 0) << label << ": nothing is stacked over what shows";
    }
}

TEST_F(NavigationTest, OfflineAlertRetriesByReloadingAndComesBackOnTheNextFailure) {
    const LoadError offline{kNetworkErrorDomain, kNotConnectedErrorCode};
    controller->didFailProvisionalNavigation(offline);
    ASSERT_TRUE(device.presenter->alert);
    const Alert& alert = *device.presenter->alert;
    EXPECT_EQ(alert.title, kOfflineTitle);
    EXPECT_FALSE(alert.message);
    EXPECT_EQ(alert.style, AlertStyle::alert);
    ASSERT_EQ(alert.actions.size(), 1u);
    EXPECT_EQ(alert.actions[0].title, "Повторить");
    EXPECT_EQ(alert.actions[0].style, AlertActionStyle::defaultStyle);
    EXPECT_EQ(device.log.count(std::string("presenter.presentAlert ") + kOfflineTitle + " animated"), 1u);
    EXPECT_EQ(web().reloads, 0);

    device.presenter->tap("Повторить");
    EXPECT_EQ(web().reloads, 1);
    EXPECT_FALSE(device.presenter->isPresenting());

    // A second failure must alert again: the first tap may leave no state behind that silences
    // later ones. Reloads go from 1 to 2.
    controller->didFailProvisionalNavigation(offline);
    ASSERT_TRUE(device.presenter->alert);
    EXPECT_EQ(device.presenter->alert->title, kOfflineTitle);
    device.presenter->tap("Повторить");
    EXPECT_EQ(web().reloads, 2);
}

TEST_F(NavigationTest, RetryButtonDoesNothingOnceTheScreenIsGone) {
    controller->showOffline();
    // Dropping the controller, the delegate and the windows must release the last owners. The
    // presenter still holds the offline alert, so expiry proves that its button does not own the
    // controller.
    std::weak_ptr<WebViewController> gone = controller;
    controller.reset();
    delegate.reset();
    device.application->windows.clear();
    ASSERT_TRUE(gone.expired()) << "the alert must not keep the screen alive";

    device.presenter->tap("Повторить");
    EXPECT_EQ(web().reloads, 0);
}

}  // namespace
}  // namespace tavrine::test
