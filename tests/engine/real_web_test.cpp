// The app against the web as it is: player and ad frames from other hosts,
// PHP-style query strings, short links that redirect, hosts that hang. The
// loopback site remembers every request that reached it, so each test can
// prove what the app let out and what it kept back.
#include <chrono>

#include "addresses/site_constants.hpp"
#include "support/app_launch.hpp"
#include "support/desktop.hpp"
#include "support/widgets.hpp"

namespace tavrine::engine {
namespace {

constexpr const char* kCatalog = "https://app.tavrine.example/app";

std::string escaped(const std::string& text) {
    g_autofree char* out = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    return out;
}

// A redirect of the site server from host to the address given.
std::string redirect(const std::string& host, const std::string& to) {
    return "https://" + host + "/__test/redirect?to=" + escaped(to);
}

class RealWebTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "catalog.html"));
        servePage(kSiteHost, "/a|b.html", "<!doctype html><title>pipe</title>");
        forgetLaunchedAddresses();
    }
    void TearDown() override {
        if (controller) g_signal_handlers_disconnect_by_data(view(), this);
        AppTest::TearDown();
    }
    WebKitWebView* view() const { return std::static_pointer_cast<gtk::DesktopWebView>(controller->webView)->widget(); }

    // Launches on the catalogue and records every page the main frame shows from then on.
    void launchOnCatalog() {
        launch();
        ASSERT_TRUE(pageLoaded("document.title === 'catalog'"));
        // Both frames, so that what the test sees asked for after this is the test's own.
        ASSERT_TRUE(pageLoaded("events.some(function (e) { return e.ready === 'player.example'; })"));
        ASSERT_TRUE(pageLoaded("events.some(function (e) { return e.ready === 'media.tavrine.example'; })"));
        g_signal_connect(view(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                             if (event == WEBKIT_LOAD_COMMITTED)
                                 static_cast<RealWebTest*>(data)->shown.push_back(webkit_web_view_get_uri(v));
                         }),
                         this);
        site->forgetSeenRequests();
    }
    void run(const std::string& script) { evaluate(script + "; true"); }
    void tellFrame(const std::string& frame, const std::string& command) {
        run("document.getElementById('" + frame + "').contentWindow.postMessage(" + command + ", '*')");
    }
    // Waits until the desktop launched this many addresses, and a little
    // longer for any that should not come.
    std::vector<std::string> launched(std::size_t count) {
        EXPECT_TRUE(waitFor([&] { return launchedAddresses().size() >= count; }, 10));
        settle(0.5);
        return launchedAddresses();
    }
    // Hosts that a request or a tunnel reached since the test last looked.
    bool reached(const std::string& host) const {
        for (const auto& request : site->seenRequests())
            if (request.host == host) return true;
        return false;
    }
    bool requested(const std::string& host, const std::string& target) const {
        for (const auto& request : site->seenRequests())
            if (request.host == host && request.target == target) return true;
        return false;
    }

    // What was last asked of host, and the pages the main frame showed: a
    // chain of loads that stopped, or a page that was loaded again.
    std::string lastAsked(const std::string& host) const {
        std::vector<std::string> targets;
        for (const auto& request : site->seenRequests())
            if (request.host == host) targets.push_back(request.target);
        std::string said = "last asked of " + host + ":";
        for (std::size_t i = targets.size() > 3 ? targets.size() - 3 : 0; i < targets.size(); ++i)
            said += " " + targets[i];
        said += "; the main frame showed since:";
        for (const auto& uri : shown) said += " " + uri;
        return said;
    }

    std::vector<std::string> shown;
};

