/*
 * Exercises the update check from request to visible outcome: a toast, an alert offering the
 * download, or silence. Each test starts a check, answers its request by index through the
 * simulated URL session, then drains the main queue, where the outcome is shown. Probes wrapped
 * around the presenter, opener and main queue record the thread or the ownership at the moment of
 * a call and pass the call on, so the simulated device still holds the results. Screens are mostly
 * built without a window, which lets a test decide when one ends.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/app_fixture.hpp"

namespace tavrine::test {
namespace {

constexpr const char* kCheckFailed = "Не удалось проверить обновления";
constexpr const char* kAlreadyNewest = "Установлена последняя версия";

// Passes alerts on to the simulated presenter, noting whether each one came
// on the main thread.
class ProbedPresenter : public Presenter {
public:
    ProbedPresenter(std::shared_ptr<sim::SimPresenter> inner, std::shared_ptr<MainQueue> queue)
        : inner_(std::move(inner)), queue_(std::move(queue)) {}
    bool isPresenting() const override { return inner_->isPresenting(); }
    void presentAlert(Alert alert, bool animated) override {
        // Recorded at the moment of the call, before forwarding, so the vector has one entry for
        // each alert in the order presented.
        onMainThread.push_back(queue_->isMainThread());
        inner_->presentAlert(std::move(alert), animated);
    }
    bool presentExportPicker(const ExportPickerRequest& request, std::weak_ptr<DocumentPickerDelegate> delegate,
                             bool animated) override {
        return inner_->presentExportPicker(request, std::move(delegate), animated);
    }
    void afterDismissal(std::function<void()> step) override { inner_->afterDismissal(std::move(step)); }
    std::vector<bool> onMainThread;

private:
    std::shared_ptr<sim::SimPresenter> inner_;
    std::shared_ptr<MainQueue> queue_;
};

// Notes for each opened URL whether the call came on the main thread, then forwards it unchanged,
// so device.opener still lists the request.
class ProbedOpener : public SystemOpener {
public:
    ProbedOpener(std::shared_ptr<sim::SimOpener> inner, std::shared_ptr<MainQueue> queue)
        : inner_(std::move(inner)), queue_(std::move(queue)) {}
    void openURL(const Url& url, const OpenOptions& options, std::function<void(bool)> completion) override {
        onMainThread.push_back(queue_->isMainThread());
        inner_->openURL(url, options, std::move(completion));
    }
    std::vector<bool> onMainThread;

private:
    std::shared_ptr<sim::SimOpener> inner_;
    std::shared_ptr<MainQueue> queue_;
};

// Notes, whenever a step is handed to the main queue from another thread, how
// many strong holds the watched screen has at that moment.
class WatchingQueue : public MainQueue {
public:
    explicit WatchingQueue(std::shared_ptr<sim::SimMainQueue> inner) : inner_(std::move(inner)) {}
    void post(std::function<void()> step) override {
        // use_count() reads the number of owners without becoming one; locking the weak pointer to
        // look would add a hold and spoil the figure. Steps posted from the main thread are
        // forwarded but not recorded.
        if (!inner_->isMainThread()) holdsAtHandOver.push_back(watched.use_count());
        inner_->post(std::move(step));
    }
    bool isMainThread() const override { return inner_->isMainThread(); }

    // Weak, so the watcher itself is never among the holds it counts. A test must set it before
    // the answer arrives.
    std::weak_ptr<WebViewController> watched;
    std::vector<long> holdsAtHandOver;

private:
    std::shared_ptr<sim::SimMainQueue> inner_;
};

std::string manifest(std::int64_t versionCode, const char* url = "/files/tavrine.ipa") {
    return nlohmann::json{{"versionCode", versionCode}, {"url", url}}.dump();
}

// A usable manifest, padded with white space to the given size.
std::string manifestOfSize(std::size_t size) {
    std::string text = manifest(58);
    // JSON allows trailing white space, so the padded text parses just like the short one and only
    // its length differs. The size must not be below the length of the bare manifest, or resize
    // would cut it off.
    text.resize(size, ' ');
    return text;
}

class UpdateCheckTest : public AppFixture {
protected:
    // The probes go into services before any test builds a screen from it. They forward to the
    // device's own presenter and opener, so tests can go on reading device.presenter and
    // device.opener.
    void SetUp() override {
        AppFixture::SetUp();
        services.presenter = presenter;
        services.opener = opener;
    }

    // Differs from launch() in passing the fixture's services: a fresh device.services() would
    // leave the probes out.
    void launchProbed() {
        delegate = std::make_shared<AppDelegate>(services);
        delegate->didFinishLaunching();
        controller = std::dynamic_pointer_cast<WebViewController>(
            device.application->windows.front().lock()->rootViewController);
    }
    // A screen that no window holds, so a test can let it go.
    std::shared_ptr<WebViewController> looseScreen() { return WebViewController::create(services); }

    // Reads the labels straight from the root view, so the result holds the texts of all labels
    // there, in order, with their padding.
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (auto& label : device.rootView->labels) texts.push_back(label->style.text);
        return texts;
    }
    // A toast's label carries two spaces on either side of its text, so "abc" is expected as "
    // abc  ".
    static std::vector<std::string> shown(std::vector<std::string> texts) {
        for (auto& t : texts) t = "  " + t + "  ";
        return texts;
    }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        // An alert without a title still adds an entry, so the size of the result equals the
        // number of alerts shown.
        for (auto& alert : device.presenter->alertsShown) titles.push_back(alert.title.value_or(""));
        return titles;
    }

    // These initializers use device, which is ready by then because the base fixture is
    // constructed first.
    Services services = device.services();
    std::shared_ptr<ProbedPresenter> presenter = std::make_shared<ProbedPresenter>(device.presenter, device.queue);
    std::shared_ptr<ProbedOpener> opener = std::make_shared<ProbedOpener>(device.opener, device.queue);
};

TEST_F(UpdateCheckTest, StartUpAndThePageEachSendOnePlainEightSecondGet) {
    launchProbed();
    post({{"t", "update"}});
    // Neither request is answered, so both stay in the list: index 0 from start-up, index 1 from
    // the page's message.
    ASSERT_EQ(device.urlSession->tasks.size(), 2u);
    for (auto& task : device.urlSession->tasks) {
        const UrlRequest& request = task->request;
        ASSERT_TRUE(request.url);
        EXPECT_EQ(request.url->text(), "https://app.tavrine.example/api/app/ipa");
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.cachePolicy, CachePolicy::useProtocolCachePolicy);
        EXPECT_EQ(request.timeoutSeconds, 8);
        EXPECT_TRUE(request.headers.empty());
        EXPECT_TRUE(request.body.empty());
        // 1 << 20 is 1,048,576 bytes, the limit that the size cases in the next test probe from
        // both sides.
        EXPECT_EQ(request.maxBodyBytes, std::size_t{1} << 20);
    }
    // Start-up must begin loading the page before it asks about updates.
    EXPECT_LT(device.log.indexOf("webView.loadRequest"), device.log.indexOf("urlSession.dataTask"));
}

TEST_F(UpdateCheckTest, OutcomeDependsOnTheBodyTheBuildAndForce) {
    // The device's build is 57.
    struct Case {
        const char* what;
        bool force;
        UrlSessionResult answer;
        std::vector<std::string> toasts;
        bool offers;
    };
    // An error does not settle the outcome by itself: the cases pair it once with a usable
    // manifest, which is still offered, and once with no body, which counts as a failure.
    const LoadError offline{kNetworkErrorDomain, -1009};
    // Against build 57, version 58 is offered while 57 and -3 are not, and a 404 status changes
    // nothing when the body is a good manifest. The force flag never alters whether an update is
    // offered; it only decides whether the other outcomes show a toast or stay silent.
    const std::vector<Case> cases = {
        {"same build, silent", false, {manifest(57), 200, {}}, {}, false},
        {"same build, forced", true, {manifest(57), 200, {}}, {kAlreadyNewest}, false},
        {"older build, forced", true, {manifest(-3), 200, {}}, {kAlreadyNewest}, false},
        {"newer build, silent", false, {manifest(58), 200, {}}, {}, true},
        {"newer build, forced", true, {manifest(58), 200, {}}, {}, true},
        {"manifest on a 404 page", true, {manifest(58), 404, {}}, {}, true},
        {"manifest with an error", false, {manifest(58), 0, offline}, {}, true},
        {"HTML 404 page, forced", true, {"<html>Not Found</html>", 404, {}}, {kCheckFailed}, false},
        {"HTML 404 page, silent", false, {"<html>Not Found</html>", 404, {}}, {}, false},
        {"no body, forced", true, {std::nullopt, 0, offline}, {kCheckFailed}, false},
        {"current build but no url, forced", true, {R"({"versionCode":57})", 200, {}}, {kCheckFailed}, false},
        // The body is read up to 1 MiB: a larger one is a failure like any bad manifest.
        {"manifest of 1 MiB", false, {manifestOfSize(1 << 20), 200, {}}, {}, true},
        {"manifest over 1 MiB, forced", true, {manifestOfSize((1 << 20) + 1), 200, {}}, {kCheckFailed}, false},
        {"manifest over 1 MiB, silent", false, {manifestOfSize(2 << 20), 200, {}}, {}, false},
        // No "Скачать" that could never open.
        {"package on a share, forced", true, {manifest(58, "sftp://files.example/tavrine.ipa"), 200, {}}, {kCheckFailed},
         false},
        {"package on a share, silent", false, {manifest(58, "Smb://files.example/tavrine.ipa"), 200, {}}, {}, false},
        {"wrapped local package, forced", true,
         {manifest(58, "view-source:file:///etc/passwd"), 200, {}}, {kCheckFailed}, false},
        // The package address matters only when an update is offered.
        {"local package, current build, forced", true, {manifest(57, "file:///tmp/tavrine.ipa"), 200, {}},
         {kAlreadyNewest}, false},
        {"local package, current build, silent", false, {manifest(57, "file:///tmp/tavrine.ipa"), 200, {}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one device, so what the last one left is cleared first. Emptying the
        // task list also makes this case's request index 0 again.
        device.rootView->labels.clear();
        device.presenter->alertsShown.clear();
        device.presenter->alert.reset();
        device.urlSession->tasks.clear();

        // The screen must live until the queue has drained, since one released earlier would show
        // nothing and the silent cases would pass for the wrong reason.
        auto screen = looseScreen();
        screen->checkUpdate(c.force);
        device.urlSession->respond(0, c.answer);
        device.queue->drain();

        // Toasts and alerts are both compared in each case, so an offer that also shows a toast
        // fails, as does a silent case that shows either.
        EXPECT_EQ(toasts(), shown(c.toasts));
        EXPECT_EQ(alertTitles(),
                  c.offers ? std::vector<std::string>{"Доступно обновление"} : std::vector<std::string>{});
    }
}

TEST_F(UpdateCheckTest, TheOfferIsPresentedOnTheMainQueueAndDownloadOpensThePackageOutside) {
    auto screen = looseScreen();
    screen->checkUpdate(false);
    device.urlSession->respondBody(0,
                                   R"({"versionCode":58,"versionName":"2.4","url":"files/tavrine.ipa?channel=beta"})");
    EXPECT_TRUE(presenter->onMainThread.empty()) << "nothing is presented from the network thread";
    // The single waiting step is the hop that will present the alert.
    EXPECT_EQ(device.queue->pending(), 1u);

    device.queue->drain();
    ASSERT_TRUE(device.presenter->alert);
    const Alert& alert = *device.presenter->alert;
    EXPECT_EQ(alert.title, "Доступно обновление");
    EXPECT_EQ(alert.message, "Версия 2.4. Скачать файл?");
    EXPECT_EQ(alert.style, AlertStyle::alert);
    ASSERT_EQ(alert.actions.size(), 2u);
    EXPECT_EQ(alert.actions[0].title, "Скачать");
    EXPECT_EQ(alert.actions[0].style, AlertActionStyle::defaultStyle);
    EXPECT_EQ(alert.actions[1].title, "Позже");
    EXPECT_EQ(alert.actions[1].style, AlertActionStyle::cancel);
    EXPECT_EQ(device.log.count("presenter.presentAlert Доступно обновление animated"), 1u);
    // One entry that is true proves two things: a single presentation, and on the main thread.
    EXPECT_EQ(presenter->onMainThread, std::vector<bool>{true});

    device.presenter->tap("Скачать");
    ASSERT_EQ(device.opener->requests.size(), 1u);
    // The manifest's relative address is resolved from the site's root, not from the request's
    // folder, which would have given /api/app/files/. The query string is kept.
    EXPECT_EQ(device.opener->requests[0].url, "https://app.tavrine.example/files/tavrine.ipa?channel=beta");
    EXPECT_TRUE(device.opener->requests[0].options.empty());
    EXPECT_FALSE(device.opener->requests[0].hasCompletion);
    EXPECT_EQ(opener->onMainThread, std::vector<bool>{true});
}

TEST_F(UpdateCheckTest, LaterOnlyClosesTheAlert) {
    auto screen = looseScreen();
    screen->checkUpdate(true);
    device.urlSession->respondBody(0, manifest(58));
    device.queue->drain();
    ASSERT_TRUE(device.presenter->alert);
    // This manifest has no versionName, so the message falls back to the versionCode, 58.
    EXPECT_EQ(device.presenter->alert->message, "Версия 58. Скачать файл?");

    device.presenter->tap("Позже");
    device.queue->drain();
    EXPECT_FALSE(device.presenter->alert);
    EXPECT_TRUE(device.opener->requests.empty());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(UpdateCheckTest, ASiteThatNeverAnswersFailsAfterEightSeconds) {
    auto screen = looseScreen();
    // Forced, because a silent check would give no sign that it had timed out.
    screen->checkUpdate(true);
    device.clock->advance(Seconds(7.9));
    // Drained here as well, so a failure queued too early would already show as a toast.
    device.queue->drain();
    EXPECT_TRUE(toasts().empty());

    device.clock->advance(Seconds(0.1));
    device.queue->drain();
    EXPECT_EQ(toasts(), shown({kCheckFailed}));
}

TEST_F(UpdateCheckTest, TwoChecksInFlightEachGiveTheirOwnOutcome) {
    launchProbed();
    post({{"t", "update"}});
    // Answered in reverse order to show that each reply stays with its own check. "[]" is valid
    // JSON but no manifest, so the page's forced check reports a failure, while the silent
    // start-up check makes the offer.
    device.urlSession->respondBody(1, "[]");
    device.urlSession->respondBody(0, manifest(58));
    device.queue->drain();
    EXPECT_EQ(toasts(), shown({kCheckFailed}));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Доступно обновление"});
}

TEST_F(UpdateCheckTest, AScreenGoneBeforeTheAnswerHearsNothing) {
    auto screen = looseScreen();
    std::weak_ptr<WebViewController> gone = screen;
    screen->checkUpdate(true);
    // Two checks, so that the failing answer and the offering answer both meet a screen that is
    // gone.
    screen->checkUpdate(true);
    screen.reset();
    EXPECT_TRUE(gone.expired()) << "a pending check does not keep the screen";

    device.urlSession->respondBody(0, "not json");
    device.urlSession->respondBody(1, manifest(58));
    // With the screen already gone, an answer does not even queue a step for the main thread.
    EXPECT_EQ(device.queue->pending(), 0u);
    device.queue->drain();
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(alertTitles().empty());
}

// The network thread never holds the screen, not even to hand the outcome
// over: had the main thread let go of the screen meanwhile, the screen would
// end with that hold, off the main thread. So a screen let go of before the
// hop neither offers nor says anything.
TEST_F(UpdateCheckTest, TheNetworkThreadNeverHoldsTheScreen) {
    auto queue = std::make_shared<WatchingQueue>(device.queue);
    // Set before looseScreen() so that the screens post through the watcher. It forwards to the
    // device's queue, so draining device.queue still runs their steps.
    services.mainQueue = queue;
    const std::string bodies[] = {manifest(58), "not json"};
    // The task list is not cleared between rounds, so the request of round i has index i.
    for (std::size_t i = 0; i < std::size(bodies); ++i) {
        auto screen = looseScreen();
        queue->watched = screen;
        screen->checkUpdate(true);
        device.urlSession->respondBody(i, bodies[i]);
        // Released between the hand-over and the drain: the step is queued but has not run. The
        // check below shows that the queued step holds no strong reference either.
        screen.reset();
        EXPECT_TRUE(queue->watched.expired());
        device.queue->drain();
    }
    // One entry for each body. A callback that had locked the screen while posting would have made
    // its count 2.
    EXPECT_EQ(queue->holdsAtHandOver, (std::vector<long>{1, 1})) << "the test's own hold only";
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(alertTitles().empty());
}

}  // namespace
}  // namespace tavrine::test
