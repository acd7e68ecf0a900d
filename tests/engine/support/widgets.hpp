#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace tavrine::engine {

// The texts of every label under a widget, in widget order.
std::vector<std::string> labelTexts(GtkWidget* root);
// The titles of every button under a widget, in widget order.
std::vector<std::string> buttonTitles(GtkWidget* root);
// The first button under a widget with this title, or null.
GtkWidget* buttonTitled(GtkWidget* root, const std::string& title);

}  // namespace tavrine::engine
