#pragma once

#include <string>
#include <string_view>

#include "platform/gtk/wire/message.hpp"

namespace tavrine::wire {

// A click on a link, from the frame where it happened, sent before the engine
// asks the UI process about the navigation it starts.
struct LinkClick {
    static constexpr const char* kName = "tavrine.link-clicked";
    // the link's address as the engine resolved it, its effective target,
    // whether the clicked frame is the main frame, whether the user's own
    // input made the click (the event's isTrusted; a script's click is not)
    static constexpr const char* kType = "(ssbb)";

    std::string_view address;
    std::string_view target;
    bool mainFrame = false;
    bool trusted = false;

    GVariant* pack() const {
        const std::string link(address), frame(target);
        return g_variant_new(kType, link.c_str(), frame.c_str(), mainFrame, trusted);
    }

    static LinkClick unpack(GVariant* parameters) {
        const char *address = nullptr, *target = nullptr;
        gboolean main = FALSE, trusted = FALSE;
        g_variant_get(parameters, "(&s&sbb)", &address, &target, &main, &trusted);
        return {address, target, main != FALSE, trusted != FALSE};
    }
};

}  // namespace tavrine::wire
