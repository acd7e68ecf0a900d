/*
 * Runs one table of addresses through the static check that tells the site's own pages from
 * others, so no launched app is needed. An address is ours when its scheme is written exactly
 * "https" and its host is the site domain or a name below it. Port, path, query and user part do
 * not change the answer.
 */
#include <gtest/gtest.h>

#include "app/web_view_controller.hpp"

namespace tavrine {
namespace {

struct OwnSiteCase {
    const char* address;
    bool ours;
};

// The build's site domain is tavrine.example.
TEST(OwnSite, AcceptsOnlyHttpsAddressesOnTheSiteDomain) {
    // A name below the domain needs a non-empty part before the dot: "a.b.c.tavrine.example"
    // passes, while ".tavrine.example" and "nottavrine.example" fail. Letter case matters in the
    // scheme but not in the host.
    const OwnSiteCase cases[] = {
        {"https://app.tavrine.example/app", true},
        {"https://tavrine.example", true},
        {"https://a.b.c.tavrine.example/deep/page?x=1#top", true},
        {"https://APP.Tavrine.EXAMPLE/app", true},
        {"https://app.tavrine.example:8443/app", true},
        {"https://evil.test@app.tavrine.example/", true},  // the user part is not the host
        {"https://xn--80ak6aa92e.tavrine.example/", true},
        {"https://%D0%B0pp.tavrine.example/", true},  // an escaped internationalised label
        {"http://app.tavrine.example/app", false},
        {"HTTPS://app.tavrine.example/app", false},  // the scheme is compared as written
        {"wss://app.tavrine.example/socket", false},
        {"https://nottavrine.example/", false},
        {"https://tavrine.example.evil.test/", false},
        {"https://.tavrine.example/", false},
        {"https://app.tavrine.example./app", false},  // a trailing dot is another text
        {"https://tavrine.example@evil.test/", false},
        {"https://app.tavrine.example%2F@evil.test/", false},
        {"https://evil.test%2F.tavrine.example/", false},
        {"https://evil.test%40app.tavrine.example/", false},
        {"https://evil.test%00.tavrine.example/", false},
        {"https://tavrine.exampl%D0%B5/", false},  // Cyrillic "е" at the end
        {"https://[::1]/", false},
        {"https://127.0.0.1/", false},
        {"https://[v1.app.tavrine.example]/", false},
        {"https:///app", false},
        {"https:app.tavrine.example", false},
        {"about:blank", false},
        {"file:///app.tavrine.example", false},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.address);
        // The refused rows must parse too, so that false comes from the check itself and not from
        // an unreadable address.
        ASSERT_TRUE(url) << c.address;
        EXPECT_EQ(WebViewController::isOurs(*url), c.ours) << c.address;
    }
}

}  // namespace
}  // namespace tavrine
