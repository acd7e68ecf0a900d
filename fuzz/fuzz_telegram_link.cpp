// Arbitrary addresses through the Telegram link translation. Whatever comes
// out must be a tg:// link made only of the fixed texts and escaped pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/web_view_controller.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = tavrine::Url::parse(text);
    if (!url) return 0;
    auto link = tavrine::WebViewController::telegramDeepLink(*url);
    if (!link) return 0;
    std::string_view out = link->text();
    if (!out.starts_with("tg://")) std::abort();
    constexpr std::string_view kAllowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%?&=:/";
    if (out.find_first_not_of(kAllowed) != std::string_view::npos) std::abort();
    return 0;
}
