// The device's services against the real engine and network stack: cookies
// and website data, the URL session and the export sheet (alerts, which need
// the app's window, are in app_test.cpp).
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/gtk/desktop_opener.hpp"
#include "platform/gtk/desktop_presenter.hpp"
#include "platform/gtk/desktop_web_view.hpp"
#include "platform/gtk/desktop_website_data.hpp"
#include "support/engine_fixture.hpp"
#include "support/pick_folder.hpp"

namespace tavrine::engine {
namespace {

// Exercises the desktop device's service objects directly, with no app controller in between,
// against the test site. The fixture builds a device for each test and, on request, a web view
// whose pages report back by posting to the "anime" handler, where the recorder collects them. The
// helpers turn the services' callbacks into return values by waiting until a local has been
// filled, so tests read as plain sequences. URL session completions arrive on another thread and
// are handed over under a mutex. The later tests also replace or destroy a device, presenter,
// store or opener and check what becomes of the calls still open.
struct Recorder : ScriptMessageHandler {
    void didReceiveScriptMessage(const ScriptMessage& message) override { bodies.push_back(message.body); }
    std::vector<JsValue> bodies;
};

// A test that needs pages calls openWebView before pageSays, which loads through the view made
// there. The others use the device alone, or put another in its place.
class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so without this check the
        // device would be built on a half-made fixture.
        if (HasFatalFailure()) return;
        device = std::make_unique<gtk::DesktopDevice>(deviceOptions());
    }
    void TearDown() override {
        // The window goes first because it holds the view's widget, then the view, then the device
        // whose engine made it. The window is null in tests that never opened one, and the resets
        // do nothing on a pointer a test has already emptied.
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        view.reset();
        device.reset();
        EngineTest::TearDown();
    }
    void openWebView() {
        WebViewConfiguration configuration;
        configuration.userContentController = std::make_shared<UserContentController>();
        // Registered before the view is made, so even the first page loaded finds its message
        // handler.
        configuration.userContentController->addScriptMessageHandler(recorder, "anime");
        // The engine hands out the general view type, and the cast is unchecked. It relies on this
        // device's engine making desktop views, which widget() needs.
        view = std::static_pointer_cast<gtk::DesktopWebView>(device->services().webEngine->makeWebView(configuration));
        window = gtk_window_new();
        gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view->widget()));
        gtk_window_present(GTK_WINDOW(window));
    }
    // Loads a page that posts one message, and returns it.
    JsValue pageSays(const std::string& url) {
        // Dropped before the load, or a message from the previous page would satisfy the wait at
        // once.
        recorder->bodies.clear();
        UrlRequest request;
        request.url = Url::parse(url);
        view->loadRequest(request);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. After a failed wait the caller gets a null value.
        EXPECT_TRUE(waitFor([&] { return !recorder->bodies.empty(); })) << url;
        return recorder->bodies.empty() ? JsValue() : recorder->bodies.front();
    }
    std::vector<Cookie> allCookies() {
        // The optional tells "no answer yet" from an answer with no cookies in it, which is a
        // valid result.
        std::optional<std::vector<Cookie>> cookies;
        device->services().webEngine->defaultDataStore()->httpCookieStore()->getAllCookies([&](auto list) { cookies = list; });
        EXPECT_TRUE(waitFor([&] { return cookies.has_value(); }));
        return cookies.value_or(std::vector<Cookie>{});
    }
    std::optional<Cookie> cookieOn(const std::string& host) {
        // A substring match, so a domain kept with a leading dot counts as well as the bare host.
        // Only the session cookie's name is looked for, and the first match wins.
        for (const auto& cookie : allCookies())
            if (cookie.name == "anime_session" && cookie.domain.find(host) != std::string::npos) return cookie;
        return std::nullopt;
    }
    UrlSessionResult fetch(const std::string& url, double timeout, std::thread::id* thread = nullptr,
                           std::optional<std::size_t> maxBodyBytes = std::nullopt) {
        UrlRequest request;
        request.url = Url::parse(url);
        request.timeoutSeconds = timeout;
        request.maxBodyBytes = maxBodyBytes;
        std::mutex mutex;
        std::optional<UrlSessionResult> result;
        device->services().urlSession->dataTask(request, [&](UrlSessionResult r) {
            std::lock_guard lock(mutex);
            // Written before the result and under the same lock, so a waiter that sees the result
            // also sees the thread id.
            if (thread) *thread = std::this_thread::get_id();
            result = std::move(r);
        });
        // The wait outlasts the request's own time-out by ten seconds, so a request given 8 s has
        // 18 s to report and its own time-out error arrives first. The predicate takes the lock
        // anew at each look; holding it across the wait would block the completion that has to
        // fill the result.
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
    std::unique_ptr<gtk::DesktopDevice> device;
    std::shared_ptr<gtk::DesktopWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(ServicesTest, ACookieStoredForTheCompanionHostTravelsWithItsRequests) {
    openWebView();
    pageSays("https://app.tavrine.example/storage.html");
    UrlRequest setter;
    setter.url = Url::parse("https://app.tavrine.example/__test/set-cookie?name=anime_session&value=s3cr3t");
    view->loadRequest(setter);
    // This load is judged by the cookie store, not by a posted message, hence the wait on the
    // cookie itself.
    ASSERT_TRUE(waitFor([&] { return cookieOn(kSiteHost).has_value(); }));
    Cookie source = *cookieOn(kSiteHost);
    EXPECT_EQ(source.value, "s3cr3t");
    // The set-cookie query names no max-age, so the cookie carries no expiry. The copy below gets
    // one of its own.
    EXPECT_FALSE(source.expires.has_value()) << "the site's cookie lives for the session";

    // The expiry is cut to whole seconds because cookie dates carry no fraction; with one, the
    // equality check on the kept cookie could fail. Both closing flags are true and are read back
    // as secure and httpOnly.
    Cookie copy{"anime_session",
                source.value,
                kCompanionHost,
                "/",
                std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now() +
                                                                   std::chrono::hours(24 * 30)),
                true,
                true};
    bool stored = false;
    device->services().webEngine->defaultDataStore()->httpCookieStore()->setCookie(copy, [&] { stored = true; });
    // The cookie is read back only after the store reports completion, so the lookup does not race
    // the write.
    ASSERT_TRUE(waitFor([&] { return stored; }));
    auto kept = cookieOn(kCompanionHost);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->value, "s3cr3t");
    EXPECT_EQ(kept->expires, copy.expires);
    EXPECT_TRUE(kept->secure);
    EXPECT_TRUE(kept->httpOnly);

    // An httpOnly cookie is hidden from page script, so a value seen here must have gone out with
    // a request and been echoed by the server.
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
    // Only this load carries the write query. The later loads leave it out, so what they report is
    // what survived.
    EXPECT_EQ(pageSays("https://app.tavrine.example/storage.html?write")["stored"], "yes");
    bool cleared = false;
    device->services().webEngine->defaultDataStore()->removeDataOfTypes(
        {WebsiteDataType::diskCache, WebsiteDataType::memoryCache, WebsiteDataType::offlineWebApplicationCache,
         WebsiteDataType::fetchCache},
        TimePoint{}, [&] { cleared = true; });
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    JsValue after = pageSays("https://app.tavrine.example/storage.html");
    EXPECT_EQ(after["stored"], "yes");
    EXPECT_EQ(after["cookie"], "kept=1");

    // Reset, or the next wait would pass on the first removal's answer.
    cleared = false;
    // The counterpart of the first removal: it shows that the data survived because its types were
    // not named, not because removing does nothing.
    device->services().webEngine->defaultDataStore()->removeDataOfTypes({WebsiteDataType::localStorage, WebsiteDataType::cookies},
                                                          TimePoint{}, [&] { cleared = true; });
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    JsValue gone = pageSays("https://app.tavrine.example/storage.html");
    // A missing localStorage key reads as null while an empty cookie string reads as "", hence two
    // kinds of check.
    EXPECT_TRUE(gone["stored"].is_null()) << "the other types are mapped too";
    EXPECT_EQ(gone["cookie"], "");
}

