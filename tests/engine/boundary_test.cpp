// The desktop boundary against a hostile page: nothing leaves the app unless
// the user tapped, nothing of another origin takes its screen, and only the
// bridge's saves write files. Ad frames here act on their own, from timers
// and load scripts, as real ones do; the user's taps are real pointer clicks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "support/app_launch.hpp"
#include "support/desktop.hpp"
#include "support/processes.hpp"
#include "platform/gtk/wire/extension_setup.hpp"

namespace tavrine::engine {
namespace {

constexpr const char* kStart = "https://app.tavrine.example/app";

// A page of the site holding whatever else the test puts in it.
std::string sitePage(const std::string& title, const std::string& body) {
    return "<!doctype html><meta charset=utf-8><title>" + title + "</title><body style='margin:0'>" + body;
}

// An ad frame's page: its script runs a moment after load, with no tap.
std::string adPage(const std::string& script) {
    return "<!doctype html><body><script>setTimeout(function () {" + script + "}, 300);</script>";
}

class BoundaryTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        forgetLaunchedAddresses();
    }
    void TearDown() override {
        if (controller) g_signal_handlers_disconnect_by_data(webView(), this);
        AppTest::TearDown();
    }
    // Launches on the start page and records every page the main frame shows.
    void launchOn(const std::string& body) {
        servePage(kSiteHost, "/app/index.html", sitePage("start", body));
        launch();
        g_signal_connect(webView(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                             if (event == WEBKIT_LOAD_COMMITTED)
                                 static_cast<BoundaryTest*>(data)->shown.push_back(webkit_web_view_get_uri(v));
                         }),
                         this);
        ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    }
    // Nothing left the app and the site's page still holds the screen.
    void expectNothingLeftAndStillOnTheSite() {
        EXPECT_TRUE(opener->requests.empty()) << opener->requests.front().first;
        EXPECT_TRUE(launchedAddresses().empty()) << launchedAddresses().front();
        EXPECT_EQ(address(), kStart);
        EXPECT_EQ(evaluate("document.title"), "start");
        for (const auto& page : shown) EXPECT_EQ(page, kStart) << "the main frame showed another page";
    }

    // Counts the web view's web-process deaths from now on.
    void countWebProcessDeaths() {
        g_signal_connect(webView(), "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                             ++static_cast<BoundaryTest*>(data)->webProcessDeaths;
                         }),
                         this);
    }
    std::vector<std::string> sortedLaunches() const {
        auto launched = launchedAddresses();
        std::sort(launched.begin(), launched.end());
        return launched;
    }

    std::vector<std::string> shown;  // after the start page
    int webProcessDeaths = 0;
};

TEST_F(BoundaryTest, AnotherOriginsBlobNeverTakesTheMainFrame) {
    const std::string blob = "URL.createObjectURL(new Blob(['<title>phish</title>Войти'], {type: 'text/html'}))";
    servePage(kAdsHost, "/script.html", adPage("top.location = " + blob + ";"));
    servePage(kAdsHost, "/link.html",
              adPage("var a = document.createElement('a'); a.href = " + blob +
                     "; a.target = '_top'; document.body.appendChild(a); a.click();"));
    launchOn("<iframe sandbox='allow-scripts allow-top-navigation' src='https://ads.example/script.html'></iframe>"
             "<iframe sandbox='allow-scripts allow-top-navigation' src='https://ads.example/link.html'></iframe>");
    settle(3);
    expectNothingLeftAndStillOnTheSite();
}

