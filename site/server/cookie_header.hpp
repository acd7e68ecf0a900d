#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrine::site {

// The Set-Cookie value "NAME=VALUE; Path=/; Secure", with "; Domain=DOMAIN"
// when a domain is given and "; Max-Age=SECONDS" when a lifetime is (a cookie
// the browser keeps on disk, as a login usually is). Nothing when a part could
// break out of its place in the header: a name that is not an HTTP token, a
// value with octets outside RFC 6265's cookie-octet, a domain that is not a
// host name, a lifetime that is not digits.
std::optional<std::string> setCookieValue(std::string_view name, std::string_view value, std::string_view domain,
                                          std::string_view maxAge = {});

}  // namespace tavrine::site
