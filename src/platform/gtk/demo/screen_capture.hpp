#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

#include "platform/gtk/demo/picture.hpp"

namespace tavrine::demo {

// The whole X screen: the app's window with whatever the window manager
// placed over it (alerts) and around it (its title bar), exactly as a person
// at that screen would see it. None off X11, or for a screen of one colour
// (nothing drawn yet, or a capture that missed what GL drew).
std::optional<Picture> captureScreen();
// The same, saved as a PNG; false when there was none or saving failed.
bool captureScreen(const std::filesystem::path& png);

// Where a widget is on that screen, in whole pixels; none when it is not on
// an X screen.
std::optional<Box> screenBox(GtkWidget* widget);

}  // namespace tavrine::demo
