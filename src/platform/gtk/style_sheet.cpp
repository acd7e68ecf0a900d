#include "platform/gtk/style_sheet.hpp"

namespace tavrine::gtk {

void loadStyleSheet(GtkCssProvider* provider, const std::string& css) {
#if GTK_CHECK_VERSION(4, 12, 0)
    gtk_css_provider_load_from_string(provider, css.c_str());
#else
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
#endif
}

}  // namespace tavrine::gtk
