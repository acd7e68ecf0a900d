#pragma once

#include <string>
#include <string_view>

#include "platform/gtk/wire/message.hpp"

namespace tavrine::wire {

// A page posted to a handler: with the frame it came from, as its document's
// address was when the handler was installed.
struct PageMessage {
    static constexpr const char* kName = "tavrine.page-message";
    // handler name, frame address, main frame, body as JSON text. The text
    // goes as bytes: GVariant would check a string for UTF-8 on both sides,
    // and the JSON reader does that anyway.
    static constexpr const char* kType = "(ssbay)";

    std::string_view handlerName;
    std::string_view frameAddress;
    bool mainFrame = false;
    std::string_view json;

    GVariant* pack() const {
        const std::string handler(handlerName), address(frameAddress);
        GVariant* body = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, json.data(), json.size(), 1);
        return g_variant_new("(ssb@ay)", handler.c_str(), address.c_str(), mainFrame, body);
    }

    static PageMessage unpack(GVariant* parameters) {
        const char *handler = nullptr, *address = nullptr;
        gboolean main = FALSE;
        GVariant* body = nullptr;
        g_variant_get(parameters, "(&s&sb@ay)", &handler, &address, &main, &body);
        // The child shares the parent's data, which outlives this call.
        gsize length = 0;
        const void* bytes = g_variant_get_fixed_array(body, &length, 1);
        g_variant_unref(body);
        return {handler, address, main != FALSE, std::string_view(static_cast<const char*>(bytes), length)};
    }
};

}  // namespace tavrine::wire
