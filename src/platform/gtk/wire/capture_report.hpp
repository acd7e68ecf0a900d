#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gtk/wire/message.hpp"

namespace tavrine::wire {

// A frame asked for the camera, microphone or screen, or such a request of
// its was settled: the UI process learns from it which frames may be behind
// a permission request.
struct CaptureReport {
    static constexpr const char* kName = "tavrine.capture-request";
    // request token, address of the asking frame's document, main frame, started (false: settled)
    static constexpr const char* kType = "(tsbb)";

    std::uint64_t token = 0;
    std::string_view frameAddress;
    bool mainFrame = false;
    bool started = false;

    GVariant* pack() const {
        const std::string address(frameAddress);
        return g_variant_new(kType, static_cast<guint64>(token), address.c_str(), mainFrame, started);
    }

    static CaptureReport unpack(GVariant* parameters) {
        guint64 token = 0;
        const char* address = nullptr;
        gboolean main = FALSE, started = FALSE;
        g_variant_get(parameters, "(t&sbb)", &token, &address, &main, &started);
        return {token, address, main != FALSE, started != FALSE};
    }
};

}  // namespace tavrine::wire
