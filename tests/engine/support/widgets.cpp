#include "support/widgets.hpp"

#include <functional>

namespace tavrine::engine {
namespace {

void eachWidget(GtkWidget* root, const std::function<void(GtkWidget*)>& visit) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        visit(child);
        eachWidget(child, visit);
    }
}

}  // namespace

std::vector<std::string> labelTexts(GtkWidget* root) {
    std::vector<std::string> texts;
    eachWidget(root, [&](GtkWidget* widget) {
        // A button's own label is its title, not a text of the alert.
        if (GTK_IS_LABEL(widget) && !GTK_IS_BUTTON(gtk_widget_get_parent(widget)))
            texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    });
    return texts;
}

std::vector<std::string> buttonTitles(GtkWidget* root) {
    std::vector<std::string> titles;
    eachWidget(root, [&](GtkWidget* widget) {
        if (!GTK_IS_BUTTON(widget)) return;
        const char* label = gtk_button_get_label(GTK_BUTTON(widget));
        titles.emplace_back(label ? label : "");
    });
    return titles;
}

GtkWidget* buttonTitled(GtkWidget* root, const std::string& title) {
    GtkWidget* found = nullptr;
    eachWidget(root, [&](GtkWidget* widget) {
        if (found || !GTK_IS_BUTTON(widget)) return;
        const char* label = gtk_button_get_label(GTK_BUTTON(widget));
        if (label && title == label) found = widget;
    });
    return found;
}

}  // namespace tavrine::engine
