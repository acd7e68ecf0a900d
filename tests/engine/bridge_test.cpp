// The page bridge in the real engine: every page message is attributed to the
// frame that posted it, as that frame was when its handler was installed.
#include <map>

#include "bridge/bridge_script.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "support/engine_fixture.hpp"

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
        device = std::make_unique<gtk::GtkDevice>(deviceOptions());
        WebViewConfiguration configuration;
        configuration.userContentController = std::make_shared<UserContentController>();
        configuration.userContentController->addUserScript(UserScript{std::string(bridgeScript())});
        configuration.userContentController->addScriptMessageHandler(recorder, "anime");
        view = std::static_pointer_cast<gtk::GtkWebView>(device->engine->makeWebView(configuration));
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
    std::unique_ptr<gtk::GtkDevice> device;
    std::shared_ptr<gtk::GtkWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(BridgeTest, EachMessageCarriesTheAddressOfTheFrameThatPostedIt) {
    load("https://app.tavrine.example/bridge.html");
    ASSERT_TRUE(waitFor([&] { return from("site") && from("foreign") && from("srcdoc") && from("data"); }));
    settle(0.5);

    const ScriptMessage* main = from("main");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->frameInfo.isMainFrame);
    EXPECT_EQ(main->frameInfo.request.url->text(), "https://app.tavrine.example/bridge.html");
    EXPECT_EQ(main->body["deruzar"], "object") << "the bridge object lives in the main frame";

    const ScriptMessage* companion = from("site");
    EXPECT_FALSE(companion->frameInfo.isMainFrame);
    EXPECT_EQ(companion->frameInfo.request.url->text(), "https://media.tavrine.example/frame.html?site");
    EXPECT_EQ(companion->body["deruzar"], "undefined") << "frames inside the page get no bridge object";

    EXPECT_EQ(from("foreign")->frameInfo.request.url->host(), "foreign.example");
    // Frames without an address of their own speak for no host at all.
    for (const char* hostless : {"srcdoc", "data", "blank"}) {
        const ScriptMessage* m = from(hostless);
        if (!m) continue;  // a frame that got no handler posts nothing
        // A data: address that is not a valid URI reaches the app as none.
        const auto& url = m->frameInfo.request.url;
        EXPECT_FALSE(url && url->host().has_value()) << hostless;
        EXPECT_FALSE(m->frameInfo.isMainFrame) << hostless;
    }
    EXPECT_TRUE(from("blank") || recorder->has("blankHasNoHandler", true));
}

TEST_F(BridgeTest, AHandlerKeptFromAFramesEarlierDocumentIsDropped) {
    load("https://app.tavrine.example/stale.html");
    ASSERT_TRUE(waitFor([&] { return recorder->has("done", true); }));
    EXPECT_NE(from("before"), nullptr);
    EXPECT_NE(from("after"), nullptr);
    EXPECT_EQ(from("kept"), nullptr) << "the kept handler belonged to a document the frame has left";
}

TEST_F(BridgeTest, ThousandsOfMessagesArriveInPostingOrder) {
    constexpr int kCount = 5000;
    load("https://app.tavrine.example/order.html?" + std::to_string(kCount));
    ASSERT_TRUE(waitFor([&] { return recorder->has("done", true); }));
    ASSERT_EQ(recorder->messages.size(), kCount + 1u);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(recorder->messages[i].body["n"], i) << "at " << i;
}

}  // namespace
}  // namespace tavrine::engine
