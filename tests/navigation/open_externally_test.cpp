/*
 * Follows links handed to the system through a fake opener that accepts or refuses by scheme and
 * reports the outcome through the device queue. A Telegram link goes out first as a deep link, and
 * its web form follows only once a refusal has come back. Each test therefore looks at the
 * requests around a drain of the queue. Links to file systems must leave the request list empty.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "navigation_fixture.hpp"

namespace tavrine::test {
namespace {

// The part of an opener request that tests compare. The completion flag tells a first attempt,
// which waits for its outcome, from the fallback, which does not.
struct Request {
    std::string url;
    bool hasCompletion;
    friend bool operator==(const Request&, const Request&) = default;
};

// Lets gtest print readable requests when a comparison of lists fails.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << r.url << (r.hasCompletion ? " +completion" : "");
}

struct OpenCase {
    const char* link;
    // Schemes the fake opener accepts; with an empty set it refuses every request.
    std::set<std::string> acceptedSchemes;
    std::vector<Request> requests;
};

TEST_F(NavigationTest, OpensTheDeepLinkFirstAndTheWebLinkOnlyAfterARefusedDeepLink) {
    const std::set<std::string> all{"https", "http", "tg", "mailto"};
    const std::set<std::string> noTelegram{"https", "http", "mailto"};
    const OpenCase cases[] = {
        {"https://t.me/velmora_news", all, {{"tg://resolve?domain=velmora_news", true}}},
        {"https://t.me/velmora_news",
         noTelegram,
         {{"tg://resolve?domain=velmora_news", true}, {"https://t.me/velmora_news", false}}},
        {"https://t.me/velmora_news",
         {},
         {{"tg://resolve?domain=velmora_news", true}, {"https://t.me/velmora_news", false}}},
        {"https://t.me/", {}, {{"https://t.me/", true}}},
        {"https://evil.test/page", {}, {{"https://evil.test/page", true}}},
        {"https://evil.test/page", all, {{"https://evil.test/page", true}}},
        {"mailto:help@tavrine.example", {}, {{"mailto:help@tavrine.example", true}}},
    };
    for (const auto& c : cases) {
        device.opener->requests.clear();
        device.opener->acceptedSchemes = c.acceptedSchemes;

        controller->openExternally(*Url::parse(c.link));
        // Checked before the drain: a second request here would mean that the fallback did not
        // wait for the refusal.
        ASSERT_EQ(device.opener->requests.size(), 1u) << c.link << ": the fallback waits for the outcome";
        device.queue->drain();

        std::vector<Request> made;
        for (const auto& r : device.opener->requests) {
            made.push_back({r.url, r.hasCompletion});
            EXPECT_TRUE(r.options.empty()) << c.link;
        }
        EXPECT_EQ(made, c.requests) << c.link;
    }
}

// Nothing of a file system's address reaches the system: not the address, not
// a deep link made of its Telegram-looking host and path, not the fallback
// after a refused deep link. App schemes still go out.
TEST_F(NavigationTest, AFileSystemsAddressNeverReachesTheOpener) {
    const char* kept[] = {
        "file:///home/user/.ssh/id_ed25519",
        "FILE://t.me/joinchat/AbC",
        "smb://t.me/velmora_news",
        "ghelp:///usr/share/help/C/gnome-help/index.page",
        "Trash:///",
    };
    // Refusing "tg" as well opens the fallback path, where the original address could otherwise
    // slip out after the deep link.
    for (bool telegramAccepted : {true, false}) {
        device.opener->acceptedSchemes = telegramAccepted ? std::set<std::string>{"tg"} : std::set<std::string>{};
        for (const char* link : kept) {
            controller->openExternally(*Url::parse(link));
            // Drained before the check, so that a late fallback would be seen too.
            device.queue->drain();
            EXPECT_TRUE(device.opener->requests.empty()) << link << ": " << device.opener->requests.front().url;
            device.opener->requests.clear();
        }
    }
    // Only the scheme decides: "file:" inside the path of an https link does not hold it back.
    for (const char* link : {"mailto:help@tavrine.example", "tel:+15550100", "tg://resolve?domain=velmora_news",
                             "sms:+15550100", "https://files.example/file:///etc/passwd"}) {
        controller->openExternally(*Url::parse(link));
        ASSERT_EQ(device.opener->requests.size(), 1u) << link;
        EXPECT_EQ(device.opener->requests[0].url, link);
        device.opener->requests.clear();
    }
}

TEST_F(NavigationTest, FallbackToTheWebLinkHappensEvenWhenTheScreenIsGone) {
    device.opener->acceptedSchemes = {"https"};
    std::weak_ptr<WebViewController> gone = controller;
    controller->openExternally(*Url::parse("https://t.me/+AbC"));
    controller.reset();
    delegate.reset();
    device.application->windows.clear();
    ASSERT_TRUE(gone.expired());

    // The refusal arrives after the controller is destroyed, so the fallback must carry the web
    // link itself and not reach back into the screen.
    device.queue->drain();
    ASSERT_EQ(device.opener->requests.size(), 2u);
    EXPECT_EQ(device.opener->requests[0].url, "tg://join?invite=AbC");
    EXPECT_EQ(device.opener->requests[1].url, "https://t.me/+AbC");
    EXPECT_FALSE(device.opener->requests[1].hasCompletion);
}

}  // namespace
}  // namespace tavrine::test
