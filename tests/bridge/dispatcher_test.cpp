// The page-message dispatcher: where a message may come from, what it must
// look like, and the handlers it runs itself.
#include <gtest/gtest.h>

#include "support/app_fixture.hpp"

namespace tavrine {
namespace {

// Starts the app for each test and then clears the traces of starting, so that what a test finds
// in the queue or the log comes from the messages it posts.
class Dispatcher : public test::AppFixture {
protected:
    // The order matters: draining runs work left by the launch, which may itself write to the log,
    // so the log is cleared last.
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        device.queue->drain();
        device.log.clear();
    }
    // True when an "immersive on" message from this frame was acted on.
    bool accepted(std::optional<std::string> frameUrl) {
        // Reset first, or a message accepted earlier would make a refused one look accepted.
        controller->immersive = false;
        web().postMessage(JsValue{{"t", "immersive"}, {"on", true}}, frameUrl);
        return controller->immersive;
    }
};

TEST_F(Dispatcher, AcceptsFramesOfTheSiteDomainWhateverTheScheme) {
    struct Case {
        std::optional<std::string> frame;
        bool accepted;
    };
    // The host must be the site domain or end in a dot and that domain. "nottavrine.example"
    // shares only the letters, and in the "@evil.test" address the domain is user info before the
    // real host. A blob address is refused even with a site address inside it.
    const Case cases[] = {
        {"https://app.tavrine.example/app", true},
        {"https://tavrine.example/", true},
        {"https://TAVRINE.EXAMPLE/", true},
        {"https://player.cdn.tavrine.example/embed", true},
        {"http://app.tavrine.example/", true},
        {"wss://media.tavrine.example:8443/x", true},
        {"https://nottavrine.example/", false},
        {"https://tavrine.example.evil.test/", false},
        {"https://tavrine.example@evil.test/", false},
        {"https://evil.test/?tavrine.example", false},
        {"about:blank", false},
        {"data:text/html,<p>hi</p>", false},
        {"blob:https://app.tavrine.example/1234", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(accepted(c.frame), c.accepted) << c.frame.value_or("(no address)");
}

TEST_F(Dispatcher, DropsMalformedMessagesWithoutATrace) {
    std::string longText(1 << 20, 'x');
    // Each turn wraps the previous object in a new one, giving 2000 levels. Moving avoids copying
    // the whole growing tree every time.
    JsValue deep = JsValue::object();
    for (int i = 0; i < 2000; ++i) {
        JsValue outer = JsValue::object();
        outer["t"] = "unknown";
        outer["nested"] = std::move(deep);
        deep = std::move(outer);
    }
    // Many bodies carry a true "on", so treating a wrong "t" as "immersive" would flip the flag
    // checked below. The chunk bodies each lack a text id or text data.
    const JsValue bodies[] = {
        "immersive",
        42,
        nullptr,
        true,
        JsValue::array({JsValue{{"t", "immersive"}, {"on", true}}}),
        JsValue::object(),
        JsValue{{"on", true}},
        JsValue{{"t", 1}, {"on", true}},
        JsValue{{"t", nullptr}, {"on", true}},
        JsValue{{"t", JsValue::array({"immersive"})}, {"on", true}},
        JsValue{{"t", "Immersive"}, {"on", true}},
        JsValue{{"t", "Update"}},
        JsValue{{"t", "immersive "}, {"on", true}},
        JsValue{{"t", longText}},
        JsValue{{"T", "update"}},
        JsValue{{"t", "chunk"}, {"data", "QUJD"}},
        JsValue{{"t", "chunk"}, {"id", "s1"}},
        JsValue{{"t", "chunk"}, {"id", 5}, {"data", "QUJD"}},
        JsValue{{"t", "chunk"}, {"id", "s1"}, {"data", JsValue::array()}},
    };
    for (const JsValue& body : bodies) {
        post(body);
        EXPECT_FALSE(controller->immersive) << body.dump().substr(0, 80);
    }
    post(deep);  // deep nesting is only carried, never walked
    // The streamed front() is evaluated only when the check fails, and then the log has at least
    // one line.
    EXPECT_TRUE(device.log.lines().empty()) << device.log.lines().front();
    // An empty queue shows that nothing was put off until later either.
    EXPECT_EQ(device.queue->pending(), 0u);
    EXPECT_TRUE(controller->saves.empty());
}

TEST_F(Dispatcher, ImmersiveReadsOnByTheBooleanRuleAndAlwaysAsksForBothUpdates) {
    struct Case {
        JsValue on;  // null: the field is left out
        bool immersive;
    };
    // Only true and a number equal to one switch it on; 2 and the text "true" do not. This is
    // stricter than the page script, which turns any truthy argument into true before posting.
    const Case cases[] = {{true, true}, {false, false}, {1, true},       {0, false},      {1.0, true},
                          {2, false},   {"yes", false}, {"true", false}, {nullptr, false}};
    for (const Case& c : cases) {
        // Starting from the opposite value means a pass proves the handler wrote the flag: for 2
        // it begins as true and must end as false.
        controller->immersive = !c.immersive;
        device.log.clear();
        JsValue body{{"t", "immersive"}};
        if (!c.on.is_null()) body["on"] = c.on;
        post(body);
        EXPECT_EQ(controller->immersive, c.immersive) << body.dump();
        EXPECT_EQ(device.log.lines(), (std::vector<std::string>{"chrome.setNeedsStatusBarAppearanceUpdate",
                                                                "chrome.setNeedsUpdateOfHomeIndicatorAutoHidden"}))
            << body.dump();
    }
    // The same value again still asks for both updates.
    device.log.clear();
    // The last case left the flag false, so this message changes nothing and still has to cause
    // both requests.
    post({{"t", "immersive"}, {"on", false}});
    EXPECT_EQ(device.log.count("chrome."), 2u);
}

TEST_F(Dispatcher, ClearCacheRemovesTheFourCacheTypesOfAllTimeAndNothingElse) {
    // Gives a wider removal something to destroy; the cookie is counted again at the end.
    device.engine->cookieStore->seed({"anime_session", "v", "app.tavrine.example", "/", std::nullopt, true, true});
    post({{"t", "clearCache"}});
    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(device.engine->dataStore->removals.size(), 1u);
    const auto& removal = device.engine->dataStore->removals.front();
    // The sets are compared whole, so one type too many fails just like a missing one.
    EXPECT_EQ(removal.types,
              (std::set<WebsiteDataType>{WebsiteDataType::diskCache, WebsiteDataType::memoryCache,
                                         WebsiteDataType::offlineWebApplicationCache, WebsiteDataType::fetchCache}));
    EXPECT_EQ(removal.since, TimePoint{});

    device.queue->drain();  // the completion runs and does nothing visible
    EXPECT_EQ(web().reloads, 0);
    EXPECT_TRUE(device.rootView->labels.empty());
    EXPECT_EQ(device.engine->cookieStore->cookies().size(), 1u);
    EXPECT_TRUE(web().evaluated.empty());
}

}  // namespace
}  // namespace tavrine

namespace tavrine {
namespace {

// Adds nothing to the fixture: it inherits the launch and the clean log, and gives the routing
// tests a suite name of their own.
class DispatcherRoutes : public Dispatcher {};

TEST_F(DispatcherRoutes, OrientationWithoutTextModeMeansAuto) {
    for (const JsValue& body : {JsValue{{"t", "orientation"}}, JsValue{{"t", "orientation"}, {"mode", 2}},
                                JsValue{{"t", "orientation"}, {"mode", nullptr}}}) {
        // The mask is static and outlives a single message, so it is put back to a value other
        // than the expected 26 before each post. Otherwise the second and third bodies would pass
        // even if ignored.
        AppDelegate::orientationMask = 2;
        post(body);
        EXPECT_EQ(AppDelegate::orientationMask, 26u) << body.dump();
    }
    post({{"t", "orientation"}, {"mode", "landscape"}});
    // In bits, 26 is 16 + 8 + 2 and 24 is 16 + 8, so a landscape mode that was ignored would leave
    // 26 here and fail.
    EXPECT_EQ(AppDelegate::orientationMask, 24u);
}

TEST_F(DispatcherRoutes, InsetsSyncAndUpdateReachTheirOperations) {
    post({{"t", "insets"}});
    EXPECT_EQ(web().evaluated.size(), 1u);

    post({{"t", "sync"}});
    EXPECT_EQ(device.log.count("cookieStore.getAllCookies"), 1u);

    // Two forced checks in a row are two independent requests; a failed forced
    // check tells the user, which a silent one would not.
    post({{"t", "update"}});
    post({{"t", "update"}});
    // The fixture clears the log but not the requests, so the start-up check keeps index 0 and the
    // forced ones are 1 and 2.
    ASSERT_EQ(device.urlSession->tasks.size(), 3u) << "the silent start-up check and two forced ones";
    // Answers only the first forced check. The other two requests stay open, so the single label
    // below can come from this failure alone.
    device.urlSession->respondBody(1, "not a manifest");
    // The label is looked for only after the queue has run, so that work put off by the answer is
    // finished.
    device.queue->drain();
    ASSERT_EQ(device.rootView->labels.size(), 1u);
    EXPECT_EQ(device.rootView->labels.front()->style.text, "  Не удалось проверить обновления  ");
}

}  // namespace
}  // namespace tavrine
