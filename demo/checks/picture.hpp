#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::demo {

struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool operator==(const Rgba&) const = default;
};

// The largest difference in one channel: 0 for the same colour, 255 for
// black against white.
int distance(const Rgba& a, const Rgba& b);
// How light a colour looks, 0 to 255.
int lightness(const Rgba& c);

// A rectangle of pixels.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels row by row, not premultiplied.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}
    // The texture's pixels; none when it has no size.
    static std::optional<Picture> of(GdkTexture* texture);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    const Rgba& at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    Rgba& at(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    bool savePng(const std::filesystem::path& png) const;
    bool operator==(const Picture&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

// What the widget draws, on its own, at its size in its window's pixels (at
// a scale of 2, twice its size in the toolkit's units): no parent, no window
// around it. Says what stopped it in problem, when it gives none.
std::optional<Picture> drawnAlone(GtkWidget* widget, std::string* problem = nullptr);

}  // namespace tavrine::demo
