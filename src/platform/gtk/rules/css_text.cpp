#include "platform/gtk/rules/css_text.hpp"

#include <charconv>

namespace tavrine::gtk {
namespace {

std::string channel(double value) {
    return std::to_string(static_cast<int>(value * 255 + 0.5));
}

std::string fixed3(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
    return std::string(text, end);
}

int cssWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular:
            return 400;
        case FontWeight::medium:
            return 500;
        case FontWeight::bold:
            return 700;
    }
    return 400;
}

std::string pixels(double value) {
    return std::to_string(static_cast<int>(value)) + "px";
}

}  // namespace

std::string cssColor(const Color& c) {
    return "rgba(" + channel(c.red) + "," + channel(c.green) + "," + channel(c.blue) + "," + fixed3(c.alpha) + ")";
}

std::string labelCss(const LabelStyle& style) {
    return "label { color: " + cssColor(style.textColor) + "; background-color: " + cssColor(style.backgroundColor) +
           "; font-size: " + pixels(style.fontSize) + "; font-weight: " + std::to_string(cssWeight(style.fontWeight)) +
           "; border-radius: " + pixels(style.cornerRadius) + "; padding: 0; margin: 0; }";
}

std::string windowCss(const Color& color) {
    return "window.tavrine-window { background-color: " + cssColor(color) + "; }";
}

}  // namespace tavrine::gtk
