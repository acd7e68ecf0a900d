/*
 * Drives the page's alert and confirm requests through the controller and answers them on the fake
 * presenter. A page waits for its completion, so the tests count completions: none before the tap,
 * one after it, and one at once when another alert already holds the screen. Queued work is
 * drained after a tap before the count is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation_fixture.hpp"

namespace tavrine::test {
namespace {

TEST_F(NavigationTest, PageAlertShowsTheMessageUnderNoTitleAndCompletesOnOk) {
    // The empty string is a case of its own: the alert must carry an empty message, not an absent
    // one.
    for (const std::string message : {"Серия добавлена", ""}) {
        int completions = 0;
        controller->runJavaScriptAlertPanel(message, FrameInfo{}, [&] { ++completions; });
        ASSERT_TRUE(device.presenter->alert) << message;
        const Alert& alert = *device.presenter->alert;
        EXPECT_FALSE(alert.title);
        EXPECT_EQ(alert.message, message);
        EXPECT_EQ(alert.style, AlertStyle::alert);
        ASSERT_EQ(alert.actions.size(), 1u);
        EXPECT_EQ(alert.actions[0].title, "OK");
        EXPECT_EQ(alert.actions[0].style, AlertActionStyle::defaultStyle);
        // This and the checks above come before the tap, because the reference points into the
        // presenter's current alert.
        EXPECT_EQ(completions, 0) << "the page waits for the tap";

        device.presenter->tap("OK");
        device.queue->drain();
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(NavigationTest, PageConfirmAnswersByTheButtonTapped) {
    // Each button gets a fresh dialog, so the expected list holds exactly one answer.
    for (auto [button, answer] : {std::pair{"OK", true}, std::pair{"Отмена", false}}) {
        std::vector<bool> answers;
        controller->runJavaScriptConfirmPanel("Удалить из списка?", FrameInfo{},
                                              [&](bool ok) { answers.push_back(ok); });
        ASSERT_TRUE(device.presenter->alert);
        const Alert& alert = *device.presenter->alert;
        EXPECT_FALSE(alert.title);
        EXPECT_EQ(alert.message, "Удалить из списка?");
        ASSERT_EQ(alert.actions.size(), 2u);
        EXPECT_EQ(alert.actions[0].title, "OK");
        EXPECT_EQ(alert.actions[0].style, AlertActionStyle::defaultStyle);
        EXPECT_EQ(alert.actions[1].title, "Отмена");
        EXPECT_EQ(alert.actions[1].style, AlertActionStyle::cancel);
        EXPECT_TRUE(answers.empty());

        device.presenter->tap(button);
        device.queue->drain();
        EXPECT_EQ(answers, std::vector<bool>{answer}) << button;
    }
}

TEST_F(NavigationTest, ConfirmCompletesOnceEvenIfBothButtonsFire) {
    std::vector<bool> answers;
    controller->runJavaScriptConfirmPanel("?", FrameInfo{}, [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(device.presenter->alert);
    // Copied, so that both handlers outlive the alert whatever the first one does to it. Calling
    // them directly gets round the presenter, which a tap would go through.
    auto actions = device.presenter->alert->actions;
    actions[0].handler();
    actions[1].handler();
    // The first handler decides; the second must not add a false.
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(NavigationTest, DialogThatCannotBeShownStillCompletesOnceAtOnce) {
    // The offline alert takes the screen, so neither dialog below can be shown.
    controller->showOffline();
    ASSERT_TRUE(device.presenter->alert);

    int alertCompletions = 0;
    std::vector<bool> answers;
    controller->runJavaScriptAlertPanel("hi", FrameInfo{}, [&] { ++alertCompletions; });
    controller->runJavaScriptConfirmPanel("sure?", FrameInfo{}, [&](bool ok) { answers.push_back(ok); });
    // Read without a drain: the completions must run inside the calls. A confirm that was not
    // shown answers false, the same as the cancel button.
    EXPECT_EQ(alertCompletions, 1);
    EXPECT_EQ(answers, std::vector<bool>{false});

    EXPECT_EQ(device.presenter->alert->title, "Нет связи с сервером") << "what was on screen stays";
    // Zero refusals mean that the controller looked first and did not even try to present.
    EXPECT_EQ(device.presenter->refused, 0);
    device.presenter->tap("Повторить");
    device.queue->drain();
    // Closing the offline alert must not complete the two requests a second time.
    EXPECT_EQ(alertCompletions, 1);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
}  // namespace tavrine::test
