#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tavrine::demo {

// The texts of an alert window's labels, in order, one a line: its title and
// message as the user reads them.
std::string alertText(GtkWidget* alert);

// Taps the alert's button with this title; false when it has none.
bool tapAlertButton(GtkWidget* alert, const std::string& title);

}  // namespace tavrine::demo
