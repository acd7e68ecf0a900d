/*
 * Builds the platform services and keeps them together for as long as the device lives. The
 * constructor first makes the objects that several services share (queue, notifications, root
 * view, application), then settles the folders, and last fills the Services that services() hands
 * out. The presenter and the chrome reach the window through a lookup made at each use, since the
 * app makes its window only later. The destructor closes that window before the members go.
 */
#include "platform/gtk/desktop_device.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>

#include "platform/gtk/closed_window_surfaces.hpp"
#include "platform/gtk/desktop_animator.hpp"
#include "platform/gtk/desktop_main_queue.hpp"
#include "platform/gtk/desktop_opener.hpp"
#include "platform/gtk/desktop_presenter.hpp"
#include "platform/gtk/desktop_root_view.hpp"
#include "platform/gtk/desktop_screen_chrome.hpp"
#include "platform/gtk/desktop_services.hpp"
#include "platform/gtk/desktop_url_session.hpp"
#include "platform/gtk/desktop_web_engine.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "platform/gtk/extension_location.hpp"
#include "platform/posix/posix_files.hpp"
#include "platform/posix/run_folder.hpp"
#include "platform/posix/user_folders.hpp"

namespace tavrine::gtk {
namespace {

// An empty path means "not given"; a given one is used as it stands.
std::filesystem::path orDefault(const std::filesystem::path& given, std::filesystem::path fallback) {
    return given.empty() ? std::move(fallback) : given;
}

// A folder only the user can enter: temporary copies of saved files are private.
std::filesystem::path privateFolder(const std::filesystem::path& path) {
    // With an error code a failure does not throw, and the path is returned either way. The mode
    // is set on a folder that already existed too, but not on the parents made along the way.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    ::chmod(path.c_str(), 0700);
    return path;
}

}  // namespace

// Only "data" picks the data folder; any other base gives the cache folder.
std::filesystem::path userFolder(const char* base, const std::string& name) {
    // Not GLib's folders: GLib takes a relative $XDG_CACHE_HOME as it stands.
    return (std::string_view(base) == "data" ? userDataFolder() : userCacheFolder()) / name;
}

DesktopDevice::DesktopDevice(DeviceOptions options) : options_(std::move(options)) {
    releaseClosedWindowSurfaces();
    auto queue = std::make_shared<DesktopMainQueue>();
    auto notifications = std::make_shared<DesktopNotificationCenter>();
    auto rootView = std::make_shared<DesktopRootView>();
    application_ = std::make_shared<DesktopApplication>(options_.application, rootView, notifications);
    auto chooser = options_.exportChooser ? options_.exportChooser : std::make_shared<NativeExportChooser>();
    // Weak, because the lookup below is stored inside services that callers may hold copies of: it
    // must not keep the application alive. Once the application has gone the lookup gives null.
    std::weak_ptr<DesktopApplication> app = application_;
    auto window = [app]() -> DesktopWindow* {
        auto a = app.lock();
        return a ? a->window().get() : nullptr;
    };

    EngineOptions engineOptions;
    engineOptions.extensionDirectory = orDefault(options_.extensionDirectory, defaultExtensionDirectory());
    engineOptions.dataDirectory =
        privateFolder(orDefault(options_.dataDirectory, userFolder("data", options_.folderName)));
    engineOptions.cacheDirectory =
        privateFolder(orDefault(options_.cacheDirectory, userFolder("cache", options_.folderName)));
    // The URL session below gets the same route, so the web pages and the app's own requests take
    // one way to the network.
    engineOptions.route = options_.route;
    engineOptions.brokenInstallation = options_.brokenInstallation
                                           ? options_.brokenInstallation
                                           : [](const std::string& problem) {
                                                 std::fprintf(stderr, "broken installation: %s\n", problem.c_str());
                                             };
    // Saves go under the cache folder: it is the user's own and on disk, where
    // the shared temporary folder may be in memory (a save may be 1 GiB) and
    // holds names that other users can take first.
    saveFolder_ =
        RunFolder::make(orDefault(options_.temporaryDirectory, userFolder("cache", options_.folderName) / "saves"));

    // This is the same queue the opener and the chrome post to, so their steps keep one order with
    // the app's.
    services_.mainQueue = queue;
    services_.clock = std::make_shared<DesktopClock>();
    services_.notifications = notifications;
    services_.audioSession = std::make_shared<DesktopAudioSession>();
    services_.bundle = std::make_shared<DesktopBundle>(infoKeyFile());
    services_.opener = std::make_shared<DesktopOpener>(queue);
    services_.urlSession = std::make_shared<DesktopUrlSession>(options_.route);
    // make may give no folder; the file system is then told so with nullopt instead of a path.
    services_.files =
        std::make_shared<PosixFileSystem>(saveFolder_ ? std::optional(saveFolder_->path()) : std::nullopt);
    // Moves engineOptions away, so every field has to be set before this line.
    services_.webEngine = std::make_shared<DesktopWebEngine>(std::move(engineOptions));
    services_.application = application_;
    services_.rootView = rootView;
    services_.animator = std::make_shared<DesktopAnimator>();
    services_.presenter = std::make_shared<DesktopPresenter>(
        [window]() -> GtkWindow* {
            // Null until the app has made its window, so the presenter may get no parent.
            DesktopWindow* w = window();
            return w ? w->widget() : nullptr;
        },
        chooser);
    services_.chrome = std::make_shared<DesktopScreenChrome>(window, queue);
}

DesktopDevice::~DesktopDevice() {
    // Runs while services_ and saveFolder_ still exist: members are destroyed only after this
    // body.
    application_->closeWindow();
}

Services DesktopDevice::services() const {
    return services_;
}

DesktopWindow* DesktopDevice::window() const {
    return application_->window().get();
}

}  // namespace tavrine::gtk
