#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "platform/sim/sim_device.hpp"

namespace tavrine::bench {

// The app launched on a simulated device whose files are real files in the
// temporary directory ($TMPDIR or /tmp).
struct BenchApp {
    BenchApp();

    // Hands a page message from the site's main frame to the dispatcher.
    void post(JsValue body);

    sim::SimDevice device;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;
};

// Fills bytes with a cheap pseudo-random stream that continues across calls.
void fillRandom(std::string& bytes, std::uint64_t& state);

// Standard Base64 of bytes, without line breaks, written into text.
void encodeBase64(std::string_view bytes, std::string& text);

}  // namespace tavrine::bench
