#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrine::site {

// The Set-Cookie value "NAME=VALUE; Path=/; Secure", with "; Domain=DOMAIN"
// when a domain is given. Nothing when a part could break out of its place in
// the header: a name that is not an HTTP token, a value with octets outside
// RFC 6265's cookie-octet, a domain that is not a host name.
std::optional<std::string> setCookieValue(std::string_view name, std::string_view value, std::string_view domain);

}  // namespace tavrine::site
