// The web view's delegate calls and the device's presentation in the real
// engine, each checked against a recording delegate.
#include "platform/gtk/desktop_web_view.hpp"
#include "support/engine_fixture.hpp"

namespace tavrine::engine {
namespace {

struct Recorder : ScriptMessageHandler {
    void didReceiveScriptMessage(const ScriptMessage& message) override { bodies.push_back(message.body); }
    const JsValue* find(const std::string& key) const {
        for (const auto& body : bodies)
            if (body.is_object() && body.contains(key)) return &body;
        return nullptr;
    }
    std::vector<JsValue> bodies;
};

// Plays the app's part: records what the engine asks and answers as told.
struct Delegate : NavigationDelegate, UIDelegate {
    void decidePolicyForNavigationAction(const NavigationAction& action,
                                         std::function<void(NavigationActionPolicy)> decide) override {
        actions.push_back(action);
        auto host = action.request.url ? action.request.url->host().value_or("") : "";
        bool foreign = !host.ends_with(".tavrine.example");
        bool mainOrNew = !action.targetFrame || action.targetFrame->isMainFrame;
        decide(foreign && mainOrNew ? NavigationActionPolicy::cancel : NavigationActionPolicy::allow);
    }
    void didFinishNavigation() override { ++finished; }
    void didFailProvisionalNavigation(const LoadError& error) override { failures.push_back(error); }
    void webContentProcessDidTerminate() override { ++terminations; }
    std::shared_ptr<WebView> createWebView(const NavigationAction& action) override {
        created.push_back(action);
        return nullptr;
    }
    void runJavaScriptAlertPanel(const std::string& message, const FrameInfo&, std::function<void()> done) override {
        dialogs.push_back(message);
        pendingAlert = std::move(done);
    }
    void runJavaScriptConfirmPanel(const std::string& message, const FrameInfo&,
                                   std::function<void(bool)> done) override {
        dialogs.push_back(message);
        pendingConfirm = std::move(done);
    }
    void requestMediaCapturePermission(const SecurityOrigin& origin, const FrameInfo&, MediaCaptureType,
                                       std::function<void(PermissionDecision)> decide) override {
        mediaOrigins.push_back(origin.host);
        decide(origin.host == kSiteHost ? PermissionDecision::grant : PermissionDecision::deny);
    }

