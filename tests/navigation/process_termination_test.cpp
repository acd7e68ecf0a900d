// A page whose engine process died: brought back at once, and left to the
// user when it dies again right after.
#include <gtest/gtest.h>

#include "navigation_fixture.hpp"

namespace tavrine::test {
namespace {

constexpr const char* kOfflineTitle = "Нет связи с сервером";

class ProcessTerminationTest : public NavigationTest {
protected:
    void crash() {
        web().terminateContentProcess();
        device.queue->drain();
    }
    bool offlineAlertShows() const { return device.presenter->alert && device.presenter->alert->title == kOfflineTitle; }
};

TEST_F(ProcessTerminationTest, ReloadsOnceAndOffersRetryWhenThePageDiesAgainWithinHalfAMinute) {
    struct Step {
        double secondsLater;  // after the step before
        int reloads;          // in all, after this crash
        bool offlineAlert;
    };
    const Step steps[] = {
        {0, 1, false},   // the first death is brought back
        {29, 1, true},   // again within 30 s of that reload: the user decides, and "Повторить" reloads
        {0, 3, false},   // the death after the user's try is brought back once more
        {30, 4, false},  // half a minute of life is enough to try again
        {10, 4, true},
    };
    for (const Step& step : steps) {
        device.clock->advance(Seconds(step.secondsLater));
        crash();
        EXPECT_EQ(web().reloads, step.reloads) << "after " << step.secondsLater << " s";
        EXPECT_EQ(offlineAlertShows(), step.offlineAlert) << "after " << step.secondsLater << " s";
        if (offlineAlertShows()) device.presenter->tap("Повторить");
    }
    EXPECT_EQ(web().reloads, 5) << "the last \"Повторить\" reloads";
}

TEST_F(ProcessTerminationTest, TheRetryWaitsForWhatAlreadyShowsInsteadOfBeingLost) {
    crash();
    Alert update;
    update.title = "Доступно обновление";
    update.addAction({"Позже", AlertActionStyle::cancel, nullptr});
    device.presenter->presentAlert(update, true);
    crash();
    EXPECT_EQ(web().reloads, 1);
    EXPECT_FALSE(offlineAlertShows());

    device.presenter->tap("Позже");
    device.queue->drain();
    EXPECT_TRUE(offlineAlertShows()) << "the view is empty: something to tap must come";
}

TEST_F(ProcessTerminationTest, NothingIsReloadedOnceTheScreenIsGone) {
    std::weak_ptr<WebViewController> gone = controller;
    auto& view = web();
    controller.reset();
    delegate.reset();
    device.application->windows.clear();
    ASSERT_TRUE(gone.expired());
    view.terminateContentProcess();
    EXPECT_EQ(view.reloads, 0);
}

}  // namespace
}  // namespace tavrine::test
