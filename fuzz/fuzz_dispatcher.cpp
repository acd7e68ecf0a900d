// Feeds the page-message dispatcher arbitrary frame addresses and bodies.
// Input: the frame address, a line feed, then the body as JSON text (bodies
// that are not JSON are sent as text, which the dispatcher must drop).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "platform/sim/sim_device.hpp"

namespace {

using namespace tavrine;

struct App {
    sim::SimDevice device;
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(device.services());
    App() { delegate->didFinishLaunching(); }
};

// A fresh app every so often keeps open saves and their files from piling up.
App& app() {
    static std::unique_ptr<App> current;
    static unsigned runs = 0;
    if (!current || ++runs % 256 == 0) {
        current.reset();
        current = std::make_unique<App>();
    }
    return *current;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto split = input.find('\n');
    std::string_view frame = input.substr(0, split);
    std::string_view bodyText = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    JsValue body = JsValue::parse(bodyText, nullptr, false);
    if (body.is_discarded()) body = std::string(bodyText);

    App& current = app();
    current.device.engine->webView->postMessage(body, std::string(frame), true);
    current.device.queue->drain();
    while (current.device.presenter->picker) current.device.presenter->cancelExport();
    return 0;
}
