// The bridge script, run in a real JavaScript engine with a recording handler.
#include "bridge/bridge_script.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "support/js_engine.hpp"

namespace tavrine {
namespace {

// Runs the script in an engine that belongs to one test, since gtest builds a new fixture each
// time. Recorded posts and page state therefore start afresh, and a test may count posts from
// zero.
class BridgeScript : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on with a script that
    // threw while loading.
    void SetUp() override {
        js.run(std::string(bridgeScript()));
        ASSERT_EQ(js.lastException(), "");
    }
    // With nothing posted this gives a null value, so a comparison fails cleanly instead of
    // calling back() on an empty list.
    JsValue lastPost() {
        auto posts = js.posts();
        return posts.empty() ? JsValue() : posts.back();
    }
    test::JsEngine js;
};

TEST_F(BridgeScript, EachFunctionPostsItsMessage) {
    struct Case {
        const char* call;
        JsValue posted;
    };
    // The flags follow JavaScript truthiness: 'false' is a non-empty string and posts true, while
    // NaN and a missing argument post false. Bodies are compared whole, so an extra field fails as
    // well.
    const Case cases[] = {
        {"Deruzar.update()", {{"t", "update"}}},
        {"Deruzar.clearCache()", {{"t", "clearCache"}}},
        {"Deruzar.insets()", {{"t", "insets"}}},
        {"Deruzar.syncSession()", {{"t", "sync"}}},
        {"Deruzar.immersive(true)", {{"t", "immersive"}, {"on", true}}},
        {"Deruzar.immersive()", {{"t", "immersive"}, {"on", false}}},
        {"Deruzar.immersive('false')", {{"t", "immersive"}, {"on", true}}},
        {"Deruzar.immersive(NaN)", {{"t", "immersive"}, {"on", false}}},
        {"Deruzar.setOrientation('landscape')", {{"t", "orientation"}, {"mode", "landscape"}}},
        // An undefined mode does not survive conversion: the native side sees no "mode".
        {"Deruzar.setOrientation()", {{"t", "orientation"}}},
        {"Deruzar.setOrientation(5)", {{"t", "orientation"}, {"mode", 5}}},
        {"Deruzar.saveChunk('s1', 'QUJD')", {{"t", "chunk"}, {"id", "s1"}, {"data", "QUJD"}}},
        {"Deruzar.saveEnd('s1', 1)", {{"t", "saveEnd"}, {"id", "s1"}, {"ok", true}}},
        {"Deruzar.saveEnd('s1')", {{"t", "saveEnd"}, {"id", "s1"}, {"ok", false}}},
    };
    for (const Case& c : cases) {
        js.run(c.call);
        EXPECT_EQ(js.lastException(), "") << c.call;
        EXPECT_EQ(lastPost(), c.posted) << c.call;
    }
    // All cases share one engine and the posts add up. The loop looks only at the last post, so
    // this total is what catches a call that posts twice.
    EXPECT_EQ(js.posts().size(), std::size(cases));
}

TEST_F(BridgeScript, SaveStartMakesATimedIdAndPostsTheNameWithAnEmptyType) {
    // The clock is read on both sides of the call, so the time inside the id must lie between the
    // two readings.
    auto before = js.run("Date.now()").get<long long>();
    std::string id = js.run("Deruzar.saveStart('a.txt')").get<std::string>();
    auto after = js.run("Date.now()").get<long long>();

    ASSERT_TRUE(std::regex_match(id, std::regex("s[0-9a-z]+[0-9]{13}"))) << id;
    bool endsWithTime = false;
    // The pattern cannot tell where the time starts, because the part before it may hold digits
    // too. Each millisecond of the range is tried as an ending: readings 5 and 7 mean three tries.
    for (auto t = before; t <= after; ++t) endsWithTime |= id.ends_with(std::to_string(t));
    EXPECT_TRUE(endsWithTime) << id;
    EXPECT_EQ(lastPost(), (JsValue{{"t", "saveStart"}, {"id", id}, {"name", "a.txt"}, {"mime", ""}}));

    js.run("Deruzar.saveStart('b.bin', 0)");
    EXPECT_EQ(lastPost()["mime"], "");
    js.run("Deruzar.saveStart('c.png', 'image/png')");
    EXPECT_EQ(lastPost()["mime"], "image/png");
}

TEST_F(BridgeScript, SaveStateFollowsThePageSideTable) {
    // Both saves use one name and may start in the same millisecond, so the time alone cannot keep
    // the ids apart.
    std::string first = js.run("Deruzar.saveStart('a.txt')").get<std::string>();
    std::string second = js.run("Deruzar.saveStart('a.txt')").get<std::string>();
    EXPECT_NE(first, second);

    auto state = [&](const std::string& id) {
        // Dumping the id as JSON yields a quoted and escaped literal that can be pasted into the
        // call.
        return js.run("Deruzar.saveState(" + JsValue(id).dump() + ")").get<std::string>();
    };
    EXPECT_EQ(state(first), "ready");
    EXPECT_EQ(state(second), "ready");
    EXPECT_EQ(state("never-started"), "cancelled");

    js.run("Deruzar.saveEnd(" + JsValue(first).dump() + ", true)");
    // Even a save ended with success answers "cancelled", the same as an id that never existed;
    // the other save keeps its state.
    EXPECT_EQ(state(first), "cancelled");
    EXPECT_EQ(state(second), "ready");
    // A chunk for an unknown id is still posted and still answers true.
    EXPECT_EQ(js.run("Deruzar.saveChunk('nope', 'QQ==')"), true);
    EXPECT_EQ(lastPost()["id"], "nope");
}

TEST_F(BridgeScript, ASecondInjectionKeepsTheFirstObject) {
    js.run("var first = window.Deruzar; first.saveStart('kept.txt');");
    js.run(std::string(bridgeScript()));
    // Strict equality compares identity, so a fresh object with the same functions would fail.
    EXPECT_EQ(js.run("window.Deruzar === first"), true);

    // Anything the page set that counts as true is left alone; a false value is replaced.
    js.run("window.Deruzar = 'page owned';");
    js.run(std::string(bridgeScript()));
    EXPECT_EQ(js.run("window.Deruzar"), "page owned");
    js.run("window.Deruzar = 0;");
    js.run(std::string(bridgeScript()));
    EXPECT_EQ(js.run("typeof window.Deruzar.saveStart"), "function");
}

// A suite of its own, because gtest does not allow TEST and TEST_F under one suite name. It reads
// only the text and needs no engine.
TEST(BridgeScriptText, EndsWithoutALineFeed) {
    std::string_view text = bridgeScript();
    EXPECT_TRUE(text.starts_with("(function(){\n"));
    EXPECT_TRUE(text.ends_with("\n})();"));
}

}  // namespace
}  // namespace tavrine
