/*
 * Builds the GTK side of the app's platform objects and hands them out as one Services set. The
 * constructor makes the objects that must be shared, in dependency order: the notification centre
 * and root view go into the application, and the presenter and chrome then reach its window
 * through callbacks. services() passes on those same objects and adds a few that it makes anew on
 * each call.
 */
#include "platform/gtk/gtk_device.hpp"

#include <sys/stat.h>

#include "platform/gtk/extension_location.hpp"
#include "platform/gtk/gtk_animator.hpp"
#include "platform/gtk/soup_url_session.hpp"
#include "platform/posix/posix_files.hpp"
#include "platform/posix/run_folder.hpp"

namespace tavrine::gtk {
namespace {

// The fallback is computed by the caller even when the given path wins.
std::filesystem::path orDefault(const std::filesystem::path& given, std::filesystem::path fallback) {
    return given.empty() ? std::move(fallback) : given;
}

// A folder only the user can enter: temporary copies of saved files are private.
std::filesystem::path privateFolder(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    ::chmod(path.c_str(), 0700);
    return path;
}

}  // namespace

// Only "data" selects the data folder; any other base gives the cache folder, so ("cache", "x")
// ends in x under the user's cache directory.
std::filesystem::path userFolder(const char* base, const std::string& name) {
    std::string which(base);
    std::filesystem::path root = which == "data" ? g_get_user_data_dir() : g_get_user_cache_dir();
    return root / name;
}

// The parameter is moved from here, so the body must read options_, never options.
GtkDevice::GtkDevice(DeviceOptions options) : options_(std::move(options)) {
    queue = std::make_shared<GtkMainQueue>();
    notifications = std::make_shared<GtkNotificationCenter>();
    rootView = std::make_shared<RootView>();
    application = std::make_shared<DesktopApplication>(options_.application, rootView, notifications);
    auto chooser = options_.exportChooser ? options_.exportChooser : std::make_shared<NativeExportChooser>();
    // The callbacks below hold the application weakly, so the presenter and chrome do not keep it
    // alive. They look the window up at each call and give null while there is none or once the
    // application is gone.
    std::weak_ptr<DesktopApplication> app = application;
    presenter = std::make_shared<GtkPresenter>(
        [app]() -> GtkWindow* {
            auto a = app.lock();
            return a && a->window() ? a->window()->widget() : nullptr;
        },
        chooser);
    chrome = std::make_shared<GtkScreenChrome>(
        [app]() -> GtkAppWindow* {
            auto a = app.lock();
            return a ? a->window().get() : nullptr;
        },
        queue);

    EngineOptions engineOptions;
    engineOptions.extensionDirectory = orDefault(options_.extensionDirectory, defaultExtensionDirectory());
    engineOptions.dataDirectory =
        privateFolder(orDefault(options_.dataDirectory, userFolder("data", options_.folderName)));
    engineOptions.cacheDirectory =
        privateFolder(orDefault(options_.cacheDirectory, userFolder("cache", options_.folderName)));
    engineOptions.route = options_.route;
    engineOptions.mockCaptureDevices = options_.mockCaptureDevices;
    // The options are moved away here, so every field has to be set above this line.
    engine = std::make_shared<GtkWebEngine>(std::move(engineOptions));
    urlSession = std::make_shared<SoupUrlSession>(options_.route);
    // Saves go under the cache folder: it is the user's own and on disk, where
    // the shared temporary folder may be in memory (a save may be 1 GiB) and
    // holds names that other users can take first.
    saveFolder_ =
        RunFolder::make(orDefault(options_.temporaryDirectory, userFolder("cache", options_.folderName) / "saves"));
    // Without a save folder the file system is still made, but is given no path for it.
    files = std::make_shared<PosixFileSystem>(saveFolder_ ? std::optional(saveFolder_->path()) : std::nullopt);
}

GtkDevice::~GtkDevice() = default;

// Callers share the long-lived members, so two calls return the same engine and queue but separate
// clocks, audio sessions, bundles, openers and animators.
Services GtkDevice::services() const {
    Services services;
    services.mainQueue = queue;
    services.clock = std::make_shared<SystemClock>();
    services.notifications = notifications;
    services.audioSession = std::make_shared<GtkAudioSession>();
    services.bundle = std::make_shared<KeyFileBundle>(infoKeyFile());
    services.opener = std::make_shared<GioOpener>(queue);
    services.urlSession = urlSession;
    services.files = files;
    services.webEngine = engine;
    services.application = application;
    services.rootView = rootView;
    services.animator = std::make_shared<GtkAnimator>();
    services.presenter = presenter;
    services.chrome = chrome;
    return services;
}

}  // namespace tavrine::gtk
