/*
 * Drives the copying of a session cookie to media.tavrine.example on a simulated device. A pass
 * starts from a page message, a foreground notification or a direct call, then waits for the
 * cookie store to answer on the main queue. Nothing is copied until the test drains that queue, so
 * a check made before the drain and one made after it see different states. Results are read both
 * from the device log, which counts writes, and from the store, which shows what is left.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.hpp"

namespace tavrine::test {
namespace {

using std::chrono::hours;
// 30 days × 86,400 seconds = 2,592,000.
constexpr auto kThirtyDays = std::chrono::seconds(2'592'000);

Cookie siteSession(std::string value) {
    return Cookie{"anime_session", std::move(value), "app.tavrine.example", "/", std::nullopt, true, false};
}

class SyncSessionTest : public AppFixture {
public:
    void sendSyncMessage() { post({{"t", "sync"}}); }
    void enterForeground() { device.notifications->post({notification::kWillEnterForeground, std::nullopt}); }

protected:
    sim::SimCookieStore& store() { return *device.engine->cookieStore; }
    std::vector<Cookie> companionCookies() {
        std::vector<Cookie> out;
        for (const Cookie& c : store().cookies())
            if (c.domain == "media.tavrine.example") out.push_back(c);
        return out;
    }
    std::size_t copiesStored() { return device.log.count("cookieStore.setCookie"); }
    void sync() {
        sendSyncMessage();
        device.queue->drain();
    }
};

struct Trigger {
    const char* name;
    void (SyncSessionTest::*fire)();
};

class SyncSessionTrigger : public SyncSessionTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(SyncSessionTrigger, CopiesTheSessionWhenTheStoreAnswersOnTheMainQueue) {
    launch();
    store().seed(siteSession("v1"));
    // Read before the trigger because the expected expiry is an exact sum, built + 30 days; the
    // test never advances the clock.
    TimePoint built = device.clock->now();

    (this->*GetParam().fire)();
    EXPECT_EQ(device.log.count("cookieStore.getAllCookies"), 1u);
    EXPECT_EQ(copiesStored(), 0u) << "the copy waits for the store's answer";

    device.queue->drain();
    EXPECT_EQ(device.log.matching("cookieStore.setCookie"),
              std::vector<std::string>{"cookieStore.setCookie anime_session@media.tavrine.example"})
        << "stored once, with no completion";
    Cookie copy{"anime_session", "v1", "media.tavrine.example", "/", built + kThirtyDays, true, true};
    EXPECT_EQ(companionCookies(), std::vector<Cookie>{copy});
}

INSTANTIATE_TEST_SUITE_P(Triggers, SyncSessionTrigger,
                         ::testing::Values(Trigger{"pageMessage", &SyncSessionTest::sendSyncMessage},
                                           Trigger{"foreground", &SyncSessionTest::enterForeground}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncSessionTest, ACurrentCopyIsLeftAloneUntilTheStoreDropsIt) {
    launch();
    store().seed(siteSession("v1"));
    sync();
    sync();
    // One hour of the copy's life is left here, so this pass must not write again. The two hours
    // added below put the clock one hour past the expiry.
    device.clock->advance(kThirtyDays - hours(1));
    sync();
    EXPECT_EQ(copiesStored(), 1u) << "an unchanged source is copied once";

    device.clock->advance(hours(2));
    ASSERT_TRUE(companionCookies().empty()) << "the store has dropped the expired copy";
    sync();
    EXPECT_EQ(copiesStored(), 2u);
    ASSERT_EQ(companionCookies().size(), 1u);
    EXPECT_EQ(companionCookies()[0].expires, device.clock->now() + kThirtyDays);
}

TEST_F(SyncSessionTest, ANewSessionValueReplacesTheCopyInItsSlot) {
    launch();
    store().seed(siteSession("v1"));
    sync();
    store().seed(siteSession("v2"));
    sync();
    // A size of one shows that v2 overwrote v1 rather than landing beside it.
    ASSERT_EQ(companionCookies().size(), 1u);
    EXPECT_EQ(companionCookies()[0].value, "v2");
}

TEST_F(SyncSessionTest, APassFinishesWithoutKeepingTheControllerAlive) {
    store().seed(siteSession("v1"));
    // Created without launch(), so no window holds the controller and the reset below drops the
    // last strong reference.
    auto screen = WebViewController::create(device.services());
    std::weak_ptr<WebViewController> gone = screen;
    screen->syncSession();
    screen.reset();
    EXPECT_TRUE(gone.expired());

    // The store's answer arrives only now, after the controller has ended, and the copy must still
    // be made.
    device.queue->drain();
    EXPECT_EQ(companionCookies().size(), 1u);
}

}  // namespace
}  // namespace tavrine::test
