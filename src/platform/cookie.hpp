#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/clock.hpp"

namespace tavrine {

// One stored HTTP cookie.
struct Cookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
    std::optional<TimePoint> expires;  // none: lives for the browsing session
    bool secure = false;
    bool httpOnly = false;
    friend bool operator==(const Cookie&, const Cookie&) = default;
};

// Property keys of a cookie property set.
namespace cookie_key {
inline constexpr const char* kName = "Name";
inline constexpr const char* kValue = "Value";
inline constexpr const char* kDomain = "Domain";
inline constexpr const char* kPath = "Path";
inline constexpr const char* kSecure = "Secure";
inline constexpr const char* kExpires = "Expires";
inline constexpr const char* kHttpOnly = "HttpOnly";
}  // namespace cookie_key

using CookieProperty = std::variant<std::string, TimePoint>;
using CookieProperties = std::map<std::string, CookieProperty>;

// Builds a cookie from a property set, or refuses (none) when a required entry
// is missing or a text could not travel in a Cookie header: name, value,
// domain and path are required; name, value and path must hold no control
// character or ";", and the name no "=" and no blank; the domain must be non-empty.
std::optional<Cookie> cookieWithProperties(const CookieProperties& properties);

}  // namespace tavrine
