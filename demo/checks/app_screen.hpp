#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace tavrine::demo {

// What the app's window shows, found the way the toolkit itself knows it:
// from the window's own widget tree and the toplevels of the display, never
// from inside the app. Shared by the walkthrough and the engine tests.

// The alert shown modal over the app's window (a message dialog transient
// for it), or null when none shows.
GtkWidget* shownAlert(GtkWindow* app);

// The toasts shown over the page, oldest first.
std::vector<GtkWidget*> shownToasts(GtkWindow* app);

// The widget the app's page lays itself out in: the root view of the window.
GtkWidget* rootWidget(GtkWindow* app);

}  // namespace tavrine::demo
