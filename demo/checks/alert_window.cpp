#include "demo/checks/alert_window.hpp"

#include <functional>

namespace tavrine::demo {
namespace {

void eachShown(GtkWidget* root, const std::function<void(GtkWidget*)>& visit) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_mapped(child)) continue;
        visit(child);
        eachShown(child, visit);
    }
}

}  // namespace

std::vector<GtkWidget*> shownLabels(GtkWidget* root) {
    std::vector<GtkWidget*> labels;
    eachShown(root, [&](GtkWidget* widget) {
        if (GTK_IS_LABEL(widget) && !GTK_IS_BUTTON(gtk_widget_get_parent(widget))) labels.push_back(widget);
    });
    return labels;
}

std::vector<GtkWidget*> shownButtons(GtkWidget* root) {
    std::vector<GtkWidget*> buttons;
    eachShown(root, [&](GtkWidget* widget) {
        if (GTK_IS_BUTTON(widget)) buttons.push_back(widget);
    });
    return buttons;
}

std::string buttonTitle(GtkWidget* button) {
    // The label's own text: the button's may carry mnemonic underscores.
    GtkWidget* child = gtk_button_get_child(GTK_BUTTON(button));
    if (child && GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
    const char* label = gtk_button_get_label(GTK_BUTTON(button));
    return label ? label : "";
}

std::vector<std::string> labelTexts(GtkWidget* root) {
    std::vector<std::string> texts;
    for (GtkWidget* label : shownLabels(root)) texts.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
    return texts;
}

std::vector<std::string> buttonTitles(GtkWidget* root) {
    std::vector<std::string> titles;
    for (GtkWidget* button : shownButtons(root)) titles.push_back(buttonTitle(button));
    return titles;
}

GtkWidget* buttonTitled(GtkWidget* root, const std::string& title) {
    for (GtkWidget* button : shownButtons(root))
        if (buttonTitle(button) == title) return button;
    return nullptr;
}

std::string alertText(GtkWidget* alert) {
    std::string text;
    if (alert)
        for (const std::string& line : labelTexts(alert)) text += line + "\n";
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
