#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gtk/rules/blank_page_watch.hpp"

namespace tavrine::gtk {

// A picture's pixels, downloaded from a texture in GDK's default memory
// layout (4 bytes a pixel).
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    PixelRows rows() const { return {width, height, std::size_t(width) * 4, bytes.data()}; }
};

Pixels pixelsOf(GdkTexture* texture);

// The widget as its window's renderer draws it onto the screen: no pixels
// when it draws nothing at all, none when it is not on a screen at all.
std::optional<Pixels> drawnByWindow(GtkWidget* widget);

}  // namespace tavrine::gtk
