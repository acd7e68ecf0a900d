#pragma once

#include <filesystem>

namespace tavrine::demo {

// Saves the whole X screen as a PNG: the app's window with whatever the window
// manager placed over it (alerts) and around it (its title bar), exactly as a
// person at that screen would see it. False off X11, for a screen of one
// colour (nothing drawn) or when saving failed.
bool captureScreen(const std::filesystem::path& png);

}  // namespace tavrine::demo
