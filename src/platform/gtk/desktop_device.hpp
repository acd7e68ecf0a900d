#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/export_chooser.hpp"
#include "platform/gtk/network_route.hpp"
#include "platform/services.hpp"

typedef struct _GtkApplication GtkApplication;

namespace tavrine {
class RunFolder;
}

namespace tavrine::gtk {

class DesktopApplication;
class DesktopWindow;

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
    // Told when a web process runs without the page-message extension (a
    // page with no bridge and no main-frame gate, which the app will not
    // show): the installation is broken. Empty: a line on the standard error.
    std::function<void(const std::string& problem)> brokenInstallation;
    // The program's GtkApplication, registered: the app's window becomes its
    // window. None for an app that runs without one (tests, benches).
    ::GtkApplication* application = nullptr;
};

// The real device: every platform service on GTK 4, WebKitGTK 6, GIO and
// libsoup 3. GTK must be initialised first, on the thread that becomes the
// main thread. The app reaches it through its services only.
class DesktopDevice {
public:
    explicit DesktopDevice(DeviceOptions options);
    ~DesktopDevice();

    Services services() const;
    // The app's window once the app made it.
    DesktopWindow* window() const;

private:
    DeviceOptions options_;
    Services services_;
    std::shared_ptr<DesktopApplication> application_;
    std::unique_ptr<RunFolder> saveFolder_;
};

// The folder of this name under the user's data or cache folder.
std::filesystem::path userFolder(const char* base, const std::string& name);

}  // namespace tavrine::gtk