TEST_F(RealWebTest, SubFramesNeverHandAnythingToTheSystemWhateverTheySchemeOrClick) {
    launchOnCatalog();
    const char* commands[] = {
        "{go: 'tg://resolve?domain=player'}",
        "{go: 'mailto:player@player.example'}",
        "{link: 'tg://resolve?domain=clicked'}",
        "{link: 'mailto:clicked@player.example'}",
        "{link: 'tavrinetest:from-a-frame'}",
        "{frame: 'tg://join?invite=abc'}",
        // A frame's own web navigation comes last: the frame's next document
        // hears no more commands.
        "{go: 'https://foreign.example/landing.html?script-in-frame'}",
    };
    for (const char* command : commands) tellFrame("player", command);
    tellFrame("companion", "{link: 'https://foreign.example/landing.html?clicked-in-frame'}");
    run("var f = document.createElement('iframe'); f.src = 'mailto:site@tavrine.example'; "
        "document.body.appendChild(f)");
    EXPECT_TRUE(waitFor([&] { return requested(kForeignHost, "/landing.html?script-in-frame"); }, 10))
        << "a frame's own web navigation loads";
    EXPECT_TRUE(waitFor([&] { return requested(kForeignHost, "/landing.html?clicked-in-frame"); }, 10))
        << "and so does a link clicked in a frame";
    settle(1);
    EXPECT_TRUE(opener->requests.empty()) << opener->requests.front().first;
    EXPECT_TRUE(launchedAddresses().empty());
    EXPECT_EQ(address(), kCatalog);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(RealWebTest, SiteLinksWithCharactersStrictParsingRefusesLoadInsideAsWritten) {
    launchOnCatalog();
    struct Case {
        const char* link;
        const char* shown;  // as WebKit writes it
        const char* title;
    };
    const Case cases[] = {
        {"genre", "https://app.tavrine.example/landing.html?genre[]=action&genre[]=drama&sort={new}&q=^", "landing"},
        {"pipe", "https://app.tavrine.example/a|b.html", "pipe"},
        // The loopback server refuses this query, as a strict server would; the app still loads it inside.
        {"bad-escape", "https://app.tavrine.example/landing.html?q=100%zz", nullptr},
        {"fragment", "https://app.tavrine.example/landing.html?f#list[1]", "landing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        run(std::string("document.getElementById('") + c.link + "').click()");
        EXPECT_TRUE(waitFor([&] { return address() == c.shown && !shown.empty() && shown.back() == c.shown; }, 10))
            << address();
        if (c.title) {
            EXPECT_TRUE(pageLoaded(std::string("document.title === '") + c.title + "'"));
        }
        run(std::string("location.href = '") + kCatalog + "'");
        ASSERT_TRUE(pageLoaded("document.title === 'catalog'"));
    }
    EXPECT_TRUE(opener->requests.empty());

    // The Telegram translation reads the same query items the engine sends.
    run("document.getElementById('share').click()");
    ASSERT_TRUE(waitFor([&] { return !opener->requests.empty(); }, 10));
    EXPECT_EQ(opener->requests[0].first,
              "tg://msg_url?url=https%3A%2F%2Fapp.tavrine.example%2Flist%3Fgenre%5B%5D%3Daction&text=%7Bx%7D");
}

TEST_F(RealWebTest, AForeignMainFrameNavigationIsRefusedBeforeItsRequestLeavesAndOpenedAtOnce) {
    launchOnCatalog();
    struct Case {
        const char* what;
        const char* script;
        const char* opened;
    };
    const Case cases[] = {
        {"a link", "document.getElementById('silent').click()", "https://silent.example/watch?v=1"},
        {"a form", "document.getElementById('outside').submit()", "https://silent.example/submit"},
        {"a script", "location.href = 'https://silent.example/script?a[]=1'",
         "https://silent.example/script?a%5B%5D=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetLaunchedAddresses();
        const auto begun = std::chrono::steady_clock::now();
        run(c.script);
        // The host never answers: an app that waited on it would open nothing.
        ASSERT_TRUE(waitFor([&] { return !launchedAddresses().empty(); }, 10));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        RecordProperty(std::string("seconds_to_open_") + c.what, std::to_string(seconds));
        EXPECT_EQ(launched(1), std::vector<std::string>{c.opened});
        EXPECT_EQ(address(), kCatalog);
        EXPECT_TRUE(pageLoaded("document.title === 'catalog'")) << "the page stays as it was";
    }
    EXPECT_FALSE(reached(kSilentHost)) << "no request, not even a tunnel, went to the refused host";
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{});
}

TEST_F(RealWebTest, NoForeignDocumentEverShowsAfterAPageWhoseFramesNavigateHundredsOfTimes) {
    launchOnCatalog();
    run("var f = document.createElement('iframe'); f.id = 'ads'; f.src = 'https://ads.example/slot.html?0';"
        "document.body.appendChild(f)");
    ASSERT_TRUE(pageLoaded("events.some(function (e) { return e.adsDone === 200; })")) << lastAsked(kAdsHost);
    EXPECT_TRUE(requested(kAdsHost, "/slot.html?200"));

    run("location.href = 'https://foreign.example/landing.html?after-ads'");
    EXPECT_EQ(launched(1), std::vector<std::string>{"https://foreign.example/landing.html?after-ads"});
    EXPECT_FALSE(requested(kForeignHost, "/landing.html?after-ads"));
    EXPECT_TRUE(opener->requests.size() == 1) << "the ad frames' own schemes went nowhere";
    for (const auto& uri : shown) EXPECT_TRUE(uri.starts_with("https://app.tavrine.example/")) << uri;
    EXPECT_EQ(address(), kCatalog);
}

TEST_F(RealWebTest, EveryHopOfAMainFrameRedirectChainIsDecided) {
    launchOnCatalog();
    const std::string site = "https://app.tavrine.example/landing.html?";
    const std::string foreign = "https://foreign.example/landing.html?hop";
    struct Case {
        const char* what;
        std::string start;
        std::string opened;      // empty: loads inside
        std::string neverAsked;  // an address that must not be requested
    };
    const Case cases[] = {
        {"site to site to site", redirect(kSiteHost, redirect(kSiteHost, site + "chain")), "", ""},
        {"site to foreign", redirect(kSiteHost, foreign), foreign, "/landing.html?hop"},
        {"a foreign short link onto the site", redirect(kShortHost, site + "short"),
         redirect(kShortHost, site + "short"), "/landing.html?short"},
        {"site to site to foreign to site",
         redirect(kSiteHost, redirect(kSiteHost, redirect(kForeignHost, site + "end"))),
         redirect(kForeignHost, site + "end"), "/landing.html?end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetLaunchedAddresses();
        this->site->forgetSeenRequests();
        run("location.href = '" + c.start + "'");
        if (c.opened.empty()) {
            EXPECT_TRUE(waitFor([&] { return address() == site + "chain"; }, 10)) << address();
            EXPECT_TRUE(pageLoaded("document.title === 'landing'"));
            settle(0.3);
            EXPECT_TRUE(launchedAddresses().empty());
            run(std::string("location.href = '") + kCatalog + "'");
            ASSERT_TRUE(pageLoaded("document.title === 'catalog'"));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !opener->requests.empty(); }, 10));
        EXPECT_EQ(opener->requests.back().first, c.opened);
        // The view names the refused hop while it stops; the page never changed.
        EXPECT_TRUE(waitFor([&] { return address() == kCatalog; }, 10)) << address();
        EXPECT_TRUE(pageLoaded("document.title === 'catalog'"));
        for (const auto& request : this->site->seenRequests()) EXPECT_NE(request.target, c.neverAsked) << request;
        opener->requests.clear();
    }
    EXPECT_FALSE(reached(kShortHost)) << "the short link's own host was never contacted";
    for (const auto& uri : shown) EXPECT_TRUE(uri.starts_with("https://app.tavrine.example/")) << uri;
}

TEST_F(RealWebTest, ANewWindowPostLoadsInTheSameViewWithItsMethodAndBody) {
    launchOnCatalog();
    GListModel* toplevels = gtk_window_get_toplevels();
    const guint windows = g_list_model_get_n_items(toplevels);
    run("document.getElementById('new-window-go').click()");
    const std::string target = "https://app.tavrine.example/__test/status?code=200&body=posted";
    ASSERT_TRUE(waitFor([&] { return address() == target; }, 10)) << address();
    ASSERT_TRUE(pageLoaded("document.body.textContent === 'posted'"));
    std::vector<site::SeenRequest> posts;
    for (const auto& request : site->seenRequests())
        if (request.method != "CONNECT") posts.push_back(request);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front(),
              (site::SeenRequest{kSiteHost, "POST", "/__test/status?code=200&body=posted", "a=b&c=%D0%B4%D0%B0"}));
    EXPECT_EQ(g_list_model_get_n_items(toplevels), windows) << "no second window";
}

