#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/cookie.hpp"

namespace tavrine {

// The site keeps its session in this cookie; names compare exactly.
inline constexpr std::string_view kSessionCookieName = "anime_session";
// How long a copy of a session-only cookie lives, counted from when it is built.
inline constexpr std::chrono::seconds kSessionCopyLifetime{2'592'000};

// RFC 6265 domain match for a host name: the cookie's domain, lower-cased and
// with one leading "." dropped, is the host itself. A plain substring test
// would also take a domain such as "<host>.elsewhere.test".
bool cookieDomainIsHost(std::string_view cookieDomain, std::string_view host);

// The first session cookie of the site host, in the list's order.
const Cookie* sessionSource(const std::vector<Cookie>& cookies, std::string_view siteHost);

// Whether the companion host already holds a session cookie with the source's
// value, anywhere in the list; its path, expiry and flags do not matter.
bool hasCurrentCopy(const std::vector<Cookie>& cookies, const Cookie& source, std::string_view companionHost);

// The property set of the companion host's copy: secure, HTTP-only, path "/",
// expiring with the source or, for a session-only source, a fixed time after now.
CookieProperties sessionCopyProperties(const Cookie& source, std::string_view companionHost, TimePoint now);

// The copy one pass would store for this snapshot of the store, or none: no
// source, a current copy already there, or a property set the platform refuses.
std::optional<Cookie> sessionCopyToStore(const std::vector<Cookie>& cookies, std::string_view siteHost,
                                         std::string_view companionHost, TimePoint now);

}  // namespace tavrine
