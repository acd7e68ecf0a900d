#pragma once

#include <gtk/gtk.h>

namespace tavrine::engine {

// A tap as a person makes one: the pointer moves to a point of the widget
// (in its own coordinates) and its first button is pressed and released
// there, through the window system, so the page under it gets a trusted
// click that WebKit counts as the user's gesture. X11 only (the XTest
// extension); false elsewhere or when the point is not on the screen.
bool tapWidgetAt(GtkWidget* widget, double x, double y);

}  // namespace tavrine::engine
