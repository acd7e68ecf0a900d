#include "session/cookie_copy.hpp"

#include <algorithm>
#include <string>

namespace tavrine {

bool cookieDomainIsHost(std::string_view cookieDomain, std::string_view host) {
    if (cookieDomain.starts_with('.')) cookieDomain.remove_prefix(1);
    return std::equal(cookieDomain.begin(), cookieDomain.end(), host.begin(), host.end(), [](char a, char b) {
        unsigned char lowered = static_cast<unsigned char>(a);
        if (lowered >= 'A' && lowered <= 'Z') lowered = static_cast<unsigned char>(lowered - 'A' + 'a');
        return lowered == static_cast<unsigned char>(b);
    });
}

const Cookie* sessionSource(const std::vector<Cookie>& cookies, std::string_view siteHost) {
    auto it = std::find_if(cookies.begin(), cookies.end(), [&](const Cookie& c) {
        return c.name == kSessionCookieName && cookieDomainIsHost(c.domain, siteHost);
    });
    return it == cookies.end() ? nullptr : &*it;
}

bool hasCurrentCopy(const std::vector<Cookie>& cookies, const Cookie& source, std::string_view companionHost) {
    return std::any_of(cookies.begin(), cookies.end(), [&](const Cookie& c) {
        return c.name == kSessionCookieName && cookieDomainIsHost(c.domain, companionHost) && c.value == source.value;
    });
}

CookieProperties sessionCopyProperties(const Cookie& source, std::string_view companionHost, TimePoint now) {
    TimePoint expires = source.expires.value_or(now + kSessionCopyLifetime);
    return CookieProperties{
        {cookie_key::kName, source.name},
        {cookie_key::kValue, source.value},
        {cookie_key::kDomain, std::string(companionHost)},
        {cookie_key::kPath, std::string("/")},
        {cookie_key::kSecure, std::string("TRUE")},
        {cookie_key::kExpires, expires},
        {cookie_key::kHttpOnly, std::string("TRUE")},
    };
}

std::optional<Cookie> sessionCopyToStore(const std::vector<Cookie>& cookies, std::string_view siteHost,
                                         std::string_view companionHost, TimePoint now) {
    const Cookie* source = sessionSource(cookies, siteHost);
    if (!source || hasCurrentCopy(cookies, *source, companionHost)) return std::nullopt;
    return cookieWithProperties(sessionCopyProperties(*source, companionHost, now));
}

}  // namespace tavrine
