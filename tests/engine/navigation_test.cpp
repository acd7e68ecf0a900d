// Where the app's navigations go in the real engine: the site stays inside,
// everything else is launched on the desktop through GIO, and an unreachable
// site brings the offline alert whose button loads the page again.
#include <signal.h>
#include <unistd.h>

#include <sstream>

#include "support/app_launch.hpp"
#include "support/desktop.hpp"
#include "support/widgets.hpp"

namespace tavrine::engine {
namespace {

constexpr const char* kOutward = "https://app.tavrine.example/app";

class NavigationTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "outward.html"));
        forgetLaunchedAddresses();
    }
    void launchOnOutward() {
        launch();
        ASSERT_TRUE(pageLoaded("document.title === 'outward'"));
    }
    void run(const std::string& script) { evaluate(script + "; true"); }
    // Waits until the desktop launched this many addresses, and a little
    // longer for any that should not come.
    std::vector<std::string> launched(std::size_t count) {
        EXPECT_TRUE(waitFor([&] { return launchedAddresses().size() >= count; }, 10));
        settle(0.5);
        return launchedAddresses();
    }
};

TEST_F(NavigationTest, AForeignLinkIsCancelledAndLaunchedOnTheDesktop) {
    launchOnOutward();
    run("document.getElementById('foreign').click()");
    EXPECT_EQ(launched(1), std::vector<std::string>{"https://foreign.example/landing.html?link"});
    EXPECT_EQ(opener->requests.size(), 1u);
    EXPECT_EQ(address(), kOutward) << "the foreign page never shows in the app";
    EXPECT_EQ(evaluate("document.title"), "outward");
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(NavigationTest, ATelegramLinkGoesOutAsADeepLinkAndAsTheWebLinkOnceRefused) {
    launchOnOutward();
    run("document.getElementById('telegram').click()");
    // Nothing on this desktop claims tg://, so the web link follows.
    EXPECT_EQ(launched(1), std::vector<std::string>{"https://t.me/velmora_news/42"});
    ASSERT_EQ(opener->requests.size(), 2u);
    EXPECT_EQ(opener->requests[0],
              std::make_pair(std::string("tg://resolve?domain=velmora_news&post=42"), std::optional<bool>(false)));
    EXPECT_EQ(opener->requests[1].first, "https://t.me/velmora_news/42");
    EXPECT_EQ(address(), kOutward);
    EXPECT_EQ(alert(), nullptr) << "a link the app sent out is no failed load";
}

TEST_F(NavigationTest, NewWindowsOfTheSiteLoadInTheSameViewAndForeignOnesLeave) {
    struct Case {
        const char* script;
        const char* shown;     // the address the view ends on
        const char* launched;  // what the desktop launched, or empty
    };
    const Case cases[] = {
        {"document.getElementById('blank').click()", "https://app.tavrine.example/landing.html?blank", ""},
        {"window.open('https://app.tavrine.example/landing.html?open')",
         "https://app.tavrine.example/landing.html?open", ""},
        {"document.getElementById('foreign-blank').click()", kOutward, "https://foreign.example/landing.html?blank"},
        {"window.open('https://foreign.example/landing.html?open')", kOutward,
         "https://foreign.example/landing.html?open"},
    };
    launchOnOutward();
    GListModel* toplevels = gtk_window_get_toplevels();
    const guint windows = g_list_model_get_n_items(toplevels);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        forgetLaunchedAddresses();
        run(c.script);
        if (*c.launched) {
            EXPECT_EQ(launched(1), std::vector<std::string>{c.launched});
        } else {
            EXPECT_TRUE(waitFor([&] { return address() == c.shown; }));
            EXPECT_TRUE(pageLoaded("document.title === 'landing'"));
            settle(0.3);
            EXPECT_TRUE(launchedAddresses().empty());
        }
        EXPECT_EQ(address(), c.shown);
        EXPECT_EQ(g_list_model_get_n_items(toplevels), windows) << "no second window";
        if (address() != kOutward) {
            run(std::string("location.href = '") + kOutward + "'");
            ASSERT_TRUE(pageLoaded("document.title === 'outward'"));
        }
    }
}

