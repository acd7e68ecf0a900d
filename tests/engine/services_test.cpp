// The device's services against the real engine and network stack: cookies
// and website data, the URL session and the export sheet (alerts, which need
// the app's window, are in app_test.cpp).
#include <fstream>
#include <thread>

#include "platform/gtk/gtk_web_view.hpp"
#include "support/engine_fixture.hpp"
#include "support/pick_folder.hpp"

namespace tavrine::engine {
namespace {

struct Recorder : ScriptMessageHandler {
    void didReceiveScriptMessage(const ScriptMessage& message) override { bodies.push_back(message.body); }
    std::vector<JsValue> bodies;
};

class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        device = std::make_unique<gtk::GtkDevice>(deviceOptions());
    }
    void TearDown() override {
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        view.reset();
        device.reset();
        EngineTest::TearDown();
    }
    void openWebView() {
        WebViewConfiguration configuration;
        configuration.userContentController = std::make_shared<UserContentController>();
        configuration.userContentController->addScriptMessageHandler(recorder, "anime");
        view = std::static_pointer_cast<gtk::GtkWebView>(device->engine->makeWebView(configuration));
        window = gtk_window_new();
        gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view->widget()));
        gtk_window_present(GTK_WINDOW(window));
    }
    // Loads a page that posts one message, and returns it.
    JsValue pageSays(const std::string& url) {
        recorder->bodies.clear();
        UrlRequest request;
        request.url = Url::parse(url);
        view->loadRequest(request);
        EXPECT_TRUE(waitFor([&] { return !recorder->bodies.empty(); })) << url;
        return recorder->bodies.empty() ? JsValue() : recorder->bodies.front();
    }
    std::vector<Cookie> allCookies() {
        std::optional<std::vector<Cookie>> cookies;
        device->engine->defaultDataStore()->httpCookieStore()->getAllCookies([&](auto list) { cookies = list; });
        EXPECT_TRUE(waitFor([&] { return cookies.has_value(); }));
        return cookies.value_or(std::vector<Cookie>{});
    }
    std::optional<Cookie> cookieOn(const std::string& host) {
        for (const auto& cookie : allCookies())
            if (cookie.name == "anime_session" && cookie.domain.find(host) != std::string::npos) return cookie;
        return std::nullopt;
    }
    UrlSessionResult fetch(const std::string& url, double timeout, std::thread::id* thread = nullptr) {
        UrlRequest request;
        request.url = Url::parse(url);
        request.timeoutSeconds = timeout;
        std::mutex mutex;
        std::optional<UrlSessionResult> result;
        device->urlSession->dataTask(request, [&](UrlSessionResult r) {
            std::lock_guard lock(mutex);
            if (thread) *thread = std::this_thread::get_id();
            result = std::move(r);
        });
        EXPECT_TRUE(waitFor(
            [&] {
                std::lock_guard lock(mutex);
                return result.has_value();
            },
            timeout + 10));
        std::lock_guard lock(mutex);
        return result.value_or(UrlSessionResult{});
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<gtk::GtkDevice> device;
    std::shared_ptr<gtk::GtkWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(ServicesTest, ACookieStoredForTheCompanionHostTravelsWithItsRequests) {
    openWebView();
    pageSays("https://app.tavrine.example/storage.html");
    UrlRequest setter;
    setter.url = Url::parse("https://app.tavrine.example/__test/set-cookie?name=anime_session&value=s3cr3t");
    view->loadRequest(setter);
    ASSERT_TRUE(waitFor([&] { return cookieOn(kSiteHost).has_value(); }));
    Cookie source = *cookieOn(kSiteHost);
    EXPECT_EQ(source.value, "s3cr3t");
    EXPECT_FALSE(source.expires.has_value()) << "the site's cookie lives for the session";

    Cookie copy{"anime_session",
                source.value,
                kCompanionHost,
                "/",
                std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now() +
                                                                   std::chrono::hours(24 * 30)),
                true,
                true};
    bool stored = false;
    device->engine->defaultDataStore()->httpCookieStore()->setCookie(copy, [&] { stored = true; });
    ASSERT_TRUE(waitFor([&] { return stored; }));
    auto kept = cookieOn(kCompanionHost);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->value, "s3cr3t");
    EXPECT_EQ(kept->expires, copy.expires);
    EXPECT_TRUE(kept->secure);
    EXPECT_TRUE(kept->httpOnly);

    JsValue echoed = pageSays("https://app.tavrine.example/cookies.html");
    EXPECT_NE(echoed.value("companionCookie", "").find("anime_session=s3cr3t"), std::string::npos) << echoed;
}

TEST_F(ServicesTest, ClearingTheCachesLeavesCookiesAndLocalStorage) {
    openWebView();
    pageSays("https://app.tavrine.example/storage.html");
    UrlRequest setter;
    setter.url = Url::parse("https://app.tavrine.example/__test/set-cookie?name=kept&value=1");
    view->loadRequest(setter);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& cookie : allCookies())
            if (cookie.name == "kept") return true;
        return false;
    }));
    EXPECT_EQ(pageSays("https://app.tavrine.example/storage.html?write")["stored"], "yes");
    bool cleared = false;
    device->engine->defaultDataStore()->removeDataOfTypes(
        {WebsiteDataType::diskCache, WebsiteDataType::memoryCache, WebsiteDataType::offlineWebApplicationCache,
         WebsiteDataType::fetchCache},
        TimePoint{}, [&] { cleared = true; });
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    JsValue after = pageSays("https://app.tavrine.example/storage.html");
    EXPECT_EQ(after["stored"], "yes");
    EXPECT_EQ(after["cookie"], "kept=1");

    cleared = false;
    device->engine->defaultDataStore()->removeDataOfTypes({WebsiteDataType::localStorage, WebsiteDataType::cookies},
                                                          TimePoint{}, [&] { cleared = true; });
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    JsValue gone = pageSays("https://app.tavrine.example/storage.html");
    EXPECT_TRUE(gone["stored"].is_null()) << "the other types are mapped too";
    EXPECT_EQ(gone["cookie"], "");
}

