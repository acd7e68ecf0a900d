#include "app/build_number.hpp"

#include <charconv>
#include <limits>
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
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) return kFallback;
    // The negative range reaches one further than the positive one.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > kMax + (negative ? 1 : 0)) return kFallback;
    if (negative) return static_cast<std::int64_t>(0 - magnitude);
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace tavrine
