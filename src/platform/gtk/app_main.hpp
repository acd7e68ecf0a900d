#pragma once

#include "platform/gtk/gtk_device.hpp"

namespace tavrine::gtk {

// Starts GTK, checks the installation, launches the app on the real device
// and runs until its window is closed. Returns the process's exit status.
int runApp(DeviceOptions options);

}  // namespace tavrine::gtk
