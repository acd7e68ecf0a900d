// A page that starts a view transition, on the graphics stacks users' machines
// have: the app keeps running (WebKit ended the app's process on some of
// them), the page is on the screen, and the bridge still answers. The same
// program runs once per stack (tests/engine/CMakeLists.txt sets the
// environment), on X11 and on Wayland.
#include "demo/checks/screen_capture.hpp"
#include "support/app_launch.hpp"

namespace tavrine::engine {
namespace {

constexpr demo::Rgba kPageColour{0x33, 0x66, 0xcc};

// The page's colour fills it; the transition swaps its text, and the page
// says when the transition (or, where there is none, its plain change) ran.
constexpr const char* kTransitionPage = R"(<!doctype html>
<body style="background:#3366cc;margin:0">
<title>start</title><h1 id="text">before</h1>
<script>
setTimeout(function () {
  var change = function () { document.getElementById('text').textContent = 'after'; document.title = 'moved'; };
  if (document.startViewTransition) document.startViewTransition(change); else change();
}, 300);
</script>)";

class GraphicsTest : public AppTest {
protected:
    std::string variable(const std::string& name) {
        auto value = evaluate("getComputedStyle(document.documentElement).getPropertyValue('" + name + "').trim()");
        return value && value->is_string() ? value->get<std::string>() : "";
    }
};

TEST_F(GraphicsTest, APageStartingAViewTransitionStaysDrawnWithTheBridgeAnswering) {
    servePage(kSiteHost, "/app/index.html", kTransitionPage);
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'moved'"));
    settle(1);  // the transition's frames, and whatever drawing follows them

    ASSERT_TRUE(demo::waitUntilOnScreen(GTK_WIDGET(window()), 10));
    auto box = demo::screenBox(GTK_WIDGET(webView()));
    ASSERT_TRUE(box);
    auto screen = demo::captureStillScreen(10, box);
    ASSERT_TRUE(screen) << "the screen never held still";
    const demo::Rgba middle = screen->at(box->x + box->width / 2, box->y + box->height * 3 / 4);
    EXPECT_LT(demo::distance(middle, kPageColour), 24)
        << "the page is not on the screen: " << middle.red << "," << middle.green << "," << middle.blue;

    // The bridge: the insets the app wrote at load are taken away, and come
    // back when the page asks for them.
    ASSERT_TRUE(waitFor([&] { return !variable("--app-gutter").empty(); }));
    evaluate("document.documentElement.style.removeProperty('--app-gutter'); true");
    ASSERT_TRUE(variable("--app-gutter").empty());
    evaluate("window.Deruzar.insets(); true");
    EXPECT_TRUE(waitFor([&] { return !variable("--app-gutter").empty(); })) << "the bridge did not answer";
}

}  // namespace
}  // namespace tavrine::engine
