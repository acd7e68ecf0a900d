#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "demo/checks/picture.hpp"

namespace tavrine::demo {

// Windows as a Wayland compositor shows them. A Wayland client never learns
// where its windows are or which has the focus; the compositor does, and
// sway says so over its IPC socket ($SWAYSOCK), which swaymsg reads out.

struct CompositorWindow {
    // The compositor's own name for it (sway's container id).
    long id = 0;
    pid_t pid = 0;
    std::string title;
    // The window's own area on the screen (its title bar and border left
    // out), in the screen's logical pixels.
    Box frame;
    bool focused = false;
    bool fullScreen = false;
};

// The windows on the screen, or none when no compositor says (not sway, or
// it did not answer).
std::optional<std::vector<CompositorWindow>> compositorWindows();

// The compositor's entry of one of this process's windows: the newest of its
// size and title.
std::optional<CompositorWindow> compositorWindowOf(GtkWindow* window);

// Gives the window the keyboard focus, as a click on it would; false when the
// compositor refused.
bool focusCompositorWindow(const CompositorWindow& window);

}  // namespace tavrine::demo
