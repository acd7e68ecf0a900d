#include "demo/checks/look.hpp"

#include <algorithm>
#include <cmath>

#include "demo/checks/alert_window.hpp"
#include "demo/checks/screen_capture.hpp"

namespace tavrine::demo {
namespace {

// Two colours a person tells apart at a glance, and two that pass for the
// same after anti-aliasing and rounding.
constexpr int kApart = 48;
constexpr int kSame = 10;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

Rgba median(std::vector<Rgba> colours) {
    if (colours.empty()) return {};
    auto middle = [&](int Rgba::*channel) {
        std::nth_element(colours.begin(), colours.begin() + colours.size() / 2, colours.end(),
                         [channel](const Rgba& a, const Rgba& b) { return a.*channel < b.*channel; });
        return colours[colours.size() / 2].*channel;
    };
    return {middle(&Rgba::red), middle(&Rgba::green), middle(&Rgba::blue)};
}

Rgba mean(const std::vector<Rgba>& colours) {
    long red = 0, green = 0, blue = 0;
    for (const Rgba& c : colours) red += c.red, green += c.green, blue += c.blue;
    long n = std::max<long>(1, static_cast<long>(colours.size()));
    return {int(red / n), int(green / n), int(blue / n)};
}

// A label's text as the screen shows it.
struct ShownText {
    LookProblem problem;
    // The colour of the glyphs' cores on the screen, and of what lies
    // between them.
    Rgba ink;
    Rgba face;
};

// The label's glyphs (where it draws alone) must stand out from what
// surrounds them on the screen, and nothing else may be drawn between them:
// so the screen shows this label's text, in these letters, at its place.
ShownText shownText(const Picture& shown, GtkWidget* label) {
    ShownText out;
    const std::string name = quoted(gtk_label_get_text(GTK_LABEL(label)));
    auto placed = placeOnScreen(shown, label, out.problem);
    if (!placed) {
        out.problem = name + ": " + *out.problem;
        return out;
    }
    std::vector<Rgba> clear, glyphs, cores;
    for (int y = 0; y < placed->alone.height(); ++y) {
        for (int x = 0; x < placed->alone.width(); ++x) {
            int coverage = placed->alone.at(x, y).alpha;
            const Rgba& seen = shown.at(placed->box.x + x, placed->box.y + y);
            if (coverage == 0) clear.push_back(seen);
            if (coverage >= 160) glyphs.push_back(seen);
            if (coverage >= 230) cores.push_back(seen);
        }
    }
    if (glyphs.size() < 8 || clear.empty()) {
        out.problem = name + " draws no text";
        return out;
    }
    Rgba face = median(clear);
    out.face = face;
    auto apart = [&](const std::vector<Rgba>& colours) {
        return std::count_if(colours.begin(), colours.end(),
                             [&](const Rgba& c) { return distance(c, face) >= kApart; });
    };
    if (apart(glyphs) * 100 < static_cast<long>(glyphs.size()) * 85)
        out.problem = name + " is not drawn where its label is, or too faint to read";
    else if (apart(clear) * 100 > static_cast<long>(clear.size()) * 5)
        out.problem = "something else is drawn over " + name;
    out.ink = mean(cores);
    return out;
}

bool accent(const Rgba& c) {
    return c.blue - c.red >= 60;
}

// Left to right in a row; bottom to top when stacked.
std::vector<std::string> titlesInScreenOrder(const std::vector<GtkWidget*>& buttons) {
    struct At {
        Box box;
        std::string title;
    };
    std::vector<At> placed;
    for (GtkWidget* button : buttons) placed.push_back({screenBox(button).value_or(Box{}), buttonTitle(button)});
    bool row = std::all_of(placed.begin(), placed.end(), [&](const At& a) { return a.box.y == placed.front().box.y; });
    std::stable_sort(placed.begin(), placed.end(),
                     [row](const At& a, const At& b) { return row ? a.box.x < b.box.x : a.box.y > b.box.y; });
    std::vector<std::string> titles;
    for (const At& a : placed) titles.push_back(a.title);
    return titles;
}

}  // namespace

std::optional<Placed> placeOnScreen(const Picture& shown, GtkWidget* widget, LookProblem& problem) {
    std::string why;
    auto alone = drawnAlone(widget, &why);
    if (!alone) {
        problem = "cannot be drawn alone: " + why;
        return std::nullopt;
    }
    auto box = screenBox(widget);
    if (!box) {
        problem = "not on the screen (the window system does not say where its window is)";
        return std::nullopt;
    }
    if (!shown.contains(box->x, box->y) || !shown.contains(box->x + alone->width() - 1, box->y + alone->height() - 1)) {
        problem = "not on the screen (" + std::to_string(alone->width()) + "x" + std::to_string(alone->height()) +
                  " at " + std::to_string(box->x) + "," + std::to_string(box->y) + " on a screen of " +
                  std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + ")";
        return std::nullopt;
    }
    return Placed{std::move(*alone), *box};
}

Box aroundToast(const Box& toast) {
    constexpr int kAround = 32;
    return {toast.x - kAround, toast.y - kAround, toast.width + 2 * kAround, toast.height + 2 * kAround};
}

LookProblem toastProblem(const Picture& shown, const Picture& behind, const Placed& toast, const Color& pill) {
    if (behind.width() != shown.width() || behind.height() != shown.height())
        return "the screen behind the toast was taken at another size";
    const Rgba pillColour{int(std::lround(pill.red * 255)), int(std::lround(pill.green * 255)),
                          int(std::lround(pill.blue * 255)), int(std::lround(pill.alpha * 255))};
    auto over = [&](const Rgba& page) {
        auto mix = [&](double top, int under) {
            return int(std::lround(top * 255 * pill.alpha + under * (1 - pill.alpha)));
        };
        return Rgba{mix(pill.red, page.red), mix(pill.green, page.green), mix(pill.blue, page.blue)};
    };
    // Both pictures must show the same page where the toast is not, or they
    // cannot tell the toast from the page: the page was still being drawn.
    long around = 0, aroundSame = 0;
    constexpr int kBand = 4;
    for (int y = toast.box.y - kBand; y < toast.box.y + toast.box.height + kBand; ++y) {
        for (int x = toast.box.x - kBand; x < toast.box.x + toast.box.width + kBand; ++x) {
            bool inside = x >= toast.box.x && x < toast.box.x + toast.box.width && y >= toast.box.y &&
                          y < toast.box.y + toast.box.height;
            if (inside || !shown.contains(x, y)) continue;
            ++around;
            aroundSame += distance(shown.at(x, y), behind.at(x, y)) <= kSame;
        }
    }
    if (aroundSame * 100 < around * 99) return "the page around the toast changed between the two pictures";
    const Picture& alone = toast.alone;
    long pillPixels = 0, pillRight = 0, glyphs = 0, glyphsLight = 0, corners = 0, cornersRight = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            const Rgba& drawn = alone.at(x, y);
            const Rgba& seen = shown.at(toast.box.x + x, toast.box.y + y);
            const Rgba& page = behind.at(toast.box.x + x, toast.box.y + y);
            bool inCorner = (x < 3 || x >= alone.width() - 3) && (y < 3 || y >= alone.height() - 3);
            if (inCorner && drawn.alpha == 0) {
                ++corners;
                cornersRight += distance(seen, page) <= kSame;
            } else if (std::abs(drawn.alpha - pillColour.alpha) <= 8 && distance(drawn, pillColour) <= 8) {
                ++pillPixels;
                pillRight += distance(seen, over(page)) <= kSame;
            } else if (drawn.alpha >= 250 && lightness(drawn) >= 200) {
                ++glyphs;
                glyphsLight += lightness(seen) >= 200;
            }
        }
    }
    const long area = long(alone.width()) * alone.height();
    if (pillPixels * 10 < area * 3) return "the toast has no pill of its colour behind its text";
    if (pillRight * 100 < pillPixels * 95) return "the toast's pill does not show its colour over the page";
    if (corners < 4 || cornersRight * 100 < corners * 95) return "the toast's corners are not rounded off to the page";
    if (glyphs < 8 || glyphsLight * 100 < glyphs * 90) return "the toast's text is not light on its pill";
    return std::nullopt;
}

