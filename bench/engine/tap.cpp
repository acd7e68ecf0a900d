// A tap on a link to another site: from the pointer's press and release,
// sent through the window system, to the moment the app asks the system to
// open the address. The link's host takes the connection and never answers,
// so nothing of the time can be waiting on it.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "benches.hpp"
#include "launched_app.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "support/pointer.hpp"

namespace tavrine::bench {
namespace {

constexpr const char* kSilentHost = "silent.example";
constexpr const char* kForeignLink = "https://silent.example/landing?from=tap";
constexpr double kTargetMs = 50;

// The device's opener, noting when the app asked it and when the system
// answered.
class TimingOpener : public SystemOpener, public std::enable_shared_from_this<TimingOpener> {
public:
    explicit TimingOpener(std::shared_ptr<SystemOpener> system) : system_(std::move(system)) {}
    void openURL(const Url& url, const OpenOptions& options, std::function<void(bool)> completion) override {
        asked.push_back({g_get_monotonic_time(), std::string(url.text())});
        system_->openURL(url, options, [self = shared_from_this(), completion = std::move(completion)](bool accepted) {
            ++self->answered;
            if (completion) completion(accepted);
        });
    }
    struct Asked {
        gint64 at;  // monotonic microseconds
        std::string address;
    };
    std::vector<Asked> asked;
    int answered = 0;

private:
    std::shared_ptr<SystemOpener> system_;
};

// A desktop of the bench's own in which one small program, which only notes
// the address, is the default handler of web addresses: each tap is really
// launched by GIO, and no browser of the machine opens. Set before GTK and
// GIO look anything up.
std::filesystem::path useQuietDesktop(const std::filesystem::path& root) {
    const auto data = root / "data", config = root / "config", log = root / "launched.log";
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);
    const auto script = root / "note.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
    ::chmod(script.c_str(), 0755);
    std::ofstream(data / "applications" / "bench-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Bench browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/https=bench-browser.desktop\n"
                                               "x-scheme-handler/http=bench-browser.desktop\n";
    if (!g_getenv("GSETTINGS_SCHEMA_DIR")) g_setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", TRUE);
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", data.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
    g_setenv("XDG_CONFIG_DIRS", config.c_str(), TRUE);
    return log;
}

int lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line == kForeignLink;
    return count;
}

}  // namespace

int runTap(int rounds) {
    ScratchFolder scratch;
    const auto launchLog = useQuietDesktop(scratch.path() / "desktop");
    if (!gtk_init_check()) {
        std::fprintf(stderr, "the tap bench needs a display (run it under xvfb-run)\n");
        return 1;
    }
    const auto siteRoot = scratch.path() / "site";
    std::filesystem::create_directories(siteRoot / "app");
    std::ofstream(siteRoot / "app" / "index.html")
        << "<!doctype html><meta charset=utf-8><meta name=viewport content='width=device-width'>"
           "<title>tap</title><body style='margin:0;font:16px system-ui'>"
           "<p style='padding:16px'>Смотреть на сайте студии:</p>"
           "<a id=out href='"
        << kForeignLink << "' style='display:block;height:240px;background:#ff8fab'>studio</a>";
    auto site = site::SiteServer::start({{{kSiteHost, siteRoot}}, {kSilentHost}});
    if (!site) return 1;
    auto options =
        routedOptions(site->proxyUri(), site->certificatePem(), {kSiteHost, kSilentHost}, scratch.path() / "app");
    std::shared_ptr<TimingOpener> opener;
    LaunchedApp app = launchApp(options, [&](Services& services) {
        opener = std::make_shared<TimingOpener>(services.opener);
        services.opener = opener;
    });
    WebKitWebView* view = app.webView();
    if (!runUntil([&] { return evaluate(view, "document.readyState === 'complete' && document.title") == "tap"; },
                  30)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    // The link's centre, in the web view's own coordinates.
    const auto x = evaluate(view, "(function () { var r = out.getBoundingClientRect(); return r.left + r.width / 2; })()");
    const auto y = evaluate(view, "(function () { var r = out.getBoundingClientRect(); return r.top + r.height / 2; })()");
    if (!x || !y) return 1;
    // When the toolkit hands the button's release to the window, ahead of
    // everything in it: the time up to there is the window system's.
    gint64 released = 0;
    GtkEventController* watch = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(watch, GTK_PHASE_CAPTURE);
    g_signal_connect(watch, "event", G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent* event, gint64* at) {
                         if (gdk_event_get_event_type(event) == GDK_BUTTON_RELEASE) *at = g_get_monotonic_time();
                         return FALSE;
                     }),
                     &released);
    gtk_widget_add_controller(GTK_WIDGET(app.device->window()->widget()), watch);
    // Let the window reach the screen and the page its first paint.
    runFor(1.0);

    std::printf("load average at the start: %s\n", loadAverage().c_str());
    std::printf("tap  ms to the window  ms to the opener\n");
    std::vector<double> taken, toWindow;
    for (int tap = 0; tap < rounds; ++tap) {
        const std::size_t before = opener->asked.size();
        released = 0;
        const gint64 pressed = g_get_monotonic_time();
        if (!engine::tapWidgetAt(GTK_WIDGET(view), std::stod(*x), std::stod(*y))) {
            std::fprintf(stderr, "the pointer could not tap (X11 only)\n");
            return 1;
        }
        if (!runUntil([&] { return opener->asked.size() > before; }, 10)) {
            std::fprintf(stderr, "tap %d never reached the opener\n", tap + 1);
            return 1;
        }
        const auto& asked = opener->asked.back();
        if (asked.address != kForeignLink) {
            std::fprintf(stderr, "the opener was asked for %s\n", asked.address.c_str());
            return 1;
        }
        taken.push_back(static_cast<double>(asked.at - pressed) / 1000.0);
        toWindow.push_back(static_cast<double>(released - pressed) / 1000.0);
        std::printf("%3d  %15.2f  %15.2f\n", tap + 1, toWindow.back(), taken.back());
        std::fflush(stdout);
        // The system's answer, then more than a double click's time before
        // the next tap, so that each is a tap of its own.
        if (!runUntil([&] { return opener->answered == static_cast<int>(opener->asked.size()); }, 10)) {
            std::fprintf(stderr, "the system never answered the opener\n");
            return 1;
        }
        runFor(0.6);
    }
    // Every tap's address was launched, and the app stayed on its page.
    runUntil([&] { return lines(launchLog) >= rounds; }, 10);
    const int launched = lines(launchLog);
    const char* shown = webkit_web_view_get_uri(view);
    const bool stayed = shown && std::string(shown) == "https://app.tavrine.example/app";
    const double worst = *std::max_element(taken.begin(), taken.end());
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    std::printf("%d taps to the opener: median %.2f ms, maximum %.2f ms (target: within %.0f ms); of which to the "
                "window: median %.2f ms, maximum %.2f ms\n",
                rounds, median(taken), worst, kTargetMs, median(toWindow),
                *std::max_element(toWindow.begin(), toWindow.end()));
    std::printf("%d launched by the desktop; the app %s its page\n", launched, stayed ? "stayed on" : "LEFT");
    return worst <= kTargetMs && launched == rounds && stayed ? 0 : 1;
}

}  // namespace tavrine::bench
