#include "platform/gtk/message_dialog.hpp"

#include <adwaita.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine::gtk {
namespace {

struct Responses {
    std::size_t count = 0;
    std::function<void(std::size_t)> chosen;
};

std::string responseId(std::size_t index) {
    return std::to_string(index);
}

// Response buttons read their labels as mnemonics: a "_" in a title stays text.
std::string literally(const std::string& title) {
    std::string out;
    for (char c : title) {
        if (c == '_') out += '_';
        out += c;
    }
    return out;
}

AdwResponseAppearance appearance(AlertActionStyle style) {
    switch (style) {
        case AlertActionStyle::defaultStyle:
            return ADW_RESPONSE_SUGGESTED;
        case AlertActionStyle::destructive:
            return ADW_RESPONSE_DESTRUCTIVE;
        case AlertActionStyle::cancel:
            return ADW_RESPONSE_DEFAULT;
    }
    return ADW_RESPONSE_DEFAULT;
}

void responded(AdwMessageDialog* dialog, const char* id, gpointer data) {
    auto* responses = static_cast<Responses*>(data);
    std::size_t index = 0;
    std::string_view text(id ? id : "");
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    bool known = error == std::errc() && end == text.data() + text.size() && index < responses->count;
    auto chosen = std::move(responses->chosen);
    // libadwaita 1.2 asks the window to close before it responds, which an
    // alert without a close response refuses: the dialog goes here, always.
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (known && chosen) chosen(index);
}

template <typename Visit>
void eachWidget(GtkWidget* root, const Visit& visit) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        visit(child);
        eachWidget(child, visit);
    }
}

// libadwaita 1.2 lays the responses out twice, in a row and stacked, and its
// squeezer shows whichever fits; a screen reader would read both. Only the
// layout on screen is in the accessible tree.
void exposeShownLayout(GtkWidget* squeezer) {
    GtkWidget* shown = adw_squeezer_get_visible_child(ADW_SQUEEZER(squeezer));
    if (!shown) shown = gtk_widget_get_first_child(squeezer);
    for (GtkWidget* layout = gtk_widget_get_first_child(squeezer); layout; layout = gtk_widget_get_next_sibling(layout))
        gtk_accessible_update_state(GTK_ACCESSIBLE(layout), GTK_ACCESSIBLE_STATE_HIDDEN, layout != shown, -1);
}

// What a screen reader reads of an alert: its title, its message, and each
// button once, named by its title. A response button is named by its label
// twice over (its own label and the label inside it, "OK OK"), and the label
// inside is read again after it.
void exposeToScreenReaders(GtkWidget* dialog) {
    eachWidget(dialog, [](GtkWidget* widget) {
        if (ADW_IS_SQUEEZER(widget)) {
            exposeShownLayout(widget);
            g_signal_connect(widget, "notify::visible-child",
                             G_CALLBACK(+[](GtkWidget* squeezer, GParamSpec*, gpointer) { exposeShownLayout(squeezer); }),
                             nullptr);
        } else if (GTK_IS_BUTTON(widget)) {
            GtkWidget* label = gtk_button_get_child(GTK_BUTTON(widget));
            if (!label || !GTK_IS_LABEL(label)) return;
            gtk_accessible_reset_relation(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
            gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           gtk_label_get_text(GTK_LABEL(label)), -1);
            gtk_accessible_update_state(GTK_ACCESSIBLE(label), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        }
    });
}

}  // namespace

GtkWidget* showMessageDialog(GtkWindow* parent, const Alert& alert, std::function<void(std::size_t)> chosen) {
    // libadwaita starts with the first alert, not with the app: loading its
    // style sheet takes about a tenth of a second that the start need not wait
    // for, and the window and the toast draw in colours of their own anyway.
    adw_init();
    GtkWidget* widget = adw_message_dialog_new(parent, alert.title ? alert.title->c_str() : nullptr,
                                               alert.message ? alert.message->c_str() : nullptr);
    auto* dialog = ADW_MESSAGE_DIALOG(widget);
    std::optional<std::string> suggested, close;
    for (std::size_t i = 0; i < alert.actions.size(); ++i) {
        const AlertAction& action = alert.actions[i];
        std::string id = responseId(i);
        adw_message_dialog_add_response(dialog, id.c_str(), literally(action.title).c_str());
        adw_message_dialog_set_response_appearance(dialog, id.c_str(), appearance(action.style));
        if (action.style == AlertActionStyle::defaultStyle && !suggested) suggested = id;
        if (action.style == AlertActionStyle::cancel && !close) close = id;
    }
    if (suggested) adw_message_dialog_set_default_response(dialog, suggested->c_str());
    if (close) {
        adw_message_dialog_set_close_response(dialog, close->c_str());
    } else {
        g_signal_connect(widget, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer) -> gboolean { return TRUE; }),
                         nullptr);
    }
    g_signal_connect_data(
        widget, "response", G_CALLBACK(responded), new Responses{alert.actions.size(), std::move(chosen)},
        [](gpointer data, GClosure*) { delete static_cast<Responses*>(data); }, GConnectFlags(0));
    exposeToScreenReaders(widget);
    gtk_window_present(GTK_WINDOW(widget));
    return widget;
}

}  // namespace tavrine::gtk