TEST_F(RealWebTest, AStartRequestThatIsNeverAnsweredTimesOutIntoTheOfflineAlert) {
    struct Diversion {
        site::SiteServer* server;
        ~Diversion() { server->divert(kSiteHost, "/app", ""); }
    } hang{site};
    site->divert(kSiteHost, "/app", "hang");
    launch();
    // The app's own request again, with a short time-out of its own.
    UrlRequest request;
    request.url = startAddress();
    request.timeoutSeconds = 1;
    controller->webView->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }, 10)) << "the offline alert";
    EXPECT_EQ(labelTexts(alert()), std::vector<std::string>{"Нет связи с сервером"});

    site->divert(kSiteHost, "/app", "");
    g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked");
    EXPECT_TRUE(pageLoaded("document.title === 'catalog'"));
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(RealWebTest, TheCameraGoesToTheSitesFramesAndNeverToAForeignOne) {
    launchOnCatalog();
    ASSERT_TRUE(pageLoaded("events.some(function (e) { return e.ready === 'media.tavrine.example'; })"));
    auto answered = [&](const std::string& host) {
        return "events.some(function (e) { return e.camera === '" + host + "'; })";
    };
    auto granted = [&](const std::string& host) {
        return evaluate("events.filter(function (e) { return e.camera === '" + host + "'; }).pop().granted");
    };
    tellFrame("player", "{camera: true}");
    ASSERT_TRUE(pageLoaded(answered(kPlayerHost)));
    EXPECT_EQ(granted(kPlayerHost), JsValue(false)) << "a foreign frame the site delegated capture to";
    tellFrame("companion", "{camera: true}");
    ASSERT_TRUE(pageLoaded(answered(kCompanionHost)));
    EXPECT_EQ(granted(kCompanionHost), JsValue(true)) << "a frame of the site";

    // Both at once: whichever request the engine puts to the app, the foreign frame is never granted.
    run("events.length = 0");
    tellFrame("companion", "{camera: true}");
    tellFrame("player", "{camera: true}");
    ASSERT_TRUE(pageLoaded(answered(kPlayerHost) + " && " + answered(kCompanionHost)));
    EXPECT_EQ(granted(kPlayerHost), JsValue(false));
}

}  // namespace
}  // namespace tavrine::engine
