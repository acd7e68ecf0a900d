#pragma once

#include "platform/gtk/wire/message.hpp"

namespace tavrine::wire {

// A page's channel for its page messages (rules/page_record.hpp): sent once,
// when the web process makes the page, with the app's end of the socket as
// the message's only file descriptor.
struct PageChannel {
    static constexpr const char* kName = "tavrine.page-channel";
    // the index of the socket in the message's descriptor list
    static constexpr const char* kType = "(h)";

    gint32 descriptor = 0;

    GVariant* pack() const { return g_variant_new(kType, descriptor); }

    static PageChannel unpack(GVariant* parameters) {
        gint32 index = 0;
        g_variant_get(parameters, kType, &index);
        return {index};
    }
};

}  // namespace tavrine::wire
