#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

namespace tavrine::engine {

// The screen as the window manager or compositor sees it, for the tests that
// start programs of their own: which process a window belongs to, and which
// one has the keyboard focus. On X11 read from the X display (GTK marks each
// window with its process); on Wayland asked of the compositor, since a
// client never learns it.

// Whether the toolkit runs on X11 (else on Wayland).
bool onX11();
// The process whose window has the keyboard focus, or 0 for none.
pid_t focusedProcess();
// How many windows a process shows on the screen (its dialogs count).
int windowsShown(pid_t pid);
// Gives one of this process's windows, already shown, the keyboard focus, as
// a click on it would; false when the window system refused.
bool focusWindow(GtkWindow* window);

}  // namespace tavrine::engine