    std::vector<NavigationAction> actions;
    std::vector<NavigationAction> created;
    int finished = 0;
    std::vector<LoadError> failures;
    std::vector<std::string> dialogs;
    std::function<void()> pendingAlert;
    std::function<void(bool)> pendingConfirm;
    std::vector<std::string> mediaOrigins;
    int terminations = 0;
};

class BackendTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        device = std::make_unique<gtk::DesktopDevice>(deviceOptions());
        WebViewConfiguration configuration;
        configuration.userContentController = std::make_shared<UserContentController>();
        configuration.userContentController->addScriptMessageHandler(recorder, "anime");
        view = std::static_pointer_cast<gtk::DesktopWebView>(device->services().webEngine->makeWebView(configuration));
        view->setNavigationDelegate(delegate);
        view->setUIDelegate(delegate);
        // WebKit's stand-in camera and microphone: the test machine has none.
        webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view->widget()), TRUE);
        window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 600);
        gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view->widget()));
        gtk_window_present(GTK_WINDOW(window));
    }
    void TearDown() override {
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        view.reset();
        device.reset();
        EngineTest::TearDown();
    }
    void load(const std::string& url) {
        UrlRequest request;
        request.url = Url::parse(url);
        view->loadRequest(request);
    }
    std::string address() const {
        const char* uri = webkit_web_view_get_uri(view->widget());
        return uri ? uri : "";
    }
    void click(const std::string& id) {
        view->evaluateJavaScript("document.getElementById('" + id + "').click()", nullptr);
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::unique_ptr<gtk::DesktopDevice> device;
    std::shared_ptr<gtk::DesktopWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(BackendTest, AlertAndConfirmWaitForTheAppsAnswer) {
    load("https://app.tavrine.example/dialogs.html");
    ASSERT_TRUE(waitFor([&] { return bool(delegate->pendingAlert); }));
    EXPECT_EQ(delegate->dialogs.back(), "Привет");
    settle(0.3);
    EXPECT_EQ(recorder->find("alertReturned"), nullptr) << "the page waits while the alert shows";
    std::exchange(delegate->pendingAlert, nullptr)();
    ASSERT_TRUE(waitFor([&] { return bool(delegate->pendingConfirm); }));
    EXPECT_EQ(delegate->dialogs.back(), "Удалить?");
    std::exchange(delegate->pendingConfirm, nullptr)(true);
    ASSERT_TRUE(waitFor([&] { return delegate->dialogs.size() == 3 && delegate->pendingConfirm; }));
    std::exchange(delegate->pendingConfirm, nullptr)(false);
    ASSERT_TRUE(waitFor([&] { return recorder->bodies.size() == 3; }));
    EXPECT_EQ(recorder->bodies[0], JsValue({{"alertReturned", true}}));
    EXPECT_EQ(recorder->bodies[1], JsValue({{"confirmed", true}}));
    EXPECT_EQ(recorder->bodies[2], JsValue({{"confirmed", false}}));
}

TEST_F(BackendTest, CameraGoesToTheSiteWithoutAPromptAndNeverToAForeignFrame) {
    load("https://app.tavrine.example/media.html");
    ASSERT_TRUE(waitFor([&] {
        auto* main = recorder->find("from");
        return recorder->bodies.size() == 2 && main;
    }));
    for (const auto& body : recorder->bodies) {
        if (body["from"] == "main") {
            EXPECT_EQ(body["granted"], true) << body;
        } else {
            EXPECT_EQ(body["granted"], false) << body;
        }
    }
    // The foreign frame was refused by the engine's own rule for frames the
    // page did not delegate capture to; only the site itself was asked about.
    EXPECT_EQ(delegate->mediaOrigins, std::vector<std::string>{kSiteHost});
}

TEST_F(BackendTest, AnUnreachableSiteFailsInTheNetworkDomain) {
    load(std::string("https://") + kDownHost + "/");
    ASSERT_TRUE(waitFor([&] { return !delegate->failures.empty(); }));
    EXPECT_EQ(delegate->failures.front().domain, kNetworkErrorDomain);
    EXPECT_NE(delegate->failures.front().code, kCancelledErrorCode);
    settle(0.3);
    EXPECT_EQ(delegate->finished, 0) << "a failed load does not also finish";
}

TEST_F(BackendTest, MainFrameSubFrameAndNewWindowNavigationsAreToldApart) {
    load("https://app.tavrine.example/links.html");
    ASSERT_TRUE(waitFor([&] { return delegate->finished == 1; }))
        << delegate->finished << " " << delegate->failures.size() << " " << address() << " "
        << (delegate->failures.empty() ? 0 : delegate->failures[0].code);
    auto decided = [&](const std::string& url) -> const NavigationAction* {
        for (const auto& action : delegate->actions)
            if (action.request.url && action.request.url->text() == url) return &action;
        return nullptr;
    };
    const NavigationAction* start = decided("https://app.tavrine.example/links.html");
    ASSERT_TRUE(start && start->targetFrame);
    EXPECT_TRUE(start->targetFrame->isMainFrame);
    // A foreign frame inside the page stays embedded: it loads without the
    // app, which would allow any sub-frame anyway and is never asked to
    // guess one that WebKit does not name.
    ASSERT_TRUE(waitFor([&] { return recorder->find("from") != nullptr; }));
    EXPECT_EQ((*recorder->find("from"))["from"], "embedded");
    EXPECT_EQ(decided("https://foreign.example/frame.html?embedded"), nullptr);

    click("foreign");
    ASSERT_TRUE(waitFor([&] { return decided("https://foreign.example/frame.html?link") != nullptr; }));
    const NavigationAction* link = decided("https://foreign.example/frame.html?link");
    ASSERT_TRUE(link->targetFrame);
    EXPECT_TRUE(link->targetFrame->isMainFrame);
    settle(1);
    EXPECT_EQ(address(), "https://app.tavrine.example/links.html") << "a cancelled main-frame link never shows";

    // A foreign link whose server cannot be reached is settled as the main
    // frame's by its failure; cancelled, it reports no failure.
    view->evaluateJavaScript("location.href = 'https://gone.example/x'", nullptr);
    ASSERT_TRUE(waitFor([&] { return decided("https://gone.example/x") != nullptr; }));
    EXPECT_TRUE(decided("https://gone.example/x")->targetFrame->isMainFrame);
    settle(0.5);
    EXPECT_TRUE(delegate->failures.empty())
        << delegate->failures.front().domain << " " << delegate->failures.front().code;

    click("blank");
    ASSERT_TRUE(waitFor([&] { return decided("https://app.tavrine.example/frame.html?blank") != nullptr; }));
    EXPECT_FALSE(decided("https://app.tavrine.example/frame.html?blank")->targetFrame.has_value());
    ASSERT_TRUE(waitFor([&] { return !delegate->created.empty(); }));
    EXPECT_EQ(delegate->created.front().request.url->text(), "https://app.tavrine.example/frame.html?blank");
}

TEST_F(BackendTest, ScriptValuesKeepTheirTypes) {
    load("https://app.tavrine.example/links.html");
    ASSERT_TRUE(waitFor([&] { return delegate->finished == 1; }));
    std::vector<std::pair<std::string, ScriptOutcome>> cases = {
        {"1 < 2", {true, true}},
        {"'text'", {true, "text"}},
        {"({a: [1, null]})", {true, {{"a", {1, nullptr}}}}},
        {"undefined", {true, nullptr}},
        {"(function(){ throw new Error('x') })()", {false, nullptr}},
    };
    for (const auto& [script, expected] : cases) {
        std::optional<ScriptOutcome> got;
        view->evaluateJavaScript(script, [&](ScriptOutcome outcome) { got = std::move(outcome); });
        ASSERT_TRUE(waitFor([&] { return got.has_value(); })) << script;
        EXPECT_EQ(got->ok, expected.ok) << script;
        if (expected.ok) {
            EXPECT_EQ(got->value, expected.value) << script;
        }
    }
}

}  // namespace
}  // namespace tavrine::engine
