/*
 * Checks the two callbacks that decide where a navigation goes: the policy decision and the
 * request for a new window. Built actions go to the controller, and the device log shows in which
 * order it copies cookies, answers and opens links outside. The cookie and inset lists recorded by
 * the fixture serve as the expected calls. Site pages stay in the one web view, other links go to
 * the system, and some addresses go nowhere.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "navigation_fixture.hpp"

namespace tavrine::test {
namespace {

// Failure labels print these as numbers: 0 for the main frame, 1 for a subframe, 2 for a new
// window.
enum class Target { mainFrame, subFrame, newWindow };

NavigationAction actionFor(std::optional<std::string> address, Target target) {
    NavigationAction action;
    if (address) action.request.url = Url::parse(*address);
    if (target != Target::newWindow) action.targetFrame = FrameInfo{target == Target::mainFrame, {}};
    return action;
}

struct PolicyCase {
    std::optional<std::string> address;
    Target target;
    NavigationActionPolicy decision;
    // True only in rows where a site page is allowed; the copy must then be started before the
    // decision is given.
    bool startsCookieCopy;
    std::optional<std::string> openedOutside;  // what the system is asked to open
};

class NavigationPolicyTest : public NavigationTest {
protected:
    // Two snapshots of one log: what was called by the time the handler ran, and what was called
    // by the time the method returned. The second includes the first.
    struct Outcome {
        std::vector<NavigationActionPolicy> decisions;
        std::vector<std::string> callsBeforeDecision;
        std::vector<std::string> calls;
    };

    // Unlike callsOf, this neither drains the queue before the action nor after it, so the caller
    // must do so between actions.
    Outcome decide(const NavigationAction& action) {
        device.log.clear();
        Outcome outcome;
        controller->decidePolicyForNavigationAction(action, [&](NavigationActionPolicy policy) {
            outcome.decisions.push_back(policy);
            // Taken inside the handler, since only there can calls made before the answer be told
            // from those made after it.
            outcome.callsBeforeDecision = device.log.lines();
        });
        outcome.calls = device.log.lines();
        return outcome;
    }
};

TEST_F(NavigationPolicyTest, DecidesOnceBeforeReturningByTheFirstRowThatMatches) {
    using enum NavigationActionPolicy;
    const PolicyCase cases[] = {
        {std::nullopt, Target::mainFrame, cancel, false, std::nullopt},
        {std::nullopt, Target::subFrame, cancel, false, std::nullopt},
        {std::nullopt, Target::newWindow, cancel, false, std::nullopt},
        // A malformed escape is no address at all.
        {"https://t.me/%zz", Target::mainFrame, cancel, false, std::nullopt},
        {"https://player.example/embed/1", Target::subFrame, allow, false, std::nullopt},
        {"https://app.tavrine.example/widget", Target::subFrame, allow, false, std::nullopt},
        {"tg://resolve?domain=velmora_news", Target::subFrame, allow, false, std::nullopt},
        {"about:blank", Target::mainFrame, allow, false, std::nullopt},
        {"blob:https://app.tavrine.example/6a1f", Target::mainFrame, allow, false, std::nullopt},
        {"blob:https://media.tavrine.example/6a1f", Target::newWindow, allow, false, std::nullopt},
        // Another origin's HTML never holds the screen, nor goes outside.
        {"blob:null/6a1f", Target::mainFrame, cancel, false, std::nullopt},
        {"blob:https://ads.example/6a1f", Target::mainFrame, cancel, false, std::nullopt},
        {"blob:http://app.tavrine.example/6a1f", Target::mainFrame, cancel, false, std::nullopt},
        {"blob:https://ads.example/6a1f", Target::newWindow, cancel, false, std::nullopt},
        {"data:text/html,hi", Target::mainFrame, allow, false, std::nullopt},
        {"about:blank", Target::newWindow, allow, false, std::nullopt},
        {"ABOUT:blank", Target::mainFrame, cancel, false, "ABOUT:blank"},
        {"https://app.tavrine.example/app", Target::mainFrame, allow, true, std::nullopt},
        {"https://tavrine.example/", Target::mainFrame, allow, true, std::nullopt},
        {"https://a.b.tavrine.example/x", Target::mainFrame, allow, true, std::nullopt},
        {"https://APP.TAVRINE.EXAMPLE/app", Target::mainFrame, allow, true, std::nullopt},
        {"https://app.tavrine.example/next", Target::newWindow, allow, true, std::nullopt},
        {"https://nottavrine.example/", Target::mainFrame, cancel, false, "https://nottavrine.example/"},
        {"http://app.tavrine.example/app", Target::mainFrame, cancel, false, "http://app.tavrine.example/app"},
        {"https://tavrine.example@evil.test/", Target::mainFrame, cancel, false, "https://tavrine.example@evil.test/"},
        {"mailto:help@tavrine.example", Target::mainFrame, cancel, false, "mailto:help@tavrine.example"},
        {"tel:+15550100", Target::mainFrame, cancel, false, "tel:+15550100"},
        {"tg://resolve?domain=velmora_news", Target::mainFrame, cancel, false, "tg://resolve?domain=velmora_news"},
        {"https://evil.test/page", Target::newWindow, cancel, false, "https://evil.test/page"},
        {"https://t.me/velmora_news", Target::mainFrame, cancel, false, "tg://resolve?domain=velmora_news"},
        // A file system's address is cancelled and goes nowhere.
        {"file:///etc/passwd", Target::mainFrame, cancel, false, std::nullopt},
        {"smb://files.example/share/episode.mkv", Target::mainFrame, cancel, false, std::nullopt},
        {"admin:///etc/shadow", Target::mainFrame, cancel, false, std::nullopt},
        {"Help:gnome-help", Target::mainFrame, cancel, false, std::nullopt},
        {"SFTP://files.example/home", Target::newWindow, cancel, false, std::nullopt},
        {"trash:///", Target::newWindow, cancel, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label =
            c.address.value_or("(no address)") + " target " + std::to_string(static_cast<int>(c.target));
        Outcome outcome = decide(actionFor(c.address, c.target));

        // A list with one element rules out both a second decision and one that comes after the
        // method has returned.
        EXPECT_EQ(outcome.decisions, std::vector<NavigationActionPolicy>{c.decision}) << label;
        std::vector<std::string> before = c.startsCookieCopy ? cookieCopyCalls : std::vector<std::string>{};
        EXPECT_EQ(outcome.callsBeforeDecision, before) << label;
        std::vector<std::string> after;
        if (c.openedOutside) after.push_back("opener.openURL " + *c.openedOutside + " +completion");
        // For a site page both snapshots equal the cookie calls. For an outside link the first is
        // empty and the second holds one openURL, so the page gets its answer before the system is
        // asked.
        EXPECT_EQ(outcome.calls, joined(before, after)) << label;
        // Runs what this row queued, so that it does not end up in the log of the next row.
        device.queue->drain();
    }
}

TEST_F(NavigationTest, NewWindowRequestsLoadSitePagesInPlaceAndSendOthersOut) {
    // A form post with its own header, body and timeout, because loading just the URL in place
    // would lose them without a sign.
    NavigationAction form = actionFor("https://app.tavrine.example/search", Target::newWindow);
    form.request.method = "POST";
    form.request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    form.request.body = "q=naruto";
    form.request.timeoutSeconds = 15;

    std::shared_ptr<WebView> made;
    auto calls = callsOf([&] { made = controller->createWebView(form); });
    // Null tells the web view that no second view was made; the page is loaded in the existing one
    // instead.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"webView.loadRequest https://app.tavrine.example/search"});
    ASSERT_EQ(web().loads.size(), 2u);  // the start page, then this one
    const UrlRequest& loaded = web().loads.back();
    EXPECT_EQ(loaded.method, "POST");
    EXPECT_EQ(loaded.headers, form.request.headers);
    EXPECT_EQ(loaded.body, "q=naruto");
    EXPECT_EQ(loaded.timeoutSeconds, 15);

    calls =
        callsOf([&] { made = controller->createWebView(actionFor("https://t.me/velmora_news", Target::newWindow)); });
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"opener.openURL tg://resolve?domain=velmora_news +completion"});
    // Still two loads: the Telegram link went to the opener and left the current page alone.
    EXPECT_EQ(web().loads.size(), 2u);

    calls = callsOf([&] { made = controller->createWebView(actionFor("blob:null/6a1f", Target::newWindow)); });
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(calls.empty()) << "another origin's blob goes nowhere";

    // Without an address there is nothing to load or open, yet the call must still return null.
    calls = callsOf([&] { made = controller->createWebView(actionFor(std::nullopt, Target::newWindow)); });
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace tavrine::test
