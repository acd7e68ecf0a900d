#pragma once

// The report the extension sends whenever a frame asks for the camera,
// microphone or screen, and when that request has been settled: the UI
// process learns from it which frames may be behind a permission request.
#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrine::wire {

inline constexpr const char* kCaptureMessageName = "tavrine.capture-request";
// request token, address of the asking frame's document, main frame, started (false: settled)
inline constexpr const char* kCaptureMessageType = "(tsbb)";

struct CaptureReport {
    std::uint64_t token = 0;
    std::string_view frameAddress;  // valid as long as the GVariant read
    bool mainFrame = false;
    bool started = false;
};

inline GVariant* packCapture(std::uint64_t token, const std::string& frameAddress, bool mainFrame, bool started) {
    return g_variant_new(kCaptureMessageType, static_cast<guint64>(token), frameAddress.c_str(), mainFrame, started);
}

inline bool unpackCapture(GVariant* parameters, CaptureReport& out) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kCaptureMessageType))) return false;
    guint64 token = 0;
    const char* address = nullptr;
    gboolean mainFrame = FALSE, started = FALSE;
    g_variant_get(parameters, "(t&sbb)", &token, &address, &mainFrame, &started);
    out = CaptureReport{token, address, mainFrame != FALSE, started != FALSE};
    return true;
}

}  // namespace tavrine::wire
