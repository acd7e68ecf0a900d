/*
 * Builds a Set-Cookie value after checking each part against the characters allowed in its
 * position, so that no part can add an attribute or a header line of its own.
 */
#include "server/cookie_header.hpp"

#include <algorithm>
#include <cctype>

namespace tavrine::site {
namespace {

bool isTokenChar(unsigned char c) {
    static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    return c > 0x20 && c < 0x7f && kSeparators.find(static_cast<char>(c)) == std::string_view::npos;
}

// The gaps between the ranges leave out the double quote, comma, semicolon and backslash; space,
// controls and non-ASCII bytes fall outside them too.
bool isCookieOctet(unsigned char c) {
    return c == 0x21 || (c >= 0x23 && c <= 0x2b) || (c >= 0x2d && c <= 0x3a) || (c >= 0x3c && c <= 0x5b) ||
           (c >= 0x5d && c <= 0x7e);
}

bool isHostChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.';
}

template <class Predicate>
bool all(std::string_view text, Predicate predicate) {
    // std::isalnum expects 0 to 255; a negative char would be undefined behaviour.
    return std::all_of(text.begin(), text.end(), [&](char c) { return predicate(static_cast<unsigned char>(c)); });
}

}  // namespace

std::optional<std::string> setCookieValue(std::string_view name, std::string_view value, std::string_view domain,
                                          std::string_view maxAge) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // all() holds for empty text, so the name needs its own check, while an empty value yields
    // "id=; Path=/; Secure".
    if (name.empty() || !all(name, isTokenChar) || !all(value, isCookieOctet) || !all(domain, isHostChar) ||
        !all(maxAge, isDigit))
        return std::nullopt;
    std::string header;
    header.append(name).append("=").append(value).append("; Path=/; Secure");
    if (!domain.empty()) header.append("; Domain=").append(domain);
    if (!maxAge.empty()) header.append("; Max-Age=").append(maxAge);
    return header;
}

}  // namespace tavrine::site
