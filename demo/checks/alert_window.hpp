#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace tavrine::demo {

// An alert as a person reads it: only what is on screen counts. A message
// dialog keeps widgets it does not show (a second row of its buttons for
// narrow screens, an empty heading), and those are left out.

// The labels shown under root that are texts of their own, not the titles
// of buttons, in widget order.
std::vector<GtkWidget*> shownLabels(GtkWidget* root);
// The buttons shown under root, in widget order.
std::vector<GtkWidget*> shownButtons(GtkWidget* root);
// The text a button shows as its title.
std::string buttonTitle(GtkWidget* button);

std::vector<std::string> labelTexts(GtkWidget* root);
std::vector<std::string> buttonTitles(GtkWidget* root);
// The first button shown under root with this title, or null.
GtkWidget* buttonTitled(GtkWidget* root, const std::string& title);

// The alert's texts, one a line: its title and message.
std::string alertText(GtkWidget* alert);

// Taps the alert's button with this title; false when it shows none.
bool tapAlertButton(GtkWidget* alert, const std::string& title);

}  // namespace tavrine::demo
