#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.hpp"
#include "demo/checks/picture.hpp"

namespace tavrine::demo {

// What is wrong with what a person sees, or none when it looks right.
using LookProblem = std::optional<std::string>;

// A widget as it draws on its own, and where the screen shows it.
struct Placed {
    Picture alone;
    Box box;
};
// None, and why in `problem`, when the widget is not wholly on the screen.
std::optional<Placed> placeOnScreen(const Picture& shown, GtkWidget* widget, LookProblem& problem);

// The toast as the screen shows it: a pill of the given colour laid over the
// page (as `behind`, the same screen once the toast has gone, shows it), its
// corners rounded off to the page, and its text light on the pill. The toast
// was placed on `shown` while it was there; around it, both pictures must
// show the same page.
LookProblem toastProblem(const Picture& shown, const Picture& behind, const Placed& toast, const Color& pill);

// A toast shows for three seconds and then fades: its picture is taken
// within the first ones.
constexpr double kToastShowsInFull = 2.7;
// The toast with the page just around it: what must hold still for its
// picture, and where the page behind it is looked at once it has gone.
Box aroundToast(const Box& toast);

struct ShownButton {
    std::string title;
    // The suggested response: its title in the accent colour.
    bool suggested = false;
};

// The alert as the screen shows it: every text of it drawn where it is, and
// its buttons with these titles in this order (left to right in a row; bottom
// to top when stacked, as libadwaita stacks them), the suggested one in the
// accent colour and the others not.
LookProblem alertProblem(const Picture& shown, GtkWidget* alert, const std::vector<ShownButton>& buttons);

}  // namespace tavrine::demo
