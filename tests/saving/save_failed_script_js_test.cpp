// The failed-save callback, as the app sends it, run in a real JavaScript
// engine: whatever the page chose as id, the page's function receives exactly
// that id and no other code runs.
#include <gtest/gtest.h>

#include "support/app_fixture.hpp"
#include "support/js_engine.hpp"

namespace tavrine {
namespace {

class SaveFailedCallback : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        device.files->failCreateDirectory = true;
    }

    // The script the app evaluates when the save under id cannot be opened.
    std::string callbackScriptFor(const std::string& id) {
        web().evaluated.clear();
        post({{"t", "saveStart"}, {"id", id}, {"name", "a.txt"}});
        return web().evaluated.size() == 1 ? web().evaluated.front() : std::string();
    }

    test::JsEngine js;
};

TEST_F(SaveFailedCallback, HandsThePageExactlyTheIdAndRunsNothingElse) {
    const std::string ids[] = {
        "s0k3j5h2l1699999999999",
        "",
        "');window.pwned=1;//",
        "\\');window.pwned=1;//",
        "'+(window.pwned=1)+'",
        "a\\",
        "\\",
        "\n');window.pwned=1;//",
        "\r\n');window.pwned=1;//",
        "\u2028');window.pwned=1;//",
        "\u2029');window.pwned=1;//",
        std::string("\0');window.pwned=1;//", 21),
        "</script><script>window.pwned=1</script>",
        "${window.pwned=1}`\"",
        "\x01\x1b\x7f\t",
        "Сохранение \U0001F600 \u202E",
    };
    js.run("var received = []; window.__animeSaveFailed = function(id) { received.push(id); };");
    for (const std::string& id : ids) {
        SCOPED_TRACE(::testing::PrintToString(id));
        js.run("received = [];");
        const std::string script = callbackScriptFor(id);
        ASSERT_FALSE(script.empty());

        js.run(script);
        EXPECT_EQ(js.lastException(), "");
        EXPECT_EQ(js.run("received"), JsValue::array({id}));
        EXPECT_EQ(js.run("typeof window.pwned"), "undefined");
    }
}

// A page string may hold an unpaired surrogate (an emoji cut in half); the app
// carries it as WTF-8, and the page gets back the very string it sent.
TEST_F(SaveFailedCallback, HandsThePageBackAnIdWithAnUnpairedSurrogate) {
    const std::pair<std::string, std::string> ids[] = {
        {"s1\xED\xA0\xBD", "'s1\\ud83d'"},
        {"\xED\xB8\x80"
         "a\U0001F600",
         "'\\ude00a\\ud83d\\ude00'"},
    };
    js.run("var received = []; window.__animeSaveFailed = function(id) { received.push(id); };");
    for (const auto& [id, asThePageWroteIt] : ids) {
        SCOPED_TRACE(asThePageWroteIt);
        js.run("received = [];");
        js.run(callbackScriptFor(id));
        EXPECT_EQ(js.lastException(), "");
        EXPECT_EQ(js.run("received.length === 1 && received[0] === " + asThePageWroteIt), true);
    }
}

TEST_F(SaveFailedCallback, DoesNothingOnAPageWithoutTheFunction) {
    js.run(callbackScriptFor("');window.pwned=1;//"));
    EXPECT_EQ(js.lastException(), "");
    EXPECT_EQ(js.run("typeof window.pwned"), "undefined");
}

}  // namespace
}  // namespace tavrine
