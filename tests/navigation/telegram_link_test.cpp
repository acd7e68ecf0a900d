#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/web_view_controller.hpp"

namespace tavrine {
namespace {

struct LinkCase {
    std::string link;
    std::optional<std::string> deepLink;
};

// Special forms need enough segments and otherwise fall back to a plain name. "/c/555/17" becomes
// a private post, but "/c/555" is the name "c" with post 555. "/share/url" is a share, while
// "/share" is a name. Segments beyond those a form uses are dropped, as in
// "/velmora_news/42/extra".
TEST(TelegramDeepLink, TranslatesPublicLinksAndLeavesEverythingElse) {
    // Sizes that would expose a length limit, or recursion over the characters. The digits also
    // have to pass the check for a post number to the last one.
    const std::string longName(100000, 'a');
    const std::string longNumber(100000, '9');
    // For query items the first of a name decides even when it has no value: "start&start=second"
    // gives no start at all, while "start=" gives an empty one. Output order is fixed and does not
    // follow the link: start, startapp, startattach, startgroup, then mode. Values are decoded and
    // escaped again, so "a%20b%26c%3Dd+e" becomes "a%20b%26c%3Dd%2Be"; the plus is kept as a plus
    // and not read as a space.
    const std::vector<LinkCase> cases = {
        // The worked examples.
        {"https://t.me/velmora_news", "tg://resolve?domain=velmora_news"},
        {"https://t.me/velmora_news/", "tg://resolve?domain=velmora_news"},
        {"https://t.me/velmora_news/42", "tg://resolve?domain=velmora_news&post=42"},
        {"https://t.me/velmora_news/42/extra", "tg://resolve?domain=velmora_news&post=42"},
        {"https://t.me/quillhelperbot/arcade", "tg://resolve?domain=quillhelperbot&appname=arcade"},
        {"https://t.me/quillhelperbot?start=level2", "tg://resolve?domain=quillhelperbot&start=level2"},
        {"https://t.me/quillhelperbot?mode=compact&startapp=x",
         "tg://resolve?domain=quillhelperbot&startapp=x&mode=compact"},
        {"https://t.me/quillhelperbot?start&ref=7", "tg://resolve?domain=quillhelperbot"},
        {"https://t.me/quillhelperbot?start=", "tg://resolve?domain=quillhelperbot&start="},
        {"https://t.me/caf%C3%A9", "tg://resolve?domain=caf%C3%A9"},
        {"https://t.me/c/555/17", "tg://privatepost?channel=555&post=17"},
        {"https://t.me/c/555", "tg://resolve?domain=c&post=555"},
        {"https://t.me/s/velmora_news", "tg://resolve?domain=s&appname=velmora_news"},
        {"https://t.me/joinchat", "tg://resolve?domain=joinchat"},
        {"https://t.me/share/url?url=notes/page&text=hi%20there", "tg://msg_url?url=notes%2Fpage&text=hi%20there"},
        {"https://t.me/share/url?text=hi", "tg://msg_url?url=&text=hi"},
        {"https://t.me/share/url", "tg://msg_url?url="},
        {"https://t.me/share", "tg://resolve?domain=share"},
        {"https://t.me/", std::nullopt},
        {"https://t.me", std::nullopt},

        // Hosts: the three public hosts, lower-cased, one "www." removed; scheme,
        // port, user part and fragment never matter.
        {"https://T.ME/velmora_news", "tg://resolve?domain=velmora_news"},
        {"https://www.telegram.me/velmora_news", "tg://resolve?domain=velmora_news"},
        {"https://WWW.Telegram.DOG/velmora_news", "tg://resolve?domain=velmora_news"},
        {"https://www.www.t.me/velmora_news", std::nullopt},
        {"http://t.me/velmora_news", "tg://resolve?domain=velmora_news"},
        {"tg://t.me/velmora_news", "tg://resolve?domain=velmora_news"},
        {"https://reader:pw@t.me:8443/velmora_news#top", "tg://resolve?domain=velmora_news"},
        {"https://%74.me/velmora_news", "tg://resolve?domain=velmora_news"},
        {"https://nott.me/velmora_news", std::nullopt},
        {"https://evil.t.me/velmora_news", std::nullopt},
        {"https://t.me.evil.test/velmora_news", std::nullopt},
        {"https://t.me./velmora_news", std::nullopt},
        {"https://t.me@evil.test/velmora_news", std::nullopt},
        {"https://[::1]/velmora_news", std::nullopt},
        {"https://149.154.167.99/velmora_news", std::nullopt},
        {"https://xn--t-me-9na.example/velmora_news", std::nullopt},
        {"https://example.com/velmora_news", std::nullopt},
        {"mailto:velmora_news@t.me", std::nullopt},
        {"https://t.me//", std::nullopt},

        // Segments are decoded, then split; words compare case-sensitively.
        {"https://t.me//velmora_news//42", "tg://resolve?domain=velmora_news&post=42"},
        {"https://t.me/velmora%2F42", "tg://resolve?domain=velmora&post=42"},
        {"https://t.me/caf%c3%a9", "tg://resolve?domain=caf%C3%A9"},
        {"https://t.me/Share/url?url=x", "tg://resolve?domain=Share&appname=url"},
        {"https://t.me/C/555/17", "tg://resolve?domain=C&post=555"},
        {"https://t.me/c/general/first", "tg://privatepost?channel=general&post=first"},
        {"https://t.me/share/url/more?url=x", "tg://msg_url?url=x"},

        // Invites.
        {"https://t.me/+AbC-d_e", "tg://join?invite=AbC-d_e"},
        {"https://t.me/+AbC/extra", "tg://join?invite=AbC"},
        {"https://t.me/+", "tg://join?invite="},
        {"https://t.me/joinchat/AbC-d_e", "tg://join?invite=AbC-d_e"},
        {"https://t.me/%2Bcode", "tg://join?invite=code"},

        // Query items: the first of each name decides; start keys in list order.
        {"https://t.me/bot?mode=m&startgroup=g&startattach=a&startapp=p&start=s",
         "tg://resolve?domain=bot&start=s&startapp=p&startattach=a&startgroup=g&mode=m"},
        {"https://t.me/bot?start=first&start=second", "tg://resolve?domain=bot&start=first"},
        {"https://t.me/bot?start&start=second", "tg://resolve?domain=bot"},
        {"https://t.me/bot?Start=x", "tg://resolve?domain=bot"},
        {"https://t.me/bot/7?start=s", "tg://resolve?domain=bot&post=7&start=s"},
        {"https://t.me/bot?start=a%20b%26c%3Dd+e", "tg://resolve?domain=bot&start=a%20b%26c%3Dd%2Be"},
        {"https://t.me/share/url?url=a&url=b&text&text=t", "tg://msg_url?url=a"},
        {"https://t.me/share/url?url&text=", "tg://msg_url?url=&text="},
        {"https://t.me/share/url?url=https://tavrine.example/a?b=1%26c",
         "tg://msg_url?url=https%3A%2F%2Ftavrine.example%2Fa%3Fb%3D1%26c"},

        // Encoding: everything outside the unreserved characters, as upper-case
        // escapes of its UTF-8 bytes.
        {"https://t.me/a!$'()*,;=:@~", "tg://resolve?domain=a%21%24%27%28%29%2A%2C%3B%3D%3A%40~"},
        {"https://t.me/%F0%9F%98%80", "tg://resolve?domain=%F0%9F%98%80"},
        {"https://t.me/%00%25", "tg://resolve?domain=%00%25"},

        // The second segment is a post number when every character is numeric:
        // Arabic-Indic 42, Devanagari 4, one half, Roman twelve, 4 with a
        // combining mark; a lone mark first, a letter, a space or bytes that
        // are not UTF-8 make it an app name.
        {"https://t.me/chan/%D9%A4%D9%A2", "tg://resolve?domain=chan&post=%D9%A4%D9%A2"},
        {"https://t.me/chan/%E0%A5%AA", "tg://resolve?domain=chan&post=%E0%A5%AA"},
        {"https://t.me/chan/%C2%BD", "tg://resolve?domain=chan&post=%C2%BD"},
        {"https://t.me/chan/%E2%85%AB", "tg://resolve?domain=chan&post=%E2%85%AB"},
        {"https://t.me/chan/4%CC%81", "tg://resolve?domain=chan&post=4%CC%81"},
        {"https://t.me/chan/%CC%814", "tg://resolve?domain=chan&appname=%CC%814"},
        {"https://t.me/chan/42a", "tg://resolve?domain=chan&appname=42a"},
        {"https://t.me/chan/4%202", "tg://resolve?domain=chan&appname=4%202"},
        {"https://t.me/chan/%FF", "tg://resolve?domain=chan&appname=%FF"},

        // Very long paths pass whole.
        {"https://t.me/" + longName + "/" + longNumber, "tg://resolve?domain=" + longName + "&post=" + longNumber},
    };
    for (const auto& c : cases) {
        // The last link is over 200,000 characters long; the cut keeps a failure message readable.
        const std::string label = c.link.substr(0, 80);
        auto url = Url::parse(c.link);
        // Every link here must parse, rows without a deep link included, so that an empty result
        // comes from the translator.
        ASSERT_TRUE(url) << label;
        auto deepLink = WebViewController::telegramDeepLink(*url);
        // Nothing is left to compare for these rows. The message shows the unexpected deep link,
        // cut short for the same reason as the label.
        if (!c.deepLink) {
            EXPECT_FALSE(deepLink) << label << " gave " << (deepLink ? deepLink->text().substr(0, 80) : "");
            continue;
        }
        ASSERT_TRUE(deepLink) << label;
        // Compared as one text, so the order of the parameters and the upper-case escapes are part
        // of what is fixed: "%c3%a9" in the link must come out as "%C3%A9".
        EXPECT_EQ(deepLink->text(), *c.deepLink) << label;
    }
}

}  // namespace
}  // namespace tavrine
