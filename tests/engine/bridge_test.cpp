// The page bridge in the real engine: every page message is attributed to the
// frame that posted it, as that frame was when its handler was installed, and
// only while the document it was installed for is the one its frame shows.
#include <map>

#include "bridge/bridge_script.hpp"
#include "platform/gtk/desktop_web_view.hpp"
#include "platform/gtk/rules/page_json.hpp"
#include "support/app_launch.hpp"
#include "support/pick_folder.hpp"

namespace tavrine::engine {
namespace {

class Recorder : public ScriptMessageHandler {
public:
    void didReceiveScriptMessage(const ScriptMessage& message) override { messages.push_back(message); }
    bool has(const std::string& key, const JsValue& value) const {
        for (const auto& m : messages)
            if (m.body.is_object() && m.body.contains(key) && m.body[key] == value) return true;
        return false;
    }
    std::vector<ScriptMessage> messages;
};

// One web view in a window, configured as the app configures it: the bridge
// script in the main frame and the handler "anime".
class BridgeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        device = std::make_unique<gtk::DesktopDevice>(deviceOptions());
        WebViewConfiguration configuration;
        configuration.userContentController = std::make_shared<UserContentController>();
        configuration.userContentController->addUserScript(UserScript{std::string(bridgeScript())});
        configuration.userContentController->addScriptMessageHandler(recorder, "anime");
        view = std::static_pointer_cast<gtk::DesktopWebView>(device->services().webEngine->makeWebView(configuration));
        window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 600);
        gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view->widget()));
        gtk_window_present(GTK_WINDOW(window));
    }
    void TearDown() override {
        gtk_window_destroy(GTK_WINDOW(window));
        view.reset();
        device.reset();
        EngineTest::TearDown();
    }
    void load(const std::string& url) {
        UrlRequest request;
        request.url = Url::parse(url);
        view->loadRequest(request);
    }
    const ScriptMessage* from(const std::string& name) const {
        for (const auto& m : recorder->messages)
            if (m.body.is_object() && m.body.value("from", "") == name) return &m;
        return nullptr;
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<gtk::DesktopDevice> device;
    std::shared_ptr<gtk::DesktopWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(BridgeTest, EachMessageCarriesTheAddressOfTheFrameThatPostedIt) {
    load("https://app.tavrine.example/bridge.html");
    ASSERT_TRUE(waitFor([&] { return from("main") && from("site"); }));
    settle(1);

    const ScriptMessage* main = from("main");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->frameInfo.isMainFrame);
    EXPECT_EQ(main->frameInfo.request.url->text(), "https://app.tavrine.example/bridge.html");
    EXPECT_EQ(main->body["deruzar"], "object") << "the bridge object lives in the main frame";

    const ScriptMessage* companion = from("site");
    EXPECT_FALSE(companion->frameInfo.isMainFrame);
    EXPECT_EQ(companion->frameInfo.request.url->text(), "https://media.tavrine.example/frame.html?site");
    EXPECT_EQ(companion->body["deruzar"], "undefined") << "frames inside the page get no bridge object";

    // A frame of another host, or with no address of its own, speaks for
    // nobody the app listens to: its messages are dropped before they are read.
    for (const char* other : {"foreign", "srcdoc", "data", "blank"}) EXPECT_EQ(from(other), nullptr) << other;
    EXPECT_EQ(recorder->messages.size(), 2u + (recorder->has("blankHasNoHandler", true) ? 1 : 0));
}

// A handler kept from a document its frame has left stays dead: after the
// frame moved on to another page of the site or to a foreign one, or was
// removed from the page. The frames' own documents post as ever, and so does
// a page loaded into a frame whose empty first document was looked at.
TEST_F(BridgeTest, AHandlerKeptFromADocumentItsFrameHasLeftStaysDead) {
    load("https://app.tavrine.example/kept.html");
    ASSERT_TRUE(waitFor([&] { return recorder->has("done", true); }));
    for (const char* own : {"navigated", "navigated-next", "foreign", "removed", "after-blank"})
        EXPECT_NE(from(own), nullptr) << own;
    EXPECT_EQ(from("foreign-next"), nullptr) << "the foreign document's own messages are not read";
    EXPECT_TRUE(recorder->has("blankHandler", "object"));
    for (const char* kept : {"kept navigated", "kept foreign", "kept removed"}) EXPECT_EQ(from(kept), nullptr) << kept;
}

