/*
 * Launches the app on a simulated device, feeds page messages straight to its controller, and
 * makes random bytes and their Base64 text.
 */
#include "bench_app.hpp"

#include <glib.h>

#include <cstring>

namespace tavrine::bench {

BenchApp::BenchApp() {
    delegate = std::make_shared<AppDelegate>(device.services());
    delegate->didFinishLaunching();
    // front() needs a window, so launching comes first; another kind of root controller gives
    // null.
    controller =
        std::dynamic_pointer_cast<WebViewController>(device.application->windows.front().lock()->rootViewController);
}

void BenchApp::post(JsValue body) {
    ScriptMessage message;
    message.name = "anime";
    message.body = std::move(body);
    message.frameInfo.request.url = Url::parse("https://app.tavrine.example/app");
    controller->didReceiveScriptMessage(message);
}

// The state must start nonzero, since these shifts keep zero at zero. For 10 bytes the second step
// copies only 2.
void fillRandom(std::string& bytes, std::uint64_t& state) {
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, std::min<std::size_t>(8, bytes.size() - i));
    }
}

void encodeBase64(std::string_view bytes, std::string& text) {
    // Room for both encoder calls: 3 bytes reserve 12 characters, and the last resize keeps 4.
    text.resize((bytes.size() / 3 + 1) * 4 + 4);
    gint state = 0;
    gint save = 0;
    auto* out = reinterpret_cast<gchar*>(text.data());
    gsize length =
        g_base64_encode_step(reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), FALSE, out, &state, &save);
    length += g_base64_encode_close(FALSE, out + length, &state, &save);
    text.resize(length);
}

}  // namespace tavrine::bench
