// The inset script run in a real JavaScript engine against a minimal stand-in
// for the page's document: what it writes and what it answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chrome/inset_script.hpp"
#include "support/js_engine.hpp"

namespace tavrine {
namespace {

struct PageRun {
    std::optional<bool> answer;  // none when the script threw or answered no Boolean
    bool threw = false;
    JsValue properties;  // what the script set on the root element's style
};

// A page whose root element may carry data-apk-row and whose body (absent
// when hasBody is false) has the given computed background colour text.
PageRun runInPage(const std::string& script, const std::string& background,
                  std::optional<std::string> apkRow = std::nullopt, bool hasBody = true) {
    test::JsEngine js;
    std::string page =
        "var __props = {};"
        "var document = {documentElement: {style: {setProperty: function(n, v) { __props[n] = v; }},"
        "                                  dataset: {}},"
        "                body: " +
        std::string(hasBody ? "{}" : "null") +
        "};"
        "function getComputedStyle(e) {"
        "  if (!e) throw new TypeError('not an element');"
        "  return {backgroundColor: " +
        JsValue(background).dump() +
        "};"
        "}";
    if (apkRow) page += "document.documentElement.dataset.apkRow = " + JsValue(*apkRow).dump() + ";";
    js.run(page);
    EXPECT_EQ(js.lastException(), "") << "page stand-in failed";

    PageRun run;
    JsValue result = js.run(script);
    run.threw = !js.lastException().empty();
    if (!run.threw && result.is_boolean()) run.answer = result.get<bool>();
    run.properties = js.run("__props");
    return run;
}

TEST(InsetScriptInPage, AnswersLightOnlyAboveLuminance150) {
    struct Case {
        const char* background;
        bool light;
    };
    for (const Case& c : {
             Case{"rgb(255, 255, 255)", true},                                 // 255
             Case{"", false},                                                  // no digits: 31, 41, 55 give about 39.6
             Case{"transparent", false}, Case{"rgb(150, 150, 150)", false},    // exactly 150 is still dark
             Case{"rgb(151, 151, 151)", true}, Case{"rgb(0, 255, 0)", false},  // about 149.7
             Case{"rgba(250, 250, 250, 0.5)", true}, Case{"rgb(31, 41, 56)", false},  // the screen colour
         }) {
        PageRun run = runInPage(insetScript(47, 34), c.background);
        EXPECT_FALSE(run.threw) << c.background;
        EXPECT_EQ(run.answer, std::optional<bool>(c.light)) << c.background;
    }
}

TEST(InsetScriptInPage, WritesTheFivePropertiesWithThePageRow) {
    struct Case {
        std::optional<std::string> apkRow;
        const char* safeTop;
        const char* safeRow;
    };
    for (const Case& c : {Case{std::nullopt, "47px", "0px"}, Case{"", "47px", "0px"}, Case{"10", "57px", "10px"}}) {
        PageRun run = runInPage(insetScript(47, 34), "rgb(0, 0, 0)", c.apkRow);
        const JsValue expected = {{"--app-safe-top", c.safeTop},
                                  {"--app-safe-status", "47px"},
                                  {"--app-safe-row", c.safeRow},
                                  {"--tg-safe-area-inset-bottom", "34px"},
                                  {"--app-gutter", "12px"}};
        EXPECT_EQ(run.properties, expected) << c.apkRow.value_or("(no attribute)");
    }
}

TEST(InsetScriptInPage, PageWithoutBodyKeepsThePropertiesAndAnswersNothing) {
    PageRun run = runInPage(insetScript(21, 0), "rgb(255, 255, 255)", std::nullopt, false);
    EXPECT_TRUE(run.threw);
    EXPECT_FALSE(run.answer.has_value());
    EXPECT_EQ(run.properties["--app-safe-status"], "21px");
    EXPECT_EQ(run.properties["--tg-safe-area-inset-bottom"], "0px");
    EXPECT_EQ(run.properties["--app-gutter"], "12px");
}

}  // namespace
}  // namespace tavrine
