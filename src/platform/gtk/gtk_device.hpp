#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/export_chooser.hpp"
#include "platform/gtk/gtk_main_queue.hpp"
#include "platform/gtk/gtk_presenter.hpp"
#include "platform/gtk/gtk_root_view.hpp"
#include "platform/gtk/gtk_services.hpp"
#include "platform/gtk/gtk_web_engine.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/network_route.hpp"
#include "platform/posix/run_folder.hpp"
#include "platform/services.hpp"

namespace tavrine::gtk {

struct DeviceOptions {
    std::optional<NetworkRoute> route;
    // Empty: the defaults (the extension beside the program; the user's data
    // and cache folders under folderName, saves in "saves" under the latter).
    std::filesystem::path extensionDirectory;
    std::filesystem::path dataDirectory;
    std::filesystem::path cacheDirectory;
    // The root of the save folders (see RunFolder).
    std::filesystem::path temporaryDirectory;
    // Each program's own, so that two programs never share a cookie store.
    std::string folderName = "tavrine";
    // Empty: the desktop's save dialog.
    std::shared_ptr<ExportChooser> exportChooser;
    bool mockCaptureDevices = false;
    // The program's GtkApplication, registered: the app's window becomes its
    // window. None for an app that runs without one (tests, benches).
    ::GtkApplication* application = nullptr;
};

// The real device: every platform service on GTK 4, WebKitGTK 6, GIO and
// libsoup 3. GTK must be initialised first, on the thread that becomes the
// main thread.
class GtkDevice {
public:
    explicit GtkDevice(DeviceOptions options);
    ~GtkDevice();

    Services services() const;
    // The app's window once the app made it.
    GtkAppWindow* window() const { return application->window().get(); }

    std::shared_ptr<GtkMainQueue> queue;
    std::shared_ptr<GtkNotificationCenter> notifications;
    std::shared_ptr<RootView> rootView;
    std::shared_ptr<DesktopApplication> application;
    std::shared_ptr<GtkPresenter> presenter;
    std::shared_ptr<GtkScreenChrome> chrome;
    std::shared_ptr<GtkWebEngine> engine;
    std::shared_ptr<UrlSession> urlSession;
    std::shared_ptr<FileSystem> files;

private:
    DeviceOptions options_;
    std::unique_ptr<RunFolder> saveFolder_;
};

// The folder of this name under the user's data or cache folder.
std::filesystem::path userFolder(const char* base, const std::string& name);

}  // namespace tavrine::gtk