TEST_F(ServicesTest, TheUrlSessionAnswersOffTheMainThreadAndEndsAtItsTimeOut) {
    servePage(kSiteHost, "/api/app/ipa", R"({"versionCode": 58})");
    // A default id matches no running thread, so the comparison below means something only
    // together with the body check, which shows that the completion ran.
    std::thread::id thread;
    UrlSessionResult ok = fetch("https://app.tavrine.example/api/app/ipa", 8, &thread);
    EXPECT_EQ(ok.body, R"({"versionCode": 58})");
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_FALSE(ok.error.has_value());
    // Ties the test's own thread to the main queue; only then does a different id prove that the
    // completion ran off the main thread.
    EXPECT_TRUE(device->services().mainQueue->isMainThread()) << "the test runs on the main thread";
    EXPECT_NE(thread, std::this_thread::get_id()) << "completions come off the main thread";

    auto started = std::chrono::steady_clock::now();
    UrlSessionResult hung = fetch("https://app.tavrine.example/__test/hang", 1);
    // The request may take 1 s, but fetch itself would wait up to 11 s. This tighter limit is what
    // shows that the session kept to the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_TRUE(hung.error.has_value());
    EXPECT_EQ(*hung.error, (LoadError{kNetworkErrorDomain, kTimedOutErrorCode}));
    EXPECT_FALSE(hung.body.has_value());

    UrlSessionResult down = fetch("https://down.tavrine.example/api/app/ipa", 8);
    ASSERT_TRUE(down.error.has_value());
    // Only the domain is compared; the code for a host that cannot be reached is left open.
    EXPECT_EQ(down.error->domain, kNetworkErrorDomain);
    EXPECT_FALSE(down.body.has_value());
}

