#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/presenter.hpp"

namespace tavrine::gtk {

// Shows an alert as the desktop's own message dialog (libadwaita's), modal
// over parent, its actions as the dialog's responses in the alert's order:
// the default style as the suggested response (also the one Enter picks),
// the cancel style as the close response (Escape, or closing the window). An
// alert with no cancel action ends only through one of its buttons, as on
// the phone. `chosen` gets the index of the action once, after the dialog
// has gone. The dialog is the returned window.
GtkWidget* showMessageDialog(GtkWindow* parent, const Alert& alert, std::function<void(std::size_t)> chosen);

// What the message dialog in an alert's window was told: the response Enter
// takes, the one Escape takes, and those shown as suggested (ids are the
// actions' indexes). None when the window holds no message dialog.
struct MessageDialogResponses {
    std::string enter;
    std::string escape;
    std::vector<std::string> suggested;
};
std::optional<MessageDialogResponses> messageDialogResponses(GtkWidget* window);

}  // namespace tavrine::gtk
