// The app outlives its web engine and slow servers: a web process that dies
// is replaced and its page brought back, a network process that dies is
// restarted by WebKit with the cookies on disk, and a main-frame load whose
// server never answers ends in the offline alert however it started.
#include <filesystem>

#include "support/app_launch.hpp"
#include "support/processes.hpp"
#include "support/widgets.hpp"

namespace tavrine::engine {
namespace {

constexpr const char* kOffline = "Нет связи с сервером";

class RecoveryTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        servePage(kSiteHost, "/app/index.html",
                  "<!doctype html><title>start</title><a id=next href='/next.html'>next</a>"
                  "<script>window.fresh = true</script>");
        servePage(kSiteHost, "/next.html", "<!doctype html><title>next</title><a id=slow href='/slow'>slow</a>");
    }

    // How often the site's start page was asked for.
    int startPageLoads() const {
        int loads = 0;
        for (const auto& request : site->seenRequests())
            if (request.host == kSiteHost && request.target == "/app") ++loads;
        return loads;
    }
    // Kills this test's web processes, as a crash would end them.
    void crashWebProcess() { ASSERT_GT(killAll(descendantsRunning("WebKitWebProcess")), 0) << "no web process"; }
    // The page's bridge reaches the app: it asks for immersive mode and back.
    bool bridgeWorks() {
        evaluate("window.Deruzar.immersive(true); true");
        if (!waitFor([&] { return controller->immersive; }, 10)) return false;
        evaluate("window.Deruzar.immersive(false); true");
        return waitFor([&] { return !controller->immersive; }, 10);
    }
    bool offlineAlertShows(double seconds) {
        return waitFor([&] { return alert() && labelTexts(alert()) == std::vector<std::string>{kOffline}; }, seconds);
    }
    void tapRetry() { g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked"); }
    void startOnTheSite() {
        launch();
        ASSERT_TRUE(pageLoaded("document.title === 'start'"));
        // Nothing of the last page's state survives a reload: a mark tells.
        evaluate("window.fresh = false; true");
    }
    ::testing::AssertionResult reloadedFresh() {
        return pageLoaded("document.title === 'start' && window.fresh === true");
    }
};

TEST_F(RecoveryTest, ADeadWebProcessIsReplacedAndItsPageComesBackWithItsBridge) {
    startOnTheSite();
    const int before = startPageLoads();
    crashWebProcess();
    ASSERT_TRUE(reloadedFresh()) << "the page that was shown came back";
    EXPECT_EQ(startPageLoads(), before + 1);
    EXPECT_EQ(address(), "https://app.tavrine.example/app");
    EXPECT_TRUE(bridgeWorks());
    EXPECT_EQ(alert(), nullptr);
}

// Dying again within 30 s of being brought back: the user decides. Repeated
// deaths alternate between one reload and the alert, never a loop of reloads
// and never an empty view with nothing to tap.
TEST_F(RecoveryTest, APageThatKeepsDyingLeavesTheNextTryToTheUser) {
    startOnTheSite();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int before = startPageLoads();
        crashWebProcess();
        ASSERT_TRUE(reloadedFresh());
        evaluate("window.fresh = false; true");
        crashWebProcess();
        ASSERT_TRUE(offlineAlertShows(30));
        settle(1);
        EXPECT_EQ(startPageLoads(), before + 1) << "one reload per death the app answered itself";
        tapRetry();
        ASSERT_TRUE(reloadedFresh());
        EXPECT_TRUE(bridgeWorks());
        evaluate("window.fresh = false; true");
    }
}

TEST_F(RecoveryTest, SavesOpenForADeadPageFailAndLeaveNoFile) {
    startOnTheSite();
    const auto atRest = namesIn(saveFolder());  // the run's own lock file
    evaluate("window.webkit.messageHandlers.anime.postMessage({t: 'saveStart', id: 's1', name: 'clip.bin'});"
             "window.webkit.messageHandlers.anime.postMessage({t: 'chunk', id: 's1', data: 'QUJD'}); true");
    ASSERT_TRUE(waitFor([&] { return controller->saves.contains("s1"); }));
    ASSERT_NE(namesIn(saveFolder()), atRest);
    crashWebProcess();
    EXPECT_TRUE(toastShows("Не удалось сохранить файл"));
    EXPECT_TRUE(controller->saves.empty());
    EXPECT_EQ(namesIn(saveFolder()), atRest) << "nothing of the save is left";
    ASSERT_TRUE(reloadedFresh());
}