TEST_F(ServicesTest, TheUrlSessionAnswersOffTheMainThreadAndEndsAtItsTimeOut) {
    servePage(kSiteHost, "/api/app/ipa", R"({"versionCode": 58})");
    std::thread::id thread;
    UrlSessionResult ok = fetch("https://app.tavrine.example/api/app/ipa", 8, &thread);
    EXPECT_EQ(ok.body, R"({"versionCode": 58})");
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_FALSE(ok.error.has_value());
    EXPECT_TRUE(device->queue->isMainThread()) << "the test runs on the main thread";
    EXPECT_NE(thread, std::this_thread::get_id()) << "completions come off the main thread";

    auto started = std::chrono::steady_clock::now();
    UrlSessionResult hung = fetch("https://app.tavrine.example/__test/hang", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_TRUE(hung.error.has_value());
    EXPECT_EQ(*hung.error, (LoadError{kNetworkErrorDomain, kTimedOutErrorCode}));
    EXPECT_FALSE(hung.body.has_value());

    UrlSessionResult down = fetch("https://down.tavrine.example/api/app/ipa", 8);
    ASSERT_TRUE(down.error.has_value());
    EXPECT_EQ(down.error->domain, kNetworkErrorDomain);
    EXPECT_FALSE(down.body.has_value());
}

// Tearing the session down ends what is in flight: a request the server holds
// and one asked for just before, each completed once, as cancelled, at once
// rather than at its time-out, and nothing of either is kept afterwards.
TEST_F(ServicesTest, TearingTheUrlSessionDownCancelsTheRequestsInFlight) {
    struct Outcomes {
        std::mutex mutex;
        std::vector<UrlSessionResult> results;
    };
    auto outcomes = std::make_shared<Outcomes>();
    auto heldByTasks = std::make_shared<int>();
    std::weak_ptr<int> kept = heldByTasks;
    auto ask = [&] {
        UrlRequest request;
        request.url = Url::parse("https://app.tavrine.example/__test/hang");
        request.timeoutSeconds = 60;
        device->urlSession->dataTask(request, [outcomes, heldByTasks](UrlSessionResult result) {
            std::lock_guard lock(outcomes->mutex);
            outcomes->results.push_back(std::move(result));
        });
    };
    ask();
    settle(1);  // the first is with the server by now
    ask();
    heldByTasks.reset();

    const auto started = std::chrono::steady_clock::now();
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(kept.expired()) << "both tasks are gone, with what they held";
    std::lock_guard lock(outcomes->mutex);
    ASSERT_EQ(outcomes->results.size(), 2u);
    for (const auto& result : outcomes->results) {
        EXPECT_EQ(result.error, (LoadError{kNetworkErrorDomain, kCancelledErrorCode}));
        EXPECT_FALSE(result.body.has_value());
    }
}

struct PickerDelegate : DocumentPickerDelegate {
    void documentPickerDidPickDocuments(const std::vector<std::filesystem::path>& urls) override {
        outcome = "picked " + (urls.size() == 1 ? urls.front().string() : "?");
    }
    void documentPickerWasCancelled() override { outcome = "cancelled"; }
    void documentPickerDidFailToCopy() override { outcome = "copy failed"; }
    std::string outcome;
};

// Picked, cancelled, and picked into a place that takes no file (a folder
// that is not there): the copy fails and the delegate hears so.
TEST_F(ServicesTest, TheExportSheetCopiesTheFileWhereTheUserChose) {
    const auto chosen = folder / "chosen", missing = folder / "missing";
    std::filesystem::create_directories(chosen);
    const std::pair<std::optional<std::filesystem::path>, std::string> cases[] = {
        {chosen, "picked " + (chosen / "a_b_c_.txt").string()},
        {std::nullopt, "cancelled"},
        {missing, "copy failed"},
    };
    for (const auto& [place, outcome] : cases) {
        auto options = deviceOptions();
        auto chooser = std::make_shared<PickFolder>(place);
        options.exportChooser = chooser;
        device = std::make_unique<gtk::GtkDevice>(options);
        auto source = folder / "source" / "a_b_c_.txt";
        std::filesystem::create_directories(source.parent_path());
        std::ofstream(source) << "payload";
        auto delegate = std::make_shared<PickerDelegate>();
        EXPECT_TRUE(device->presenter->presentExportPicker(ExportPickerRequest{{source}, true}, delegate, true));
        EXPECT_TRUE(device->presenter->isPresenting());
        ASSERT_TRUE(waitFor([&] { return !delegate->outcome.empty(); }));
        EXPECT_EQ(delegate->outcome, outcome);
        EXPECT_EQ(chooser->offered, std::vector<std::string>{"a_b_c_.txt"});
        EXPECT_FALSE(device->presenter->isPresenting());
        EXPECT_TRUE(std::filesystem::exists(source)) << "the export is a copy";
    }
    std::ifstream copied(chosen / "a_b_c_.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "payload");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace tavrine::engine