// The largest a TCP socket buffer of the kind may grow to ("tcp_rmem", "tcp_wmem").
std::uint64_t largestSocketBuffer(const char* kind) {
    // The file holds three numbers: minimum, default and maximum. If it cannot be read the result
    // stays 0, which makes the caller's upper limit stricter, not looser.
    std::ifstream limits(std::string("/proc/sys/net/ipv4/") + kind);
    std::uint64_t least = 0, initial = 0, largest = 0;
    limits >> least >> initial >> largest;
    return largest;
}

// A bounded request reads its body up to the bound: a body that says it is
// longer is refused before any of it is read, and one of unknown length is
// read no further than the bound, whatever the server would still send.
TEST_F(ServicesTest, TheUrlSessionReadsABodyNoFurtherThanItsBound) {
    // 1 << 20 is 1,048,576, the same figure as in the stream path below; the two must change
    // together.
    constexpr std::size_t kBound = 1 << 20;
    servePage(kSiteHost, "/at-bound.json", std::string(kBound, ' '));
    servePage(kSiteHost, "/over-bound.json", std::string(2 * kBound, ' '));
    const std::string app = "https://app.tavrine.example";
    const LoadError tooLong{kNetworkErrorDomain, kDataLengthExceedsMaximumErrorCode};

    // A body of exactly the bound is still allowed, with its length announced or not. Refusing at
    // "equal" instead of "greater" would fail here.
    for (const std::string path : {"/at-bound.json", "/__test/stream?bytes=1048576"}) {
        SCOPED_TRACE(path);
        UrlSessionResult whole = fetch(app + path, 8, nullptr, kBound);
        EXPECT_FALSE(whole.error.has_value());
        ASSERT_TRUE(whole.body.has_value());
        EXPECT_EQ(whole.body->size(), kBound);
        EXPECT_EQ(whole.body->find_first_not_of(' '), std::string::npos);
    }

    UrlSessionResult announced = fetch(app + "/over-bound.json", 8, nullptr, kBound);
    EXPECT_EQ(announced.error, tooLong);
    EXPECT_FALSE(announced.body.has_value());
    // The status is kept beside the error, because the response headers had arrived before the
    // body was refused.
    EXPECT_EQ(announced.statusCode, 200);

    // 256 MiB, handed over piece by piece as the client reads: what the server
    // got out is what the client read and what the connection can hold in
    // between, the two ends' socket buffers at their largest.
    const std::uint64_t before = site->streamedBytes();
    UrlSessionResult streamed = fetch(app + "/__test/stream?bytes=268435456", 8, nullptr, kBound);
    EXPECT_EQ(streamed.error, tooLong);
    EXPECT_FALSE(streamed.body.has_value());
    // Gives the server time to notice the closed connection and stop counting before the total is
    // read.
    settle(1);
    const std::uint64_t sent = site->streamedBytes() - before;
    const std::uint64_t inFlight = largestSocketBuffer("tcp_rmem") + largestSocketBuffer("tcp_wmem");
    std::printf("the server got %llu bytes out; the connection holds up to %llu\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(inFlight));
    // Shows that the stream really ran up to the bound; a request refused at the start would pass
    // the upper limit with 0 bytes.
    EXPECT_GT(sent, kBound);
    // With buffers of, say, 6 MiB and 4 MiB the limit is 1 MiB + 64 KiB + 10 MiB, about 11 MiB,
    // far below the 256 MiB on offer. A client that read everything could not stay under it.
    EXPECT_LE(sent, kBound + 64 * 1024 + inFlight) << "the client read on past its bound";
}

// Tearing the session down ends what is in flight: a request the server holds
// and one asked for just before, each completed once, as cancelled, at once
// rather than at its time-out, and nothing of either is kept afterwards.
TEST_F(ServicesTest, TearingTheUrlSessionDownCancelsTheRequestsInFlight) {
    struct Outcomes {
        std::mutex mutex;
        std::vector<UrlSessionResult> results;
    };
    // Shared with the completions, which keep it alive for as long as either of them exists.
    auto outcomes = std::make_shared<Outcomes>();
    // A token captured by each completion. The weak pointer expires only when both closures have
    // been destroyed, not merely called.
    auto heldByTasks = std::make_shared<int>();
    std::weak_ptr<int> kept = heldByTasks;
    auto ask = [&] {
        UrlRequest request;
        request.url = Url::parse("https://app.tavrine.example/__test/hang");
        // Far longer than the 5 s allowed for the teardown, so a quick end can only be the
        // cancellation.
        request.timeoutSeconds = 60;
        device->services().urlSession->dataTask(request, [outcomes, heldByTasks](UrlSessionResult result) {
            std::lock_guard lock(outcomes->mutex);
            outcomes->results.push_back(std::move(result));
        });
    };
    ask();
    settle(1);  // the first is with the server by now
    ask();
    // Drops the test's own reference and leaves those of the two tasks. The ask lambda refers to
    // this variable, so calling it after this would capture an empty pointer.
    heldByTasks.reset();

    const auto started = std::chrono::steady_clock::now();
    // No wait follows: by the time the reset returns, both completions must have run and been
    // released.
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(kept.expired()) << "both tasks are gone, with what they held";
    std::lock_guard lock(outcomes->mutex);
    // The exact count also catches a request that is completed twice.
    ASSERT_EQ(outcomes->results.size(), 2u);
    for (const auto& result : outcomes->results) {
        EXPECT_EQ(result.error, (LoadError{kNetworkErrorDomain, kCancelledErrorCode}));
        EXPECT_FALSE(result.body.has_value());
    }
}

// Keeps the last call as one string, with empty meaning that the delegate has heard nothing. Any
// number of documents other than one becomes "picked ?", which matches no expected outcome.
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
        // The chooser is fixed when a device is made, so each case needs its own. The new device
        // is built before the old one is destroyed.
        device = std::make_unique<gtk::DesktopDevice>(options);
        auto source = folder / "source" / "a_b_c_.txt";
        std::filesystem::create_directories(source.parent_path());
        // The temporary stream closes at the end of this statement, so the payload is on disk
        // before the picker is asked for it.
        std::ofstream(source) << "payload";
        auto delegate = std::make_shared<PickerDelegate>();
        EXPECT_TRUE(device->services().presenter->presentExportPicker(ExportPickerRequest{{source}, true}, delegate, true));
        EXPECT_TRUE(device->services().presenter->isPresenting());
        ASSERT_TRUE(waitFor([&] { return !delegate->outcome.empty(); }));
        EXPECT_EQ(delegate->outcome, outcome);
        EXPECT_EQ(chooser->offered, std::vector<std::string>{"a_b_c_.txt"});
        // Checked without a further wait, so the presenter must be free again by the time the
        // outcome is seen.
        EXPECT_FALSE(device->services().presenter->isPresenting());
        EXPECT_TRUE(std::filesystem::exists(source)) << "the export is a copy";
    }
    // Read after all three cases, so this also shows that the cancelled and the failed export left
    // the first copy alone.
    std::ifstream copied(chosen / "a_b_c_.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "payload");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The presenter's window can go while its export is under way: while the user
// still chooses, or while a large file is being copied. What ends after that
// touches nothing of the presenter, which is gone: the copy stops and leaves
// no file, and no one is told anything.
TEST_F(ServicesTest, AnExportUnderWayEndsWithItsPresenter) {
    const auto chosen = folder / "chosen";
    std::filesystem::create_directories(chosen);
    const auto source = folder / "source" / "episode.mkv";
    std::filesystem::create_directories(source.parent_path());
    // The comma expression creates the file and then yields its path. The shift is done in
    // uintmax_t because 2 << 30 is 2,147,483,648, one more than a 32-bit int holds. The size gives
    // the copy time to be caught under way.
    std::filesystem::resize_file((std::ofstream(source), source), std::uintmax_t{2} << 30);  // 2 GiB, sparse

    for (bool whileCopying : {false, true}) {
        SCOPED_TRACE(whileCopying ? "gone while copying" : "gone while the user chooses");
        const auto destination = chosen / source.filename();
        // Made on its own rather than taken from the device, so that it can be destroyed alone.
        auto presenter = std::make_unique<gtk::DesktopPresenter>([] { return static_cast<GtkWindow*>(nullptr); },
                                                                 std::make_shared<PickFolder>(chosen));
        auto delegate = std::make_shared<PickerDelegate>();
        ASSERT_TRUE(presenter->presentExportPicker(ExportPickerRequest{{source}, true}, delegate, true));
        if (whileCopying) {
            ASSERT_TRUE(waitFor([&] {
                std::error_code error;
                // While the file is not there yet, file_size returns the largest uintmax_t, which
                // is also above 0; the error code is what rules that case out.
                return std::filesystem::file_size(destination, error) > 0 && !error;
            }));
        }
        presenter.reset();
        EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(destination); }, 20))
            << std::filesystem::file_size(destination) << " bytes copied";
        // When the presenter goes before the choice is made there may be no file yet, and the wait
        // above passes at once. The pause and second look catch a copy that starts late.
        settle(0.5);
        EXPECT_FALSE(std::filesystem::exists(destination));
        EXPECT_EQ(delegate->outcome, "");
    }
}

