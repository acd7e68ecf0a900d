#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrine::gtk {

// A picture's pixels as rows of 4-byte pixels, in whatever channel order
// its maker uses (both pictures compared come in the same order).
struct PixelRows {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes from one row to the next
    const std::uint8_t* data = nullptr;
};

// Whether every pixel of the picture is the same colour, give or take the
// rounding of a renderer. An empty picture shows nothing, so it is one
// colour.
bool showsOneColour(const PixelRows& picture);

// What the window shows of a page the engine has drawn.
enum class Shown {
    // Something of it, or a page that is one colour on purpose (one colour in
    // the engine's picture too), or a page that moved between the two
    // pictures (a scroll, an animation): the window shows something.
    page,
    // The window draws the view as one colour where the engine's picture is
    // not.
    blank,
    // The view draws nothing at all: the engine has handed the window no
    // frame of it yet. A page whose frames keep the engine busy, or a busy
    // machine, holds the first frame back for seconds after the load.
    nothing,
};
// drawn: the view as the window draws it, empty when it draws nothing.
Shown shownOnScreen(const PixelRows& drawn, const PixelRows& engine);

// Notices a page that never reaches the screen, and picks the other way of
// drawing once. Some graphics stacks show nothing of what the engine draws
// on one of its two paths (accelerated compositing or the engine's own
// software painting) for some pages: WebKitGTK 2.50 without acceleration
// shows a page that ran a view transition as blank for good. The user
// cannot tell that from a slow site, so the app looks for itself after each
// main-frame load and mends it without being asked.
//
// A look happens once the load's first frames are in; a blank page is
// looked at once more a while later, since a page may fade in, and only a
// page blank both times is mended. A view that has drawn nothing at all is
// waited for much longer, looking again at growing intervals: mending it
// reloads the user's page, which a late first frame does not deserve, while
// a stack that never hands over a frame is still mended in the end. Each way
// of drawing is tried at most once, so a page that is blank on both is left
// as it is, and the choice stays for the rest of the run.
class BlankPageWatch {
public:
    static constexpr double kFirstLook = 0.6;   // seconds after the load finished
    static constexpr double kSecondLook = 1.5;  // seconds after a blank first look
    // Seconds after the load finished for which a view that draws nothing
    // is waited for; it is looked at after kSecondLook, then twice as long
    // each time.
    static constexpr double kNothingPatience = 10;

    // A main-frame load finished: when to look, in seconds from now.
    double loadFinished();
    // Another main-frame load started: a look due for the one before is moot.
    void loadStarted();

    struct Verdict {
        std::optional<double> lookAgainIn;  // seconds
        // The way of drawing to switch to, then bring the page back.
        std::optional<bool> switchAccelerated;
    };
    // What a due look saw, with the page drawn accelerated or not. A look
    // that is no longer due (a load started since) changes nothing.
    Verdict looked(Shown shown, bool accelerated);

    bool lookDue() const { return due_; }

private:
    Verdict lookAgainIn(double seconds);
    Verdict giveUp(bool accelerated);

    bool blankAccelerated_ = false;  // a page was seen blank drawn this way
    bool blankUnaccelerated_ = false;
    bool due_ = false;        // a look of the current load is due
    int blankLooks_ = 0;      // blank looks in a row of the current load
    double waited_ = 0;       // seconds from the load's end to the due look
    double nothingWait_ = 0;  // the wait after the next look that sees nothing
};

}  // namespace tavrine::gtk
