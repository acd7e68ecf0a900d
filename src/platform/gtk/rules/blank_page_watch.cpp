#include "platform/gtk/rules/blank_page_watch.hpp"

#include <cstdlib>

namespace tavrine::gtk {
namespace {

// A renderer's rounding and dithering move a channel by a step or two; text
// or an image on a page moves it much further.
constexpr int kSameColour = 6;

const std::uint8_t* pixel(const PixelRows& picture, int x, int y) {
    return picture.data + static_cast<std::size_t>(y) * picture.stride + static_cast<std::size_t>(x) * 4;
}

bool sameColour(const std::uint8_t* a, const std::uint8_t* b) {
    for (int channel = 0; channel < 4; ++channel)
        if (std::abs(int(a[channel]) - int(b[channel])) > kSameColour) return false;
    return true;
}

bool empty(const PixelRows& picture) {
    return picture.width <= 0 || picture.height <= 0 || !picture.data;
}

}  // namespace

// Every pixel: a page's first mark ends the look at once, and a blank
// picture of a phone's screen is a few milliseconds' reading.
bool showsOneColour(const PixelRows& picture) {
    if (empty(picture)) return true;
    const std::uint8_t* first = pixel(picture, 0, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!sameColour(first, pixel(picture, x, y))) return false;
    return true;
}

Shown shownOnScreen(const PixelRows& drawn, const PixelRows& engine) {
    if (showsOneColour(engine)) return Shown::page;
    if (empty(drawn)) return Shown::nothing;
    return showsOneColour(drawn) ? Shown::blank : Shown::page;
}

double BlankPageWatch::loadFinished() {
    due_ = true;
    blankLooks_ = 0;
    waited_ = kFirstLook;
    nothingWait_ = kSecondLook;
    return kFirstLook;
}

void BlankPageWatch::loadStarted() {
    due_ = false;
}

BlankPageWatch::Verdict BlankPageWatch::looked(Shown shown, bool accelerated) {
    if (!due_) return {};
    switch (shown) {
        case Shown::page:
            due_ = false;
            return {};
        case Shown::blank:
            if (++blankLooks_ < 2) return lookAgainIn(kSecondLook);
            return giveUp(accelerated);
        case Shown::nothing:
            blankLooks_ = 0;
            if (waited_ >= kNothingPatience) return giveUp(accelerated);
            const double wait = nothingWait_;
            nothingWait_ *= 2;
            return lookAgainIn(wait);
    }
    return {};
}

BlankPageWatch::Verdict BlankPageWatch::lookAgainIn(double seconds) {
    waited_ += seconds;
    return {seconds, std::nullopt};
}

BlankPageWatch::Verdict BlankPageWatch::giveUp(bool accelerated) {
    due_ = false;
    (accelerated ? blankAccelerated_ : blankUnaccelerated_) = true;
    if (accelerated ? blankUnaccelerated_ : blankAccelerated_) return {};
    return {std::nullopt, !accelerated};
}

}  // namespace tavrine::gtk
