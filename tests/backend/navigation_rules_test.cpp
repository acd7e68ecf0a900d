// Which frame a navigation is for, told from what WebKitGTK does say, and
// what the web process lets the main frame load: no engine needed.
#include <gtest/gtest.h>

#include "platform/gtk/rules/capture_requests.hpp"
#include "platform/gtk/rules/main_frame_rule.hpp"
#include "platform/gtk/rules/navigation_tracker.hpp"

namespace tavrine::gtk {
namespace {

constexpr const char* kStart = "https://app.tavrine.example/app";
constexpr const char* kForeign = "https://foreign.example/landing.html";
using Verdict = NavigationTracker::Verdict;
using Outcome = NavigationTracker::Failure::Outcome;

TEST(NavigationTracker, KnowsTheMainFrameOnlyWhereTheEngineSaysItAndLetsTheRestThrough) {
    struct Click {
        const char* address;
        bool inMainFrame;
        const char* target;
    };
    struct Case {
        const char* what;
        const char* appLoad;  // loaded by the app first, or null
        std::optional<Click> click;
        NavigationTracker::Navigation navigation;
        Verdict verdict;
    };
    const Case cases[] = {
        {"the app's own load", kStart, std::nullopt, {kStart, false, false, false, ""}, Verdict::askAsAppLoad},
        {"a page's load of another address",
         kStart,
         std::nullopt,
         {kForeign, false, false, false, kStart},
         Verdict::letThrough},
        {"a new window", nullptr, std::nullopt, {kForeign, true, false, false, kStart}, Verdict::askAsNewWindow},
        {"a new window for the app's address",
         kStart,
         std::nullopt,
         {kStart, true, false, false, ""},
         Verdict::askAsNewWindow},
        {"a hop the view already shows",
         nullptr,
         std::nullopt,
         {kForeign, false, true, false, kForeign},
         Verdict::askAsMainFrame},
        {"a hop of some frame", nullptr, std::nullopt, {kForeign, false, true, false, kStart}, Verdict::letThrough},
        {"a frame loading the page's own address",
         nullptr,
         std::nullopt,
         {kStart, false, false, false, kStart},
         Verdict::letThrough},
        {"a frame's hop to the app's address",
         kStart,
         std::nullopt,
         {kStart, false, true, false, ""},
         Verdict::letThrough},
        {"any scheme in an unknown frame",
         nullptr,
         std::nullopt,
         {"tg://resolve?domain=x", false, false, true, kStart},
         Verdict::letThrough},
        {"a link clicked in the main frame",
         nullptr,
         Click{kForeign, true, ""},
         {kForeign, false, false, true, kStart},
         Verdict::askAsMainFrame},
        {"a main-frame link to _self",
         nullptr,
         Click{kForeign, true, "_SELF"},
         {kForeign, false, false, true, kStart},
         Verdict::askAsMainFrame},
        {"a main-frame link to _parent",
         nullptr,
         Click{kForeign, true, "_parent"},
         {kForeign, false, false, true, kStart},
         Verdict::askAsMainFrame},
        {"a link clicked in a frame",
         nullptr,
         Click{kForeign, false, ""},
         {kForeign, false, false, true, kStart},
         Verdict::letThrough},
        // The frame's own listeners run after the report and may take the
        // target away: the frame then navigates itself.
        {"a frame's link to _top",
         nullptr,
         Click{kForeign, false, "_top"},
         {kForeign, false, false, true, kStart},
         Verdict::letThrough},
        {"a frame's link to _parent",
         nullptr,
         Click{kForeign, false, "_parent"},
         {kForeign, false, false, true, kStart},
         Verdict::letThrough},
        {"a main-frame link to a named frame",
         nullptr,
         Click{kForeign, true, "player"},
         {kForeign, false, false, true, kStart},
         Verdict::letThrough},
        {"a click on another link",
         nullptr,
         Click{kStart, true, ""},
         {kForeign, false, false, true, kStart},
         Verdict::letThrough},
        {"a click, then a script navigation",
         nullptr,
         Click{kForeign, true, ""},
         {kForeign, false, false, false, kStart},
         Verdict::letThrough},
    };
    for (const Case& c : cases) {
        NavigationTracker tracker;
        if (c.appLoad) tracker.appLoads(c.appLoad);
        if (c.click) tracker.linkClicked(c.click->address, c.click->inMainFrame, c.click->target, true);
        EXPECT_EQ(tracker.navigation(c.navigation).verdict, c.verdict) << c.what;
    }
}

TEST(NavigationTracker, AClickSpeaksForTheNextQuestionOnly) {
    NavigationTracker tracker;
    tracker.linkClicked(kForeign, true, "", true);
    // The page kept the click for itself; some frame then loads the same address.
    EXPECT_EQ(tracker.navigation({"https://ads.example/x", false, false, false, kStart}).verdict, Verdict::letThrough);
    EXPECT_EQ(tracker.navigation({kForeign, false, false, true, kStart}).verdict, Verdict::letThrough);
    // A later click in a frame replaces an earlier one in the main frame.
    tracker.linkClicked(kForeign, true, "", true);
    tracker.linkClicked(kForeign, false, "", true);
    EXPECT_EQ(tracker.navigation({kForeign, false, false, true, kStart}).verdict, Verdict::letThrough);
}

TEST(NavigationTracker, TheAppsLoadIsTheMainFramesOnceOnly) {
    NavigationTracker tracker;
    tracker.appLoads(kStart);
    EXPECT_EQ(tracker.navigation({kStart, false, false, false, ""}).verdict, Verdict::askAsAppLoad);
    // The same address again comes from a page, in a frame nobody named.
    EXPECT_EQ(tracker.navigation({kStart, false, false, false, kStart}).verdict, Verdict::letThrough);
}

TEST(NavigationTracker, AMainFrameResponseIsDecidedFromItsOwnAddressHoweverBusyThePage) {
    NavigationTracker tracker;
    tracker.appLoads(kStart);
    ASSERT_EQ(tracker.navigation({kStart, false, false, false, ""}).verdict, Verdict::askAsAppLoad);
    tracker.decided(kStart, true);
    // Ad and player frames navigating all the while change nothing.
    for (int i = 0; i < 1000; ++i) {
        const std::string frame = "https://ads.example/slot?" + std::to_string(i);
        ASSERT_EQ(tracker.navigation({frame, false, false, false, ""}).verdict, Verdict::letThrough);
    }
    EXPECT_EQ(tracker.responseDecision(kStart), true);
    EXPECT_EQ(tracker.responseDecision(kForeign), std::nullopt) << "unmatched: the app is asked";
    tracker.decided(kForeign, false);
    EXPECT_EQ(tracker.responseDecision(kForeign), false);
}

TEST(NavigationTracker, FailuresAreDecidedReportedOrSwallowed) {
    struct Case {
        const char* what;
        const char* decided;  // the app's last main-frame answer was for this address, or null
        bool allowed;
        std::string failing;
        std::optional<std::string> ask;
        Outcome outcome;
    };
    const Case cases[] = {
        {"refused in the web process, never decided", nullptr, false, markRefused(kForeign), kForeign,
         Outcome::swallow},
        {"refused in the web process, already decided", kForeign, false, markRefused(kForeign), std::nullopt,
         Outcome::swallow},
        {"a load the app cancelled", kForeign, false, kForeign, std::nullopt, Outcome::swallow},
        {"a load the app allowed", kStart, true, kStart, std::nullopt, Outcome::report},
        {"a load nobody decided", nullptr, false, kStart, kStart, Outcome::reportIfAllowed},
    };
    for (const Case& c : cases) {
        NavigationTracker tracker;
        if (c.decided) tracker.decided(c.decided, c.allowed);
        auto failure = tracker.loadFailed(c.failing);
        EXPECT_EQ(failure.ask, c.ask) << c.what;
        EXPECT_EQ(failure.outcome, c.outcome) << c.what;
    }
}

TEST(NavigationTracker, OnlyTheUsersOwnClickOnAMainFrameLinkIsATap) {
    struct Case {
        const char* what;
        bool inMainFrame;
        bool trusted;
        bool followed;  // the engine's question is for the clicked link
        bool tapped;
    };
    const Case cases[] = {
        {"the user's click in the main frame", true, true, true, true},
        {"a script's click in the main frame", true, false, true, false},
        {"the user's click in a frame", false, true, true, false},
        {"a click the page kept for itself", true, true, false, false},
    };
    for (const Case& c : cases) {
        NavigationTracker tracker;
        tracker.linkClicked(kForeign, c.inMainFrame, "", c.trusted);
        auto answer = tracker.navigation({c.followed ? kForeign : "https://ads.example/x", false, false, true, kStart});
        EXPECT_EQ(answer.tappedLink, c.tapped) << c.what;
    }
}

TEST(MainFrameRule, TheMainResourceIsTheRequestForThePagesOwnAddress) {
    struct Case {
        const char* request;
        std::optional<std::string_view> redirectedFrom;
        const char* page;
        bool mainFrame;
    };
    const Case cases[] = {
        {kForeign, std::nullopt, kForeign, true},
        {"https://foreign.example/x", std::nullopt, "https://foreign.example/x#top", true},
        {"https://foreign.example/x#a", std::nullopt, "https://foreign.example/x", true},
        {"https://ads.example/frame.html", std::nullopt, kStart, false},
        {"https://app.tavrine.example/style.css", std::nullopt, kStart, false},
        {kForeign, kStart, kStart, true},
        {kForeign, "https://ads.example/frame.html", kStart, false},
        {kForeign, std::nullopt, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMainFrameRequest(c.request, c.redirectedFrom, c.page), c.mainFrame)
            << c.request << " from " << c.redirectedFrom.value_or("-") << " on " << c.page;
}

TEST(MainFrameRule, TheMainFrameLoadsTheSitesPagesAndInPageContentOnly) {
    for (const char* allowed :
         {"https://app.tavrine.example/app", "https://TAVRINE.example/", "https://a.b.media.tavrine.example/x",
          "https://app.tavrine.example/list?genre[]=action&x={1}|^#frag[1]", "about:blank", "about:srcdoc",
          "data:text/html,<p>hi</p>", "blob:https://app.tavrine.example/2f1c-44"})
        EXPECT_TRUE(mainFrameMayLoad(allowed)) << allowed;
    for (const char* refused :
         {"http://app.tavrine.example/app", kForeign, "https://eviltavrine.example/", "https://127.0.0.1/",
          "https://app.tavrine.example.evil.example/", "tg://resolve?domain=x", "mailto:a@b.example",
          "tavrine-refused:https://foreign.example/", "javascript:alert(1)", "", "https://a{b}.tavrine.example/"})
        EXPECT_FALSE(mainFrameMayLoad(refused)) << refused;
}

TEST(MainFrameRule, ARefusedAddressComesBackFromItsMarkExactly) {
    for (std::string address :
         {std::string(kForeign), std::string("tg://resolve?domain=x#a#b"), markRefused("https://x.example/")}) {
        EXPECT_EQ(refusedAddress(markRefused(address)), address);
    }
    for (const char* notMarked :
         {kForeign, "tavrine-refused", "tavrine-refused:", "tavrine-refusedx:https://a/", "TAVRINE-REFUSED:https://a/"})
        EXPECT_EQ(refusedAddress(notMarked), std::nullopt) << notMarked;
}

TEST(CaptureRequests, EveryFrameStillWaitingForItsAnswerMayBeBehindARequest) {
    using Asker = CaptureRequests::Asker;
    const Asker site{kStart, true};
    const Asker player{"https://player.example/embed.html", false};
    CaptureRequests requests;
    EXPECT_TRUE(requests.possibleAskers().empty());
    requests.started(7, site);
    requests.started(9, site);
    EXPECT_EQ(requests.possibleAskers(), std::vector<Asker>{site}) << "one frame asking twice is one asker";
    requests.started(8, player);
    EXPECT_EQ(requests.possibleAskers(), (std::vector<Asker>{site, player}));
    requests.settled(7);
    requests.settled(8);
    requests.settled(8);
    requests.settled(1234);
    EXPECT_EQ(requests.possibleAskers(), std::vector<Asker>{site}) << "the site's second request still waits";
    requests.clear();
    EXPECT_TRUE(requests.possibleAskers().empty());
}

// One request, put once to each frame that may be behind it, answered once:
// granted only when every frame was.
TEST(CaptureRequests, ARequestIsGrantedOnlyWhenEveryFrameThatMayAskIs) {
    using Asker = CaptureRequests::Asker;
    using Reply = CaptureRequests::Reply;
    const Asker site{kStart, true};
    const Asker player{"https://player.example/embed.html", false};
    struct Case {
        const char* what;
        std::vector<Asker> asking;
        // Replies in order: the asker's index and its grant; an index past the
        // askers stands for a reply given twice by the first.
        std::vector<std::pair<std::size_t, bool>> replies;
        bool dropReplies;  // the app lets go of the questions unanswered
        std::vector<bool> answers;
    };
    const std::vector<Case> cases = {
        {"no frame asking", {}, {}, false, {false}},
        {"the site alone, granted", {site}, {{0, true}}, false, {true}},
        {"the site and a player, both granted", {site, player}, {{1, true}, {0, true}}, false, {true}},
        {"the player refused", {site, player}, {{0, true}, {1, false}}, false, {false}},
        {"no answer until every frame's is in", {site, player}, {{0, true}}, false, {}},
        {"answers never given", {site, player}, {{0, true}}, true, {false}},
        {"a second answer counts for nothing", {site, player}, {{0, false}, {2, true}, {1, true}}, false, {false}},
    };
    for (const Case& c : cases) {
        CaptureRequests requests;
        std::uint64_t token = 0;
        for (const Asker& asker : c.asking) requests.started(++token, asker);
        // Declared first so it outlives the replies: dropping the last one
        // still answers.
        std::vector<bool> answers;
        std::vector<Asker> asked;
        std::vector<Reply> replies;
        requests.askEach(
            [&](const Asker& asker, Reply reply) {
                asked.push_back(asker);
                replies.push_back(std::move(reply));
            },
            [&](bool granted) { answers.push_back(granted); });
        EXPECT_EQ(asked, c.asking) << c.what;
        for (const auto& [index, grant] : c.replies) replies[index < replies.size() ? index : 0](grant);
        if (c.dropReplies) replies.clear();
        EXPECT_EQ(answers, c.answers) << c.what;
    }
}

}  // namespace
}  // namespace tavrine::gtk
