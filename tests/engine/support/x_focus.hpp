#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

namespace tavrine::engine {

// The X display as the window manager would see it, for the tests that start
// programs of their own: which process a window belongs to (GTK marks each
// window with its process), and which one has the keyboard focus.

// The process whose window has the keyboard focus, or 0 for none.
pid_t focusedProcess();
// Whether a process shows a window on the screen.
bool showsWindow(pid_t pid);
// Gives one of this process's windows, already shown, the keyboard focus, as
// a click on it would.
void focusWindow(GtkWindow* window);

}  // namespace tavrine::engine
