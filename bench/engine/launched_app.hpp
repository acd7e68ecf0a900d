#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "page_script.hpp"
#include "platform/gtk/desktop_device.hpp"

namespace tavrine::bench {

// The app on the real device, started as the desktop starts it.
struct LaunchedApp {
    std::unique_ptr<gtk::DesktopDevice> device;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;

    WebKitWebView* webView() const;
};

// `adjust`, when given, may wrap the device's services before the app gets them.
LaunchedApp launchApp(gtk::DeviceOptions options, const std::function<void(Services&)>& adjust = {});

// Device options with the loopback site as the only way out and every folder
// of the app inside `folder`.
gtk::DeviceOptions routedOptions(const std::string& proxyUri, const std::string& certificatePem,
                                 const std::set<std::string>& hosts, const std::filesystem::path& folder);

// Answers the app's save dialog with "cancel" and notes when it was asked:
// by then the last chunk is written and the file closed.
class StopwatchChooser : public gtk::ExportChooser {
public:
    void choose(GtkWindow*, const std::string&,
                std::function<void(std::optional<std::filesystem::path>)> done) override;
    std::optional<gint64> askedAt;  // monotonic microseconds
    std::function<void()> onAsked;
};

}  // namespace tavrine::bench
