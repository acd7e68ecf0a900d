#pragma once

// The report the extension sends for every click on a link, in the frame
// where it happens, before the engine asks the UI process about the
// navigation it starts.
#include <glib.h>

#include <string>
#include <string_view>

namespace tavrine::wire {

inline constexpr const char* kLinkMessageName = "tavrine.link-clicked";
// the link's address as the engine resolved it, its effective target, whether the clicked frame is the main frame
inline constexpr const char* kLinkMessageType = "(ssb)";

struct LinkReport {
    std::string_view address;  // valid as long as the GVariant read
    std::string_view target;
    bool mainFrame = false;
};

inline GVariant* packLink(const char* address, const char* target, bool mainFrame) {
    return g_variant_new(kLinkMessageType, address, target, mainFrame);
}

inline bool unpackLink(GVariant* parameters, LinkReport& out) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kLinkMessageType))) return false;
    const char *address = nullptr, *target = nullptr;
    gboolean mainFrame = FALSE;
    g_variant_get(parameters, "(&s&sb)", &address, &target, &mainFrame);
    out = LinkReport{address, target, mainFrame != FALSE};
    return true;
}

}  // namespace tavrine::wire
