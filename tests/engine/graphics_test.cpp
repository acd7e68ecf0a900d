// A page that starts a view transition, on the graphics stacks users' machines
// have: the app keeps running (WebKit ended the app's process on some of
// them), the page is on the screen, and the bridge still answers; and a page
// the engine draws but the window shows blank is noticed and drawn the other
// way, without the user. The same program runs once per stack
// (tests/engine/CMakeLists.txt sets the environment), on X11 and on Wayland.
#include "demo/checks/screen_capture.hpp"
#include "platform/gtk/web_view_settings.hpp"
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
    // Whether the screen shows the page's colour where the page is; the
    // screen is kept as a PNG when asked.
    bool pageOnScreen(std::string* seen = nullptr, const std::string& png = "") {
        if (!demo::waitUntilOnScreen(GTK_WIDGET(window()), 10)) return false;
        auto box = demo::screenBox(GTK_WIDGET(webView()));
        if (!box) return false;
        auto screen = demo::captureStillScreen(10, box);
        if (!screen) return false;
        const demo::Rgba middle = screen->at(box->x + box->width / 2, box->y + box->height * 3 / 4);
        if (!png.empty()) screen->savePng(outputFolder() / (png + "-" + stackName() + ".png"));
        if (seen)
            *seen = std::to_string(middle.red) + "," + std::to_string(middle.green) + "," + std::to_string(middle.blue);
        return demo::distance(middle, kPageColour) < 24;
    }
    // The stack this run draws on, as its environment names it.
    static std::string stackName() {
        std::string name = g_getenv("WAYLAND_DISPLAY") ? "wayland" : "x11";
        for (const char* variable : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE",
                                     "WEBKIT_DMABUF_RENDERER_FORCE_SHM", "GDK_DEBUG", "__EGL_VENDOR_LIBRARY_FILENAMES"})
            if (g_getenv(variable)) name += std::string("-") + variable;
        return name;
    }

    // Makes the app's web view draw without acceleration from its next web
    // process on.
    void drawWithoutAcceleration() {
        WebKitSettings* settings = webkit_web_view_get_settings(webView());
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // GTK 4.14 and later hang the web process's accessible tree under
        // the view in a round trip after the first page: a web process
        // ended before it answers makes GTK complain that its peer left.
        settle(2);
        webkit_web_view_terminate_web_process(webView());
        settle(1);
    }
    bool accelerated() {
        return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(webView())) !=
               WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    }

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

    std::string seen;
    EXPECT_TRUE(pageOnScreen(&seen)) << "the page is not on the screen: " << seen;

    // The bridge: the insets the app wrote at load are taken away, and come
    // back when the page asks for them.
    ASSERT_TRUE(waitFor([&] { return !variable("--app-gutter").empty(); }));
    evaluate("document.documentElement.style.removeProperty('--app-gutter'); true");
    ASSERT_TRUE(variable("--app-gutter").empty());
    evaluate("window.Deruzar.insets(); true");
    EXPECT_TRUE(waitFor([&] { return !variable("--app-gutter").empty(); })) << "the bridge did not answer";
}

// WebKitGTK 2.50 drawing without acceleration from a web process's start
// shows a page that ran a view transition as blank for good, while its own
// snapshot shows the page (on Wayland every time here, on X11 at times): the
// app must notice that the screen shows nothing and draw the page the other
// way. Elsewhere the page is drawn from the start; on every stack it must end
// up on the screen with no one touching the app.
TEST_F(GraphicsTest, APageTheWindowShowsBlankIsNoticedAndBroughtBack) {
    if (webkit_get_major_version() > 2 || webkit_get_minor_version() >= 52)
        GTEST_SKIP() << "WebKitGTK 2.52 and later end the web process of such a page instead of leaving it blank, "
                        "so no blank page can be made here";
    servePage(kSiteHost, "/app/index.html", "<!doctype html><title>start</title><h1>start</h1>");
    servePage(kSiteHost, "/app/transition.html", kTransitionPage);
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    // Behind the app's back: the setting taken by a running web process
    // leaves its pages drawn, so a new one is started.
    drawWithoutAcceleration();
    webkit_web_view_load_uri(webView(), "https://app.tavrine.example/app/transition.html");
    ASSERT_TRUE(pageLoaded("document.title === 'moved'"));
    std::string seen;
    const bool shown = waitFor([&] { return pageOnScreen(&seen); }, 30);
    EXPECT_TRUE(shown) << "the page never reached the screen: " << seen;
    pageOnScreen(&seen, shown ? "blank-page-on-screen" : "blank-page-never-shown");
    EXPECT_EQ(alert(), nullptr);
    // However it is drawn now, it stays drawn.
    settle(3);
    EXPECT_TRUE(pageOnScreen(&seen)) << seen;
}

// When the app has had to draw without acceleration (a page blank on the
// screen the other way), pages find no view transitions: WebKitGTK 2.50 would
// leave such a page blank there, 2.52 and later end its web process at every
// load. The page is drawn and stays so without the app switching back.
TEST_F(GraphicsTest, ViewTransitionsGoWhenTheAppDrawsWithoutAcceleration) {
    servePage(kSiteHost, "/app/index.html", "<!doctype html><title>start</title><h1>start</h1>");
    servePage(kSiteHost, "/app/transition.html", kTransitionPage);
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    drawWithoutAcceleration();
    // The way the app switches the policy itself.
    gtk::drawAccelerated(webView(), false);
    webkit_web_view_load_uri(webView(), "https://app.tavrine.example/app/transition.html");
    ASSERT_TRUE(pageLoaded("document.title === 'moved'"));
    settle(3);  // past the app's looks at the screen
    std::string seen;
    EXPECT_TRUE(pageOnScreen(&seen)) << seen;
    EXPECT_FALSE(accelerated()) << "the app had to switch back to draw the page";
    EXPECT_EQ(alert(), nullptr);
}

}  // namespace
}  // namespace tavrine::engine
