#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tavrine::gtk {

// Replaces what the provider holds with this style sheet. GTK 4.12 reads a
// style sheet from a string and deprecated reading it from bytes with a
// length, which is all GTK 4.8 (Debian 12's) has: this is the one place that
// knows which. Parse errors go to the provider's "parsing-error" signal
// either way.
void loadStyleSheet(GtkCssProvider* provider, const std::string& css);

}  // namespace tavrine::gtk