// A frame's own listeners run after the app's and can change where its link
// or form goes: its word never decides for the main frame.
TEST_F(BoundaryTest, NoFrameSpeaksForTheMainFrameWhateverItsLinkOrFormSays) {
    const std::map<std::string, std::string> attacks = {
        {"/target-removed.html",
         "['tavrinetest:spoofed', 'https://foreign.example/spoofed'].forEach(function (x) {"
         " var a = document.createElement('a'); a.href = x; a.target = '_top'; document.body.appendChild(a);"
         " a.addEventListener('click', function () { a.removeAttribute('target'); }); a.click(); });"},
        {"/href-changed.html",
         "var a = document.createElement('a'); a.href = 'https://app.tavrine.example/app'; a.target = '_top';"
         " document.body.appendChild(a);"
         " a.addEventListener('click', function () { a.href = 'tavrinetest:changed'; }); a.click();"},
        {"/target-added.html",
         "var a = document.createElement('a'); a.href = 'tavrinetest:added'; document.body.appendChild(a);"
         " a.addEventListener('click', function () { a.target = '_top'; }); a.click();"},
        {"/form-retargeted.html",
         "var f = document.createElement('form'); f.method = 'get'; f.action = 'https://foreign.example/form';"
         " document.body.appendChild(f);"
         " f.addEventListener('submit', function () { f.target = '_top'; }); f.requestSubmit();"},
    };
    std::string frames;
    for (const auto& [path, script] : attacks) {
        servePage(kAdsHost, path, adPage(script));
        frames += "<iframe sandbox='allow-scripts allow-forms allow-top-navigation' src='https://ads.example" + path +
                  "'></iframe>";
    }
    launchOn(frames);
    settle(3);
    expectNothingLeftAndStillOnTheSite();
}

TEST_F(BoundaryTest, ScriptsAndRefreshesDoNotSendTheUserOutButATapDoes) {
    servePage(kSiteHost, "/refresh.html",
              "<!doctype html><meta http-equiv=refresh content='0;url=https://foreign.example/refreshed'>"
              "<title>refresh</title>");
    launchOn("<a id=foreign href='https://foreign.example/landing.html?tapped' style='display:block;height:80px'>"
             "foreign</a><a id=telegram href='https://t.me/velmora_news' style='display:block;height:80px'>tg</a>"
             "<iframe src='https://ads.example/timer.html'></iframe>"
             "<script>setTimeout(function () { location.href = 'https://foreign.example/timer'; }, 300);"
             "setTimeout(function () { window.open('https://foreign.example/popup'); }, 400);</script>");
    servePage(kAdsHost, "/timer.html", adPage("top.location = 'https://foreign.example/ad';"));
    settle(2);
    expectNothingLeftAndStillOnTheSite();

    // The site's own page whose meta refresh sends it away.
    evaluate("location.href = '/refresh.html'; true");
    ASSERT_TRUE(pageLoaded("document.title === 'refresh'"));
    settle(2);
    EXPECT_TRUE(launchedAddresses().empty());
    EXPECT_EQ(evaluate("document.title"), "refresh");
    evaluate("history.back(); true");
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    shown.clear();

    ASSERT_TRUE(tap("#foreign"));
    ASSERT_TRUE(waitFor([&] { return !launchedAddresses().empty(); }, 5)) << "a tap still opens at once";
    EXPECT_EQ(launchedAddresses(), std::vector<std::string>{"https://foreign.example/landing.html?tapped"});
    forgetLaunchedAddresses();
    // Nothing claims tg:, so the web link follows the deep link.
    ASSERT_TRUE(tap("#telegram"));
    ASSERT_TRUE(waitFor([&] { return !launchedAddresses().empty(); }, 5));
    EXPECT_EQ(launchedAddresses(), std::vector<std::string>{"https://t.me/velmora_news"});
    EXPECT_EQ(address(), kStart);
}

