#include "demo/checks/app_screen.hpp"

namespace tavrine::demo {

GtkWidget* shownAlert(GtkWindow* app) {
    if (!app) return nullptr;
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !found; item = item->next) {
        auto* window = GTK_WINDOW(item->data);
        if (window != app && gtk_window_get_transient_for(window) == app && gtk_widget_get_visible(GTK_WIDGET(window)))
            found = GTK_WIDGET(window);
    }
    g_list_free(toplevels);
    return found;
}

GtkWidget* rootWidget(GtkWindow* app) {
    return app ? gtk_window_get_child(app) : nullptr;
}

std::vector<GtkWidget*> shownToasts(GtkWindow* app) {
    std::vector<GtkWidget*> toasts;
    GtkWidget* root = rootWidget(app);
    if (!root) return toasts;
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_LABEL(child) && gtk_widget_get_visible(child)) toasts.push_back(child);
    return toasts;
}

}  // namespace tavrine::demo
