#include "platform/gtk/demo/alert_window.hpp"

namespace tavrine::demo {
namespace {

GtkWidget* buttonTitled(GtkWidget* root, const std::string& title) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_BUTTON(child)) {
            const char* label = gtk_button_get_label(GTK_BUTTON(child));
            if (label && title == label) return child;
        } else if (GtkWidget* inner = buttonTitled(child, title)) {
            return inner;
        }
    }
    return nullptr;
}

void collectLabels(GtkWidget* root, std::string& text) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_BUTTON(child)) continue;
        if (GTK_IS_LABEL(child))
            text += std::string(gtk_label_get_text(GTK_LABEL(child))) + "\n";
        else
            collectLabels(child, text);
    }
}

}  // namespace

std::string alertText(GtkWidget* alert) {
    std::string text;
    if (alert) collectLabels(alert, text);
    return text;
}

bool tapAlertButton(GtkWidget* alert, const std::string& title) {
    GtkWidget* button = alert ? buttonTitled(alert, title) : nullptr;
    if (!button) return false;
    // What a click or the keyboard does to a button.
    gtk_widget_activate(button);
    return true;
}

}  // namespace tavrine::demo