// Only the bridge's saves write files: no page or frame downloads one, by a
// link with a download attribute, a blob, a data address or an attachment.
TEST_F(BoundaryTest, NoPageOrFrameDownloadsAFile) {
    struct Watch {
        int started = 0;
        int failed = 0;
        std::vector<std::string> destinations;
    } watch;
    const std::string download =
        "function save(href, name) { var a = document.createElement('a'); a.href = href; a.download = name;"
        " document.body.appendChild(a); a.click(); }"
        "save('data:text/plain,hello', 'from-data.txt');"
        "save(URL.createObjectURL(new Blob(['hello'])), 'from-blob.txt');";
    servePage(kAdsHost, "/download.html", adPage(download));
    launchOn("<iframe src='https://ads.example/download.html'></iframe>"
             "<script>setTimeout(function () {" + download +
             "save('/__test/attachment?name=attached.txt', 'attached.txt'); }, 300);</script>");
    WebKitNetworkSession* session = webkit_web_view_get_network_session(webView());
    g_signal_connect(session, "download-started", G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* d, Watch* w) {
                         ++w->started;
                         g_signal_connect(d, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, Watch* w) {
                                              ++w->failed;
                                          }),
                                          w);
                         g_signal_connect(d, "created-destination",
                                          G_CALLBACK(+[](WebKitDownload*, char* where, Watch* w) {
                                              w->destinations.push_back(where);
                                          }),
                                          w);
                     }),
                     &watch);
    // The site's own link to an attachment, tapped by the user.
    evaluate("var a = document.createElement('a'); a.id = 'attachment'; a.textContent = 'file';"
             " a.style = 'display:block;height:80px'; a.href = '/__test/attachment?name=tapped.txt';"
             " document.body.prepend(a); true");
    ASSERT_TRUE(tap("#attachment"));
    settle(3);
    g_signal_handlers_disconnect_by_data(session, &watch);
    EXPECT_TRUE(watch.destinations.empty()) << watch.destinations.front();
    EXPECT_EQ(watch.failed, watch.started) << "every download the engine started was refused";
    const std::filesystem::path places[] = {g_get_home_dir(), g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)
                                                                  ? g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)
                                                                  : g_get_home_dir()};
    for (const auto& place : places)
        for (const char* name : {"from-data.txt", "from-blob.txt", "attached.txt", "tapped.txt"})
            EXPECT_FALSE(std::filesystem::exists(place / name)) << place / name;
    EXPECT_TRUE(launchedAddresses().empty());
}

// Site links written with what strict address parsing refuses, tapped by
// the user, load in the app as written.
TEST_F(BoundaryTest, TappedSiteLinksWithRawCharactersLoadAsWritten) {
    const char* paths[] = {"/a|b", "/list[1]", "/t{x}^y", "/p%zz", "/q?genre[]=a|b&s={1}^&p=100%"};
    std::string links;
    for (int i = 0; i < int(std::size(paths)); ++i)
        links += "<a id=l" + std::to_string(i) + " href='" + paths[i] + "' style='display:block;height:60px'>" +
                 paths[i] + "</a>";
    launchOn(links);
    for (int i = 0; i < int(std::size(paths)); ++i) {
        const std::string path = paths[i];
        SCOPED_TRACE(path);
        site->divert(kSiteHost, path.substr(0, path.find('?')), "status");
        const std::string before = address();
        ASSERT_TRUE(tap("#l" + std::to_string(i)));
        EXPECT_TRUE(waitFor([&] { return address() != before && address() != kStart; }, 10)) << address();
        EXPECT_EQ(address().rfind("https://app.tavrine.example/", 0), 0u) << address();
        evaluate("history.back(); true");
        ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    }
    EXPECT_TRUE(launchedAddresses().empty());
    EXPECT_EQ(alert(), nullptr);
}

// A site link whose server sends the main frame to a share or to a wrapped
// local file: the page the user was on stays, nothing is launched, and no
// process dies.
TEST_F(BoundaryTest, RedirectsToSharesAndWrappedFilesLeaveThePageAndEveryProcessAlone) {
    const std::pair<const char*, const char*> hops[] = {
        {"/to-source", "view-source:file:///etc/passwd"},
        {"/to-share", "smb://files.example/share"},
        {"/to-wrapped-share", "feed:smb://files.example/share"},
    };
    std::string links;
    for (const auto& [path, to] : hops) {
        site->divert(kSiteHost, path, std::string("redirect?to=") + to);
        links += std::string("<a id=") + (path + 1) + " href='" + path + "' style='display:block;height:60px'>" +
                 path + "</a>";
    }
    launchOn(links);
    countWebProcessDeaths();
    const auto processes = descendantsRunning("WebKitWebProcess");
    for (const auto& [path, to] : hops) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(tap(std::string("#") + (path + 1)));
        settle(2);
        ASSERT_EQ(webProcessDeaths, 0) << "the web process died";
        ASSERT_EQ(address(), kStart);
        EXPECT_EQ(evaluate("document.title"), "start");
    }
    expectNothingLeftAndStillOnTheSite();
    EXPECT_EQ(descendantsRunning("WebKitWebProcess"), processes);
    EXPECT_EQ(alert(), nullptr);
}

