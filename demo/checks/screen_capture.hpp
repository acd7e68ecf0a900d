#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

#include "demo/checks/picture.hpp"

namespace tavrine::demo {

// The whole screen in its own pixels: the app's window with whatever the
// window manager or compositor placed over it (alerts) and around it (its
// title bar), exactly as a person at that screen would see it. On X11 it is
// read from the X screen; on Wayland the compositor copies it (grim, over
// its screen-copy protocol), no X involved. None when neither can, or for a
// screen of one colour (nothing drawn yet, or a capture that missed what GL
// drew).
std::optional<Picture> captureScreen();
// The screen once it holds still: pictures taken a moment apart, with the
// toolkit drawing in between, until two in a row show the same pixels. What
// was still on its way to the screen (a frame of the page the web engine had
// not handed over yet, a window being mapped, a scroll bar fading out) is
// then on it, so two such pictures differ only where something really
// changed. Given a box, only what is in it must hold still: a check that
// looks there needs nothing else to (a scroll bar fading out at the screen's
// edge takes longer than a toast shows). A screen of one colour never
// counts as still. None when the screen did not hold still within the time,
// and then why says what it did.
std::optional<Picture> captureStillScreen(double seconds, const std::optional<Box>& where = std::nullopt,
                                          std::string* why = nullptr);
// The screen as it is now, one colour or not, saved as a PNG; false when
// there was none or saving failed.
bool captureScreen(const std::filesystem::path& png);

// Waits until the widget's window is on the screen: mapped by the window
// system, with a frame of it drawn there (sway lists a window only once its
// first frame is in; X marks it viewable once mapped). A window the toolkit
// calls visible may still be on its way there, and a still screen taken
// before that shows what was behind it. False when it did not come in time.
bool waitUntilOnScreen(GtkWidget* widget, double seconds);

// Where a widget is on that screen, in the screen's pixels (at a scale of 2,
// twice its size in the toolkit's units); none when the window system does
// not say.
std::optional<Box> screenBox(GtkWidget* widget);

}  // namespace tavrine::demo
