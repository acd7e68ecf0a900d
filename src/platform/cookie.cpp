#include "platform/cookie.hpp"

#include <algorithm>

namespace tavrine {
namespace {

const std::string* text(const CookieProperties& properties, const char* key) {
    auto it = properties.find(key);
    if (it == properties.end()) return nullptr;
    return std::get_if<std::string>(&it->second);
}

bool headerSafe(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F || c == ';'; });
}

bool isTrue(const std::string* s) {
    return s && (*s == "TRUE" || *s == "true" || *s == "1");
}

}  // namespace

std::optional<Cookie> cookieWithProperties(const CookieProperties& properties) {
    const std::string* name = text(properties, cookie_key::kName);
    const std::string* value = text(properties, cookie_key::kValue);
    const std::string* domain = text(properties, cookie_key::kDomain);
    const std::string* path = text(properties, cookie_key::kPath);
    if (!name || !value || !domain || !path) return std::nullopt;
    if (name->empty() || domain->empty()) return std::nullopt;
    if (!headerSafe(*name) || !headerSafe(*value) || !headerSafe(*domain) || !headerSafe(*path)) return std::nullopt;
    if (name->find_first_of("= \t") != std::string::npos) return std::nullopt;

    Cookie cookie{*name, *value, *domain, *path, std::nullopt, false, false};
    if (auto it = properties.find(cookie_key::kExpires); it != properties.end()) {
        const TimePoint* when = std::get_if<TimePoint>(&it->second);
        if (!when) return std::nullopt;
        cookie.expires = *when;
    }
    cookie.secure = isTrue(text(properties, cookie_key::kSecure));
    cookie.httpOnly = isTrue(text(properties, cookie_key::kHttpOnly));
    return cookie;
}

}  // namespace tavrine