// Back and Forward show a page again, restored from the back-forward cache
// (`pageshow` with `persisted` true) or loaded afresh without it. Either way
// its bridge works: the page's calls take effect, a whole save included.
class HistoryTest : public AppTest, public ::testing::WithParamInterface<bool> {
protected:
    // WebKit keeps the cache model for the whole program, whichever context
    // sets it: each test sets its own and leaves the default behind.
    void TearDown() override {
        if (controller) setCacheModel(WEBKIT_CACHE_MODEL_WEB_BROWSER);
        AppTest::TearDown();
    }
    void setCacheModel(WebKitCacheModel model) {
        WebKitWebView* view = std::static_pointer_cast<gtk::DesktopWebView>(controller->webView)->widget();
        webkit_web_context_set_cache_model(webkit_web_view_get_context(view), model);
    }
};

TEST_P(HistoryTest, APageShownAgainByBackOrForwardKeepsItsBridge) {
    const bool cached = GetParam();
    const std::string shows =
        "<script>window.shows = []; addEventListener('pageshow', function (e) { shows.push(e.persisted); });</script>";
    servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "save.html") + shows);
    servePage(kSiteHost, "/app/next.html", "<!doctype html><title>next</title>" + shows);
    auto chooser = std::make_shared<PickFolder>(folder);
    auto options = deviceOptions();
    options.exportChooser = chooser;
    launch(options);
    // Without the cache WebKit keeps no page it left: the cache model of a
    // document viewer gives the cache no room.
    setCacheModel(cached ? WEBKIT_CACHE_MODEL_WEB_BROWSER : WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    ASSERT_TRUE(pageLoaded("document.title === 'save'"));
    const JsValue shownAgain = cached ? "false,true" : "false";
    // How the page shown came, for a wait that ran out.
    auto howShown = [&] {
        auto now = evaluate("window.shows.join()");
        return std::string("; its pageshow events: ").append(now ? now->dump() : "unread");
    };

    evaluate("location.href = '/app/next.html'; true");
    ASSERT_TRUE(pageLoaded("document.title === 'next'"));
    evaluate("history.back(); true");
    ASSERT_TRUE(pageLoaded("document.title === 'save' && window.shows.length === " + std::string(cached ? "2" : "1")))
        << howShown();
    EXPECT_EQ(evaluate("window.shows.join()"), shownAgain);

    evaluate("window.Deruzar.immersive(true); true");
    EXPECT_TRUE(waitFor([&] { return controller->immersive; }));
    ASSERT_EQ(evaluate("save('back.bin', 64 * 1024, 16 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    EXPECT_TRUE(toastShows("Файл сохранён: back.bin"));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"back.bin"});
    EXPECT_EQ(std::filesystem::file_size(folder / "back.bin"), 64u * 1024);

    evaluate("history.forward(); true");
    ASSERT_TRUE(pageLoaded("document.title === 'next' && window.shows.length === " + std::string(cached ? "2" : "1")))
        << howShown();
    EXPECT_EQ(evaluate("window.shows.join()"), shownAgain);
    evaluate("window.Deruzar.immersive(false); true");
    EXPECT_TRUE(waitFor([&] { return !controller->immersive; }));
}

INSTANTIATE_TEST_SUITE_P(BackForwardCache, HistoryTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Used" : "Off"; });

TEST_F(BridgeTest, ThousandsOfMessagesArriveInPostingOrder) {
    constexpr int kCount = 5000;
    load("https://app.tavrine.example/order.html?" + std::to_string(kCount));
    ASSERT_TRUE(waitFor([&] { return recorder->has("done", true); }));
    ASSERT_EQ(recorder->messages.size(), kCount + 1u);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(recorder->messages[i].body["n"], i) << "at " << i;
}

// What the app receives is what JSON.stringify makes of the posted value,
// whichever way the web process writes it: plain records of ASCII text
// straight into bytes, anything else (escapes, text beyond ASCII, unpaired
// surrogates, nesting, toJSON, getters) as JSON.stringify writes it. A value
// JSON cannot carry throws to the page, and nothing of it arrives.
TEST_F(BridgeTest, EveryMessageArrivesAsJsonStringifyWritesIt) {
    load("https://app.tavrine.example/values.html");
    ASSERT_TRUE(waitFor([&] { return recorder->has("done", true); }));
    const JsValue& done = recorder->messages.back().body;
    EXPECT_EQ(done["threw"], true) << "the cyclic value threw to the page";
    EXPECT_EQ(done["reads"], 1) << "a getter is read once, as JSON.stringify reads it";
    const auto& texts = done["texts"];
    ASSERT_EQ(recorder->messages.size(), texts.size() + 1) << "one message per value, none for the cyclic one";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto expected = gtk::parsePageJson(texts[i].get<std::string>());
        ASSERT_TRUE(expected) << texts[i];
        EXPECT_EQ(recorder->messages[i].body, *expected) << "value " << i << ": " << texts[i];
    }
}

}  // namespace
}  // namespace tavrine::engine