// A redirect to a local file is refused by WebKit's web process itself, whose
// report names the file, and WebKit's UI process then ends that process as
// one that asked for a file it was never given (see the design note): no
// code of the app's runs before. What the app keeps: nothing is launched,
// and the page the user was on comes back.
TEST_F(BoundaryTest, ARedirectToALocalFileLaunchesNothingAndThePageComesBack) {
    site->divert(kSiteHost, "/to-passwd", "redirect?to=file:///etc/passwd");
    launchOn("<a id=passwd href='/to-passwd' style='display:block;height:60px'>passwd</a>");
    ASSERT_TRUE(tap("#passwd"));
    settle(2);
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    EXPECT_EQ(address(), kStart);
    EXPECT_TRUE(opener->requests.empty()) << opener->requests.front().first;
    EXPECT_TRUE(launchedAddresses().empty()) << launchedAddresses().front();
    EXPECT_EQ(alert(), nullptr);
}

// A page's click handler asking for twenty windows and then leaving: one tap
// hands out one new window and the page's own navigation, as a browser's
// pop-up blocker allows, and the next tap as much again.
TEST_F(BoundaryTest, OneTapHandsOutOneWindowAndThePagesOwnNavigation) {
    launchOn("<button id=many style='display:block;height:80px'>many</button><script>"
             "document.getElementById('many').addEventListener('click', function () {"
             " for (var i = 0; i < 20; i++) window.open('https://foreign.example/popup' + i);"
             " location = 'https://foreign.example/away'; });</script>");
    const std::vector<std::string> expected = {"https://foreign.example/away", "https://foreign.example/popup0"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("tap " + std::to_string(round + 1));
        forgetLaunchedAddresses();
        opener->requests.clear();
        ASSERT_TRUE(tap("#many"));
        ASSERT_TRUE(waitFor([&] { return launchedAddresses().size() >= 2; }, 5));
        settle(2);
        EXPECT_EQ(sortedLaunches(), expected);
        EXPECT_EQ(opener->requests.size(), 2u);
        EXPECT_EQ(address(), kStart);
    }
}

// The site's own pages load however they were started: a script's click on
// a link written with characters strict parsing refuses is followed too.
TEST_F(BoundaryTest, ScriptsFollowSiteLinksWithRawCharacters) {
    const char* paths[] = {"/a|b", "/list[1]", "/t{x}^y"};
    std::string links;
    for (int i = 0; i < int(std::size(paths)); ++i)
        links += "<a id=l" + std::to_string(i) + " href='" + paths[i] + "'>" + paths[i] + "</a>";
    launchOn(links);
    for (int i = 0; i < int(std::size(paths)); ++i) {
        const std::string path = paths[i];
        SCOPED_TRACE(path);
        site->divert(kSiteHost, path, "status");
        // Later than WebKit carries a script's gesture on: nobody tapped.
        evaluate("setTimeout(function () { document.getElementById('l" + std::to_string(i) +
                 "').click(); }, 1500); true");
        EXPECT_TRUE(waitFor([&] { return address() != kStart; }, 10)) << "the link was not followed";
        EXPECT_EQ(address().rfind("https://app.tavrine.example/", 0), 0u) << address();
        evaluate("history.back(); true");
        ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    }
    EXPECT_TRUE(launchedAddresses().empty());
    EXPECT_EQ(alert(), nullptr);
}

// A tapped site link whose server sends the user to Telegram, while an ad
// frame navigates between the tap's decision and the start of its load: the
// load keeps its tap.
TEST_F(BoundaryTest, AFramesNavigationDoesNotTakeATappedLoadsTap) {
    site->divert(kSiteHost, "/go", "redirect?to=https://t.me/velmora_news");
    servePage(kAdsHost, "/slot.html", "<!doctype html><title>slot</title>");
    launchOn("<a id=go href='/go' style='display:block;height:80px'>go</a>"
             "<iframe id=ad src='https://ads.example/slot.html'></iframe><script>"
             "document.getElementById('go').addEventListener('click', function () {"
             " var ad = document.getElementById('ad');"
             " [0, 0, 1, 2, 3, 5].forEach(function (ms, i) { setTimeout(function () {"
             " ad.src = 'https://ads.example/slot.html?' + i; }, ms); }); });</script>");
    ASSERT_TRUE(tap("#go"));
    ASSERT_TRUE(waitFor([&] { return !launchedAddresses().empty(); }, 10)) << "the tapped link was dropped";
    settle(1);
    EXPECT_EQ(launchedAddresses(), std::vector<std::string>{"https://t.me/velmora_news"});
    EXPECT_EQ(address(), kStart);
}

