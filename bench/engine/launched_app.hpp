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
#include "platform/gtk/gtk_device.hpp"

namespace tavrine::bench {

// The app on the real device, started as the desktop starts it.
struct LaunchedApp {
    std::unique_ptr<gtk::GtkDevice> device;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;

    WebKitWebView* webView() const;
};

LaunchedApp launchApp(gtk::DeviceOptions options);

// Device options with the loopback site as the only way out and every folder
// of the app inside `folder`.
gtk::DeviceOptions routedOptions(const std::string& proxyUri, const std::string& certificatePem,
                                 const std::set<std::string>& hosts, const std::filesystem::path& folder);

// Runs a script in the page and waits for its value (none on failure).
std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script, double seconds = 30);
// Runs a script in the page without waiting for it.
void start(WebKitWebView* view, const std::string& script);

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
