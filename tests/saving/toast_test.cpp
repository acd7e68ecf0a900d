// Toasts: deferred to the main queue from any thread, shown at once, gone
// about 3.3 seconds later, stacking when several overlap.
#include <gtest/gtest.h>

#include <thread>

#include "support/app_fixture.hpp"

namespace tavrine {
namespace {

class Toast : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        device.queue->drain();
    }
    std::vector<std::string> onScreen() {
        std::vector<std::string> texts;
        for (auto& label : device.rootView->visibleLabels()) texts.push_back(label->style.text);
        return texts;
    }
};

TEST_F(Toast, FromAnotherThreadIsShownOnTheMainQueueWithTheLabelStyle) {
    std::thread([&] { controller->toast("Файл сохранён: a.txt"); }).join();
    EXPECT_TRUE(device.rootView->labels.empty()) << "nothing may be drawn off the main thread";

    device.queue->drain();
    ASSERT_EQ(device.rootView->labels.size(), 1u);
    const auto& label = *device.rootView->labels.front();
    EXPECT_EQ(label.style.text, "  Файл сохранён: a.txt  ");
    EXPECT_EQ(label.style.textColor, Color::white(1, 1));
    EXPECT_EQ(label.style.backgroundColor, Color::white(0.1, 0.92));
    EXPECT_EQ(label.style.fontSize, 14);
    EXPECT_EQ(label.style.fontWeight, FontWeight::medium);
    EXPECT_EQ(label.style.numberOfLines, 0);
    EXPECT_EQ(label.style.alignment, TextAlignment::center);
    EXPECT_EQ(label.style.cornerRadius, 14);
    EXPECT_TRUE(label.style.clipsToBounds);
    EXPECT_FALSE(label.style.userInteractionEnabled);
    ASSERT_TRUE(label.placement);
    EXPECT_EQ(label.placement->bottomToSafeAreaBottom, -24);
    EXPECT_EQ(label.placement->maxWidthToViewWidth, -32);
}

TEST_F(Toast, IsDeferredEvenOnTheMainThread) {
    controller->toast("");
    EXPECT_TRUE(device.rootView->labels.empty());
    device.queue->drain();
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"    "}));
}

TEST_F(Toast, StaysThreeSecondsThenFadesOverThreeTenthsAndIsRemoved) {
    controller->toast("Установлена последняя версия");
    device.queue->drain();
    ASSERT_EQ(device.animator->animations.size(), 1u);
    EXPECT_EQ(device.animator->animations.front().duration, 0.3);
    EXPECT_EQ(device.animator->animations.front().delay, 3.0);
    EXPECT_EQ(device.rootView->labels.front()->alpha, 0) << "the fade's end value";

    device.clock->advance(Seconds(3.29));
    EXPECT_EQ(onScreen().size(), 1u);
    device.clock->advance(Seconds(0.02));
    EXPECT_TRUE(onScreen().empty());
}

TEST_F(Toast, OverlappingToastsStackAndLeaveOldestFirst) {
    controller->toast("first");
    device.queue->drain();
    device.clock->advance(Seconds(1));
    controller->toast("second");
    device.queue->drain();
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"  first  ", "  second  "})) << "newer on top";

    device.clock->advance(Seconds(2.31));
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"  second  "}));
    device.clock->advance(Seconds(1));
    EXPECT_TRUE(onScreen().empty());
}

}  // namespace
}  // namespace tavrine