// The extension's folder reached through a symbolic link, as a prefix under
// a home folder that is a link is: the web processes still load it, so the
// page has its bridge and the main frame its gate.
TEST_F(BoundaryTest, TheExtensionIsFoundThroughASymbolicLink) {
    const auto real = folder / "real" / "lib" / "tavrine";
    std::filesystem::create_directories(real);
    std::filesystem::copy_file(std::filesystem::path(TAVRINE_TEST_EXTENSION_DIR) /
                                   wire::ExtensionSetup::kModuleFileName,
                               real / wire::ExtensionSetup::kModuleFileName);
    std::filesystem::create_directory_symlink(folder / "real", folder / "home");
    auto options = deviceOptions();
    options.extensionDirectory = folder / "home" / "lib" / "tavrine";
    std::vector<std::string> told;
    options.brokenInstallation = [&](const std::string& problem) { told.push_back(problem); };
    servePage(kSiteHost, "/app/index.html", sitePage("start", ""));
    launch(std::move(options));
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    evaluate("window.Deruzar.immersive(true); true");
    EXPECT_TRUE(waitFor([&] { return controller->immersive; }, 10)) << "the page's bridge is dead";
    EXPECT_TRUE(told.empty()) << told.front();
}

// A web process that runs without the extension would show the site with
// no bridge and no main-frame gate: the app shows nothing of it and says so.
TEST_F(BoundaryTest, AWebProcessWithoutTheExtensionShowsNothingAndIsReported) {
    std::filesystem::create_directories(folder / "no-extension");
    auto options = deviceOptions();
    options.extensionDirectory = folder / "no-extension";
    std::vector<std::string> told;
    options.brokenInstallation = [&](const std::string& problem) { told.push_back(problem); };
    servePage(kSiteHost, "/app/index.html", sitePage("start", ""));
    launch(std::move(options));
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }, 20)) << "nobody was told";
    EXPECT_NE(told.front().find("extension"), std::string::npos) << told.front();
    settle(1);
    EXPECT_NE(evaluate("document.title"), JsValue("start")) << "the page shows without its gate";
    EXPECT_TRUE(launchedAddresses().empty());
}

// A frame of another host posting huge messages: they are dropped unread, and
// the app keeps nothing of them.
TEST_F(BoundaryTest, AHostileFramesHugeMessagesLeaveNoMemoryBehind) {
    servePage(kAdsHost, "/flood.html",
              adPage("var big = 'x'.repeat(48 << 20);"
                     "for (var i = 0; i < 4; i++) window.webkit.messageHandlers.anime.postMessage({t: 'chunk', "
                     "id: 'a', data: big});"
                     "parent.postMessage('flooded', '*');"));
    launchOn("<script>addEventListener('message', function (e) { if (e.data === 'flooded') document.title = "
             "'flooded'; });</script>");
    auto resident = [] {
        std::ifstream statm("/proc/self/statm");
        long size = 0, pages = 0;
        statm >> size >> pages;
        return pages * sysconf(_SC_PAGESIZE) / double(1 << 20);
    };
    settle(1);
    const double before = resident();
    evaluate("var f = document.createElement('iframe'); f.src = 'https://ads.example/flood.html';"
             " document.body.appendChild(f); true");
    ASSERT_TRUE(pageLoaded("document.title === 'flooded'"));
    settle(3);
    EXPECT_LT(resident() - before, 24) << "MiB kept after 4 messages of 48 MiB";
    EXPECT_TRUE(controller->saves.empty());
}

}  // namespace
}  // namespace tavrine::engine
