// The main frame's loads from start to end, as sequences of what the engine
// reports and what follows from each.
#include "platform/gtk/rules/load_lifecycle.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::gtk {
namespace {

constexpr const char* kStart = "https://app.tavrine.example/app";
constexpr const char* kPage = "https://app.tavrine.example/catalog";

TEST(LoadLifecycle, EachLoadGetsItsTimeOutOnce) {
    LoadLifecycle loads;
    EXPECT_EQ(loads.loadStarted(), LoadLifecycle::kLoadTimeoutSeconds) << "a page's own load";
    loads.appLoads(kStart, 15);
    EXPECT_EQ(loads.loadStarted(), 15) << "the app's load, as it asked";
    EXPECT_EQ(loads.loadStarted(), LoadLifecycle::kLoadTimeoutSeconds) << "the next load is not the app's";
    loads.appLoads(kStart, 15);
    loads.engineReloads();
    EXPECT_EQ(loads.loadStarted(), LoadLifecycle::kLoadTimeoutSeconds) << "a reload replaced the app's load";
}

TEST(LoadLifecycle, OnlyTheStopAtTheTimeOutIsATimeOut) {
    struct Case {
        const char* what;
        bool timedOut, cancellation, refused, atTimeOut;
    };
    const Case cases[] = {
        {"stopped at the time-out", true, true, false, true},
        {"a failure of its own before the stop took effect", true, false, false, false},
        {"the web process's refusal while the timer ran out", true, true, true, false},
        {"a cancel with no time-out", false, true, false, false},
    };
    for (const Case& c : cases) {
        LoadLifecycle loads;
        loads.loadStarted();
        if (c.timedOut) loads.timedOut();
        EXPECT_EQ(loads.failedAtTimeOut(c.cancellation, c.refused), c.atTimeOut) << c.what;
        EXPECT_FALSE(loads.endIsFinishedLoad()) << c.what;
        EXPECT_FALSE(loads.failedAtTimeOut(c.cancellation, c.refused)) << c.what << ": the time-out is spent";
    }
    LoadLifecycle late;
    late.loadStarted();
    late.timedOut();
    late.committed(kPage);
    EXPECT_FALSE(late.failedAtTimeOut(true, false)) << "a cancel after the page committed";
    LoadLifecycle broken;
    broken.loadStarted();
    broken.failedLate();
    EXPECT_FALSE(broken.endIsFinishedLoad()) << "a failure after the page began to arrive";
    broken.loadStarted();
    EXPECT_TRUE(broken.endIsFinishedLoad()) << "the next load starts afresh";
}

// What "reload" loads, after each history of events.
TEST(LoadLifecycle, ReloadLoadsWhatWasLost) {
    struct Case {
        const char* what;
        std::function<void(LoadLifecycle&)> events;
        std::optional<std::string> target;
    };
    const std::vector<Case> cases = {
        {"a page on screen: the engine reloads it",
         [](LoadLifecycle& l) {
             l.appLoads(kStart, 60);
             l.loadStarted();
             l.committed(kStart);
         },
         std::nullopt},
        {"a first load that failed",
         [](LoadLifecycle& l) {
             l.appLoads(kStart, 60);
             l.loadStarted();
             l.failedAtTimeOut(false, false);
             l.failureReported(kStart);
         },
         kStart},
        {"a failure after a page was shown: the engine reloads the page",
         [](LoadLifecycle& l) {
             l.committed(kStart);
             l.failureReported(kPage);
         },
         std::nullopt},
        {"a crash: the page that was shown",
         [](LoadLifecycle& l) {
             l.committed(kStart);
             l.committed(kPage);
             l.webProcessEnded(true);
         },
         kPage},
        {"a crash before any page was shown: the app's load under way",
         [](LoadLifecycle& l) {
             l.appLoads(kStart, 60);
             l.loadStarted();
             l.webProcessEnded(true);
         },
         kStart},
        {"an end the app asked for is no crash",
         [](LoadLifecycle& l) {
             l.committed(kStart);
             l.webProcessEnded(false);
         },
         std::nullopt},
        {"a crash whose page came back: nothing is lost any more",
         [](LoadLifecycle& l) {
             l.committed(kStart);
             l.webProcessEnded(true);
             l.committed(kStart);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        LoadLifecycle loads;
        c.events(loads);
        EXPECT_EQ(loads.reloadTarget(), c.target) << c.what;
    }
}

TEST(LoadLifecycle, ACertificateRefusalIsLoadedAgainOncePerPage) {
    LoadLifecycle loads;
    loads.loadStarted();
    EXPECT_TRUE(loads.retryAfterCertificateRefusal(kStart));
    EXPECT_FALSE(loads.endIsFinishedLoad()) << "the load taken over did not finish";
    EXPECT_FALSE(loads.retryAfterCertificateRefusal(kStart)) << "once";
    EXPECT_TRUE(loads.retryAfterCertificateRefusal(kPage)) << "each address once";
    loads.committed(kStart);
    EXPECT_TRUE(loads.retryAfterCertificateRefusal(kStart)) << "again after a page committed";
}

}  // namespace
}  // namespace tavrine::gtk