// A store or an opener that goes with a call still under way answers no one:
// whoever asked it has gone too.
TEST_F(ServicesTest, AStoreOrAnOpenerThatGoesAnswersNoOne) {
    std::vector<std::string> answered;
    // The session outlives every store made on it here, so what goes away in mid-call is the
    // wrapper and not WebKit's side of the call.
    g_autoptr(WebKitNetworkSession) session = webkit_network_session_new_ephemeral();
    auto cookies = std::make_unique<gtk::DesktopCookieStore>(session);
    cookies->getAllCookies([&](std::vector<Cookie>) { answered.push_back("cookies"); });
    cookies->setCookie(Cookie{"a", "1", kSiteHost, "/", std::nullopt, true, false},
                       [&] { answered.push_back("cookie set"); });
    // Nothing waits between the calls and this reset, so their answers are still outstanding when
    // the store goes.
    cookies.reset();
    auto data = std::make_unique<gtk::DesktopDataStore>(session);
    data->removeDataOfTypes({WebsiteDataType::diskCache}, TimePoint{}, [&] { answered.push_back("data"); });
    data.reset();
    auto opener = std::make_unique<gtk::DesktopOpener>(device->services().mainQueue);
    opener->openURL(*Url::parse("https://foreign.example/"), {}, [&](bool) { answered.push_back("opener"); });
    opener.reset();
    settle(2);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(answered.empty()) << answered.front();

    // Kept, each answers as ever.
    gtk::DesktopCookieStore kept(session);
    // Same session, but a store that stays. Without this the silence above could also come from a
    // session that never answers.
    kept.getAllCookies([&](std::vector<Cookie>) { answered.push_back("cookies"); });
    EXPECT_TRUE(waitFor([&] { return !answered.empty(); }));
}

}  // namespace
}  // namespace tavrine::engine
