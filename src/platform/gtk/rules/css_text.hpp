#pragma once

#include <string>

#include "platform/geometry.hpp"
#include "platform/view.hpp"

namespace tavrine::gtk {

// CSS for GTK's style providers. Numbers are written the same in every
// locale: GTK sets the C library's numeric locale from the environment, and a
// decimal comma ("0,920") is a parse error that silently drops the style.

// "rgba(R,G,B,A)" with 8-bit channels and the alpha to three decimals.
std::string cssColor(const Color& color);
// The rule that gives a label the look its style asks for.
std::string labelCss(const LabelStyle& style);
// The rule that paints the app's window (class "tavrine-window") in a colour.
std::string windowCss(const Color& color);

}  // namespace tavrine::gtk