TEST_F(NavigationTest, AnUnreachableSiteShowsTheOfflineAlertAtEveryFailedRetryAndLoadsOnceItIsBack) {
    auto options = deviceOptions();
    // Nothing listens on port 1: the site cannot be reached at all.
    options.route->proxyUri = "http://127.0.0.1:1";
    launch(options);
    for (int retry = 0; retry < 2; ++retry) {
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; })) << "retry " << retry;
        EXPECT_EQ(labelTexts(alert()), std::vector<std::string>{"Нет связи с сервером"});
        EXPECT_EQ(buttonTitles(alert()), std::vector<std::string>{"Повторить"});
        if (retry == 0) {
            settle(0.3);
            EXPECT_TRUE(screenshot(alert(), outputFolder() / "offline-alert.png"));
        }
        g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked");
        EXPECT_EQ(alert(), nullptr);
    }
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));

    // The network comes back, and the user taps the button until the site
    // answers: the network process takes the new route in its own time, and
    // on a busy machine the first tap may still meet the old one.
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(site->proxyUri().c_str(), nullptr);
    webkit_network_session_set_proxy_settings(webkit_web_view_get_network_session(webView()), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                              proxy);
    webkit_network_proxy_settings_free(proxy);
    auto loaded = [&] { return evaluate("document.title === 'outward'") == JsValue(true); };
    for (int tap = 0; tap < 5 && alert(); ++tap) {
        g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked");
        ASSERT_TRUE(waitFor([&] { return alert() || loaded(); })) << "a tap led nowhere: " << shownNow();
        if (alert()) {
            EXPECT_EQ(buttonTitles(alert()), std::vector<std::string>{"Повторить"});
        }
    }
    ASSERT_TRUE(pageLoaded("document.title === 'outward'"));
    EXPECT_EQ(address(), kOutward);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(launchedAddresses().empty());
}

TEST_F(NavigationTest, AfterAPageHasShownRetryLoadsThatPageAgain) {
    launchOnOutward();
    run("document.title = 'changed'");
    run(std::string("location.href = 'https://") + kDownHost + "/'");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked");
    EXPECT_TRUE(pageLoaded("document.title === 'outward'")) << "the page on screen was loaded again";
    EXPECT_EQ(address(), kOutward);
    settle(0.5);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(NavigationTest, PageDialogsAreNativeAlertsWhoseButtonsAnswerThePage) {
    launchOnOutward();
    run("setTimeout(function () { window.answers = [];"
        " alert('Привет'); window.answers.push('seen');"
        " window.answers.push(confirm('Удалить?')); window.answers.push(confirm('Ещё раз?')); }, 0)");
    struct Step {
        const char* message;
        std::vector<std::string> buttons;
        const char* tap;
    };
    const Step steps[] = {
        {"Привет", {"OK"}, "OK"},
        {"Удалить?", {"OK", "Отмена"}, "OK"},
        {"Ещё раз?", {"OK", "Отмена"}, "Отмена"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        ASSERT_TRUE(waitFor([&] { return alert() && labelTexts(alert()) == std::vector<std::string>{step.message}; }));
        EXPECT_EQ(buttonTitles(alert()), step.buttons);
        if (step.buttons.size() == 2) {
            settle(0.3);
            EXPECT_TRUE(screenshot(alert(), outputFolder() / "confirm.png"));
        }
        g_signal_emit_by_name(buttonTitled(alert(), step.tap), "clicked");
    }
    ASSERT_TRUE(waitFor([&] { return evaluate("window.answers.length") == JsValue(3); }));
    EXPECT_EQ(evaluate("window.answers"), JsValue({"seen", true, false}));
}

// The processes this one started that run the given program.
std::vector<pid_t> childrenNamed(const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = readFile(entry.path() / "stat");
        auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && stat.substr(open + 1, close - open - 1) == name) found.push_back(std::stoi(pid));
    }
    return found;
}

TEST_F(NavigationTest, TheSiteStillLoadsAfterWebKitsNetworkProcessDied) {
    launchOnOutward();
    // The kernel shows the first 15 characters of the program's name.
    auto network = childrenNamed("WebKitNetworkPr");
    ASSERT_FALSE(network.empty());
    for (pid_t pid : network) kill(pid, SIGKILL);
    settle(1);
    // WebKit starts a new one, which knows nothing of the route's certificate.
    run("location.href = '/landing.html?after'");
    EXPECT_TRUE(pageLoaded("document.title === 'landing'"));
    EXPECT_EQ(address(), "https://app.tavrine.example/landing.html?after");
    EXPECT_EQ(alert(), nullptr);
}

}  // namespace
}  // namespace tavrine::engine