LookProblem alertProblem(const Picture& shown, GtkWidget* alert, const std::vector<ShownButton>& buttons) {
    for (GtkWidget* label : shownLabels(alert))
        if (auto problem = shownText(shown, label).problem) return problem;
    std::vector<GtkWidget*> shownButtonWidgets = shownButtons(alert);
    std::vector<std::string> expected;
    for (const ShownButton& button : buttons) expected.push_back(button.title);
    std::vector<std::string> seen = titlesInScreenOrder(shownButtonWidgets);
    if (seen != expected) {
        std::string list;
        for (const auto& title : seen) list += (list.empty() ? "" : ", ") + quoted(title);
        return "the alert's buttons read " + (list.empty() ? std::string("nothing") : list);
    }
    for (const ShownButton& button : buttons) {
        GtkWidget* widget = buttonTitled(alert, button.title);
        GtkWidget* label = widget ? gtk_button_get_child(GTK_BUTTON(widget)) : nullptr;
        if (!label || !GTK_IS_LABEL(label)) return "the button " + quoted(button.title) + " shows no text";
        ShownText text = shownText(shown, label);
        if (text.problem) return text.problem;
        // In the accent colour: its text (libadwaita 1.2's flat buttons), or
        // the button itself behind light text (the filled buttons of later
        // versions).
        if ((accent(text.ink) || accent(text.face)) != button.suggested)
            return "the button " + quoted(button.title) +
                   (button.suggested ? " is not in the accent colour" : " is in the accent colour");
    }
    return std::nullopt;
}

}  // namespace tavrine::demo