TEST_F(RecoveryTest, AnEndTheAppAskedForIsNoCrash) {
    startOnTheSite();
    const int before = startPageLoads();
    webkit_web_view_terminate_web_process(webView());
    settle(3);
    EXPECT_EQ(startPageLoads(), before) << "nothing reloads";
    EXPECT_EQ(alert(), nullptr);
}

// WebKit restarts its network process itself; the next load works and the
// session cookie, kept on disk, is still sent.
TEST_F(RecoveryTest, ADeadNetworkProcessIsRestartedAndTheSessionCookieSurvives) {
    startOnTheSite();
    evaluate("fetch('/__test/set-cookie?name=anime_session&value=s3cr3t&max-age=86400').then(function () {"
             " document.title = 'cookie set'; }); true");
    ASSERT_TRUE(pageLoaded("document.title === 'cookie set'"));
    ASSERT_GT(killAll(descendantsRunning("WebKitNetworkProcess")), 0) << "no network process";
    settle(1);
    evaluate("document.getElementById('next').click(); true");
    ASSERT_TRUE(pageLoaded("document.title === 'next'")) << "the next load works";
    evaluate("fetch('/__test/echo-cookies', {cache: 'no-store'}).then(function (r) { return r.json(); })"
                         ".then(function (j) { document.title = j.cookie; }); true");
    ASSERT_TRUE(pageLoaded("document.title.indexOf('anime_session=s3cr3t') >= 0")) << "the cookie is sent";
    EXPECT_EQ(alert(), nullptr);
}

// A web process that dies before any page was drawn: the page being loaded
// (the start page at launch) comes back, by the same rule as a page that was
// shown: once, and the alert when it dies again at once.
TEST_F(RecoveryTest, AWebProcessThatDiesBeforeTheFirstPageBringsTheStartPageBack) {
    site->divert(kSiteHost, "/app", "hang");
    launch();
    ASSERT_TRUE(waitFor([&] { return startPageLoads() > 0; }, 20)) << "the start page was never asked for";
    settle(0.5);
    const int before = startPageLoads();
    crashWebProcess();
    site->divert(kSiteHost, "/app", "");
    ASSERT_TRUE(pageLoaded("document.title === 'start'")) << "the start page came back";
    EXPECT_EQ(startPageLoads(), before + 1);
    EXPECT_EQ(address(), "https://app.tavrine.example/app");
    EXPECT_TRUE(bridgeWorks());
    EXPECT_EQ(alert(), nullptr);
    crashWebProcess();
    EXPECT_TRUE(offlineAlertShows(30));
}

// A site page whose server takes the connection and never answers ends in
// the offline alert after the app's time-out, reached by a tap as much as by
// the app's own load. A frame that hangs as long leaves the page alone.
TEST_F(RecoveryTest, AMainFrameLoadThatNeverGetsAnAnswerEndsInTheOfflineAlert) {
    site->divert(kSiteHost, "/slow", "hang");
    site->divert(kSiteHost, "/slow-frame", "hang");
    servePage(kSiteHost, "/next.html",
              "<!doctype html><title>next</title><a id=slow href='/slow'>slow</a>"
              "<iframe src='https://app.tavrine.example/slow-frame'></iframe>");
    startOnTheSite();
    evaluate("document.getElementById('next').click(); true");
    ASSERT_TRUE(pageLoaded("document.title === 'next'"));
    // The frame has been waiting for a while before the tap.
    settle(20);
    evaluate("document.getElementById('slow').click(); true");
    const auto tapped = std::chrono::steady_clock::now();
    EXPECT_FALSE(offlineAlertShows(gtk::WebViewDecider::kLoadTimeoutSeconds - 15)) << "not before the time-out";
    ASSERT_TRUE(offlineAlertShows(30)) << "the load that never answers ends";
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - tapped).count();
    EXPECT_GE(waited, gtk::WebViewDecider::kLoadTimeoutSeconds - 1);
    tapRetry();
    EXPECT_TRUE(pageLoaded("document.title === 'next'")) << "\"Повторить\" reloads the page on screen";
}

}  // namespace
}  // namespace tavrine::engine
