#pragma once

#include <filesystem>

#include "platform/gtk/gtk_device.hpp"

namespace tavrine::demo {

// Launches the app as the desktop does and walks through its main flows by
// itself, the way a user would tap through the demo site: the update alert at
// start, the page, a save answered into a folder with its toast, immersive
// mode and the offline alert. A screenshot of each goes to the folder, the
// exported file to its "exports" folder. Meant for a display nobody watches
// (Xvfb with a window manager). Returns 0 when every flow happened.
int runWalkthrough(gtk::DeviceOptions options, const std::filesystem::path& folder);

}  // namespace tavrine::demo
