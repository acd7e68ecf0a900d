// What the app's look at the screen after each main-frame load costs: the
// web view rendered by the window's renderer, WebKit's snapshot of the
// visible page, and the comparison of the two, as the app makes them, on
// the app's real web view with a page loaded. Reported as wall time and as
// the CPU time of the UI process (this one) and of the web process per look.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "benches.hpp"
#include "platform/gtk/window_picture.hpp"
#include "stream_page_app.hpp"

namespace tavrine::bench {
namespace {

// One look as the app takes it; false when a picture was missing.
bool lookOnce(WebKitWebView* view) {
    GdkTexture* engine = nullptr;
    bool done = false;
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<GdkTexture**, bool*>> out(static_cast<std::pair<GdkTexture**, bool*>*>(data));
            *out->first = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            *out->second = true;
        },
        new std::pair<GdkTexture**, bool*>(&engine, &done));
    if (!runUntil([&] { return done; }, 10) || !engine) return false;
    auto drawn = gtk::drawnByWindow(GTK_WIDGET(view));
    const bool ok = drawn.has_value();
    if (ok) (void)gtk::shownOnScreen(drawn->rows(), gtk::pixelsOf(engine).rows());
    g_object_unref(engine);
    return ok;
}

}  // namespace

int runLook(int rounds) {
    auto bench = launchOnStreamPage();
    if (!bench) return 1;
    WebKitWebView* view = bench->app.webView();
    if (!runUntil([&] { return evaluate(view, "document.title === 'stream'") == "true"; }, 30)) return 1;
    runFor(2);  // the page's first frames, and the app's own look at it
    const pid_t web = webProcesses().app;
    if (!web) {
        std::fprintf(stderr, "found no web process of the app\n");
        return 1;
    }
    std::printf("load average %s; the web view is %d x %d\n", loadAverage().c_str(),
                gtk_widget_get_width(GTK_WIDGET(view)), gtk_widget_get_height(GTK_WIDGET(view)));
    std::vector<double> walls;
    double uiCpu = 0, webCpu = 0;
    for (int round = 0; round < rounds; ++round) {
        const double ui = processCpuSeconds(getpid()), webBefore = processCpuSeconds(web);
        const gint64 started = g_get_monotonic_time();
        if (!lookOnce(view)) {
            std::fprintf(stderr, "a look found no picture\n");
            return 1;
        }
        walls.push_back(secondsSince(started) * 1000);
        uiCpu += processCpuSeconds(getpid()) - ui;
        webCpu += processCpuSeconds(web) - webBefore;
    }
    std::printf("%d looks: median %.1f ms wall; per look %.1f ms CPU in the UI process, %.1f ms in the web process\n",
                rounds, median(walls), uiCpu * 1000 / rounds, webCpu * 1000 / rounds);
    return 0;
}

}  // namespace tavrine::bench
