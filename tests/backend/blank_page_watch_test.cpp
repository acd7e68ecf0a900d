#include "platform/gtk/rules/blank_page_watch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavrine::gtk {
namespace {

// A picture of one colour, with whatever marks a test puts on it.
struct Picture {
    int width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;

    Picture(int w, int h, std::uint8_t grey, int padding = 0)
        : width(w), height(h), stride(std::size_t(w) * 4 + padding), bytes(stride * h, 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, grey);
    }
    void set(int x, int y, std::uint8_t grey) {
        std::uint8_t* p = &bytes[std::size_t(y) * stride + std::size_t(x) * 4];
        p[0] = p[1] = p[2] = grey;
        p[3] = 255;
    }
    PixelRows rows() const { return {width, height, stride, bytes.data()}; }
};

TEST(BlankPageWatch, OneColourIsToldFromAnyMarkWhereverItIs) {
    struct Case {
        const char* what;
        int x, y;  // a mark's place; -1 for none
        std::uint8_t grey;
        bool oneColour;
    };
    const Case cases[] = {
        {"plain", -1, -1, 0, true},
        {"a renderer's rounding", 50, 40, 203, true},
        {"a mark in the middle", 50, 40, 90, false},
        {"a mark in the last column", 99, 40, 90, false},
        {"a mark in the last row", 50, 79, 90, false},
        {"a mark in the last corner", 99, 79, 90, false},
        {"a mark at the first pixel", 0, 0, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows padded past their pixels, as textures' rows may be: the
        // padding is never read as a pixel.
        Picture picture(100, 80, 200, 12);
        if (c.x >= 0) picture.set(c.x, c.y, c.grey);
        EXPECT_EQ(showsOneColour(picture.rows()), c.oneColour);
    }
    EXPECT_TRUE(showsOneColour({})) << "an empty picture shows nothing";
}

TEST(BlankPageWatch, TheWindowIsBlankOnlyWhereItDrawsOneColourOfAPageTheEngineDrew) {
    Picture empty(64, 64, 255), page(64, 64, 255), other(64, 64, 30), scrolled(64, 64, 255);
    page.set(20, 20, 0);
    scrolled.set(20, 30, 0);
    const PixelRows nothing{};
    struct Case {
        const char* what;
        PixelRows drawn, engine;
        Shown shown;
    };
    const Case cases[] = {
        {"one colour where the engine drew the page", empty.rows(), page.rows(), Shown::blank},
        {"drawn as the engine drew it", page.rows(), page.rows(), Shown::page},
        {"a page that is one colour on purpose", empty.rows(), other.rows(), Shown::page},
        {"moved between the two pictures, but shown", scrolled.rows(), page.rows(), Shown::page},
        {"no frame handed to the window yet", nothing, page.rows(), Shown::nothing},
        {"no frame yet of a page one colour on purpose", nothing, other.rows(), Shown::page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownOnScreen(c.drawn, c.engine), c.shown);
    }
}

TEST(BlankPageWatch, ABlankPageIsLookedAtTwiceThenDrawnTheOtherWayOnce) {
    BlankPageWatch watch;
    EXPECT_EQ(watch.loadFinished(), BlankPageWatch::kFirstLook);
    auto first = watch.looked(Shown::blank, false);
    ASSERT_EQ(first.lookAgainIn, BlankPageWatch::kSecondLook) << "a page may be fading in";
    EXPECT_FALSE(first.switchAccelerated);
    auto second = watch.looked(Shown::blank, false);
    EXPECT_FALSE(second.lookAgainIn);
    EXPECT_EQ(second.switchAccelerated, true);

    // Drawn the other way, later pages are watched as before.
    watch.loadFinished();
    EXPECT_FALSE(watch.looked(Shown::page, true).switchAccelerated);

    // Blank the other way too: the first way is known to fail, so nothing
    // is left to try, and there is no loop of switches.
    watch.loadFinished();
    watch.looked(Shown::blank, true);
    auto again = watch.looked(Shown::blank, true);
    EXPECT_FALSE(again.switchAccelerated);
    EXPECT_FALSE(again.lookAgainIn);
    EXPECT_FALSE(watch.lookDue());
}

// Looks until the watch stops asking: the seconds from the load's end to
// each look, and the last verdict.
struct Looks {
    std::vector<double> at;
    BlankPageWatch::Verdict last;
};
Looks lookWhileAsked(BlankPageWatch& watch, const std::vector<Shown>& seen) {
    Looks looks;
    double now = watch.loadFinished();
    for (Shown shown : seen) {
        looks.at.push_back(now);
        looks.last = watch.looked(shown, true);
        if (!looks.last.lookAgainIn) break;
        now += *looks.last.lookAgainIn;
    }
    return looks;
}

TEST(BlankPageWatch, AViewThatDrawsNothingIsWaitedForLongBeforeItIsMended) {
    using S = Shown;
    struct Case {
        const char* what;
        std::vector<Shown> seen;
        std::vector<double> at;  // seconds after the load's end
        bool mended;
    };
    const Case cases[] = {
        // A busy machine, or a page whose frames keep the engine busy: the
        // first frame comes seconds late, and the page is left alone.
        {"the first frame after two looks", {S::nothing, S::nothing, S::page}, {0.6, 2.1, 5.1}, false},
        {"the first frame after three looks", {S::nothing, S::nothing, S::nothing, S::page}, {0.6, 2.1, 5.1, 11.1},
         false},
        {"no frame ever", {S::nothing, S::nothing, S::nothing, S::nothing, S::nothing}, {0.6, 2.1, 5.1, 11.1}, true},
        // A frame that comes in blank is judged as a blank page from then on.
        {"nothing, then blank twice", {S::nothing, S::blank, S::blank}, {0.6, 2.1, 3.6}, true},
        {"blank, then nothing, then blank", {S::blank, S::nothing, S::blank, S::page}, {0.6, 2.1, 3.6, 5.1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlankPageWatch watch;
        const Looks looks = lookWhileAsked(watch, c.seen);
        ASSERT_EQ(looks.at.size(), c.at.size());
        for (std::size_t i = 0; i < c.at.size(); ++i) EXPECT_NEAR(looks.at[i], c.at[i], 1e-9) << "look " << i;
        EXPECT_EQ(looks.last.switchAccelerated.has_value(), c.mended);
        EXPECT_FALSE(watch.lookDue());
    }
}

TEST(BlankPageWatch, APageShownOrLeftInTimeChangesNothing) {
    using S = Shown;
    struct Case {
        const char* what;
        void (*run)(BlankPageWatch&);
    };
    const Case cases[] = {
        {"shown at the first look", [](BlankPageWatch& w) { w.loadFinished(), w.looked(S::page, true); }},
        {"faded in by the second look",
         [](BlankPageWatch& w) { w.loadFinished(), w.looked(S::blank, true), w.looked(S::page, true); }},
        {"left before the second look",
         [](BlankPageWatch& w) {
             w.loadFinished(), w.looked(S::blank, true), w.loadStarted(), w.looked(S::blank, true);
         }},
        {"left while nothing was drawn",
         [](BlankPageWatch& w) {
             w.loadFinished(), w.looked(S::nothing, true), w.looked(S::nothing, true), w.loadStarted(),
                 w.looked(S::nothing, true), w.looked(S::nothing, true);
         }},
        {"left before the first look",
         [](BlankPageWatch& w) { w.loadFinished(), w.loadStarted(), w.looked(S::blank, true); }},
        {"a look with no load finished", [](BlankPageWatch& w) { w.looked(S::blank, true), w.looked(S::blank, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlankPageWatch watch;
        c.run(watch);
        EXPECT_FALSE(watch.lookDue());
        EXPECT_FALSE(watch.looked(S::blank, true).switchAccelerated);
        // Nothing was held against the way the page is drawn, so a later
        // blank page is still mended.
        watch.loadFinished();
        watch.looked(S::blank, true);
        EXPECT_EQ(watch.looked(S::blank, true).switchAccelerated, false);
    }
}

}  // namespace
}  // namespace tavrine::gtk
