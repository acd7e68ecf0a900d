#include "app/build_number.hpp"

#include <charconv>
#include <string>

namespace tavrine {

std::int64_t parseBuildNumber(const std::optional<JsValue>& entry) {
    constexpr std::int64_t kFallback = 1;
    if (!entry || !entry->is_string()) return kFallback;
    const std::string& text = entry->get_ref<const std::string&>();
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return kFallback;
    for (char c : digits) {
        if (c < '0' || c > '9') return kFallback;
    }
    // Read with the sign attached so that the most negative value fits.
    std::string signedText = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (error != std::errc() || end != signedText.data() + signedText.size()) return kFallback;
    return value;
}

}  // namespace tavrine
