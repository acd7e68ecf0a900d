#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "demo/checks/alert_window.hpp"
#include "demo/checks/app_screen.hpp"
#include "platform/gtk/desktop_web_view.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "support/engine_fixture.hpp"
#include "support/pointer.hpp"

namespace tavrine::engine {

// The device's own opener, with a record of what the app asked of it and
// what the system answered.
class RecordingOpener : public SystemOpener, public std::enable_shared_from_this<RecordingOpener> {
public:
    explicit RecordingOpener(std::shared_ptr<SystemOpener> system) : system_(std::move(system)) {}
    void openURL(const Url& url, const OpenOptions& options, std::function<void(bool)> completion) override {
        std::size_t index = requests.size();
        requests.emplace_back(std::string(url.text()), std::nullopt);
        system_->openURL(url, options,
                         [self = shared_from_this(), index, completion = std::move(completion)](bool accepted) {
                             self->requests[index].second = accepted;
                             if (completion) completion(accepted);
                         });
    }
    // Address and, once the system answered, whether it was accepted.
    std::vector<std::pair<std::string, std::optional<bool>>> requests;

private:
    std::shared_ptr<SystemOpener> system_;
};

// The device's screen chrome, with a count of what the app asked of it.
class RecordingChrome : public ScreenChrome {
public:
    explicit RecordingChrome(std::shared_ptr<ScreenChrome> device) : device_(std::move(device)) {}
    void setNeedsStatusBarAppearanceUpdate() override {
        ++statusBarUpdates;
        device_->setNeedsStatusBarAppearanceUpdate();
    }
    void setNeedsUpdateOfHomeIndicatorAutoHidden() override {
        ++homeIndicatorUpdates;
        device_->setNeedsUpdateOfHomeIndicatorAutoHidden();
    }
    void setNeedsUpdateOfSupportedInterfaceOrientations() override {
        device_->setNeedsUpdateOfSupportedInterfaceOrientations();
    }
    void attemptRotationToDeviceOrientation() override { device_->attemptRotationToDeviceOrientation(); }
    bool isSystemVersionAtLeast16() const override { return device_->isSystemVersionAtLeast16(); }
    std::shared_ptr<WindowScene> windowSceneOfView() const override { return device_->windowSceneOfView(); }
    std::vector<std::shared_ptr<WindowScene>> connectedWindowScenes() const override {
        return device_->connectedWindowScenes();
    }

    int statusBarUpdates = 0;
    int homeIndicatorUpdates = 0;

private:
    std::shared_ptr<ScreenChrome> device_;
};

// The app launched on the real device, as the desktop starts it.
class AppTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppDelegate::orientationMask = AppDelegate::kLaunchOrientationMask;
    }
    void TearDown() override {
        quit();
        EngineTest::TearDown();
    }
    // The app goes as the program ends it: the app first, then the device.
    void quit() {
        controller.reset();
        delegate.reset();
        services = {};
        chrome.reset();
        opener.reset();
        device.reset();
    }
    void launch() { launch(deviceOptions()); }
    void launch(gtk::DeviceOptions options) {
        device = std::make_unique<gtk::DesktopDevice>(std::move(options));
        services = device->services();
        opener = std::make_shared<RecordingOpener>(services.opener);
        services.opener = opener;
        chrome = std::make_shared<RecordingChrome>(services.chrome);
        services.chrome = chrome;
        delegate = std::make_shared<AppDelegate>(services);
        delegate->didFinishLaunching();
        auto* root = device->window()->rootViewController();
        controller = dynamic_cast<WebViewController*>(root)->shared_from_this();
        // WebKit's stand-in camera and microphone: the test machine has none.
        // Set before the page can ask for one.
        webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(webView()), TRUE);
    }
    WebKitWebView* webView() const {
        return std::static_pointer_cast<gtk::DesktopWebView>(controller->webView)->widget();
    }
    GtkWindow* window() const { return device->window()->widget(); }
    // The value of a script in the page, or none when it failed.
    std::optional<JsValue> evaluate(const std::string& script) {
        std::optional<ScriptOutcome> outcome;
        controller->webView->evaluateJavaScript(script, [&](ScriptOutcome o) { outcome = std::move(o); });
        if (!waitFor([&] { return outcome.has_value(); }) || !outcome->ok) return std::nullopt;
        return outcome->value;
    }
    // Taps the page's element at its centre with the pointer, as a person
    // does; false when the page has no such element.
    bool tap(const std::string& selector) {
        auto centre =
            evaluate("(function () { var e = document.querySelector(" + JsValue(selector).dump() +
                     "); if (!e) return null; e.scrollIntoView({block: 'center'});"
                     " var r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");
        if (!centre || !centre->is_array()) return false;
        settle(0.2);
        return tapWidgetAt(GTK_WIDGET(webView()), (*centre)[0].get<double>(), (*centre)[1].get<double>());
    }
    // Whether the page comes to be parsed, its scripts run, and to satisfy
    // the marker; when it does not, the failure says what the app shows
    // instead. A title alone is there before the page's scripts have run.
    ::testing::AssertionResult pageLoaded(const std::string& marker) {
        const std::string loaded = "document.readyState !== 'loading' && (" + marker + ")";
        if (waitFor([&] { return evaluate(loaded) == JsValue(true); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the app shows " << shownNow();
    }
    // The page the view shows and the alert over it, in a line; with the
    // page's window.stage, where a test page keeps how far it went.
    std::string shownNow() {
        auto title = evaluate("document.title");
        auto stage = evaluate("window.stage === undefined ? null : String(window.stage)");
        auto age = evaluate("Math.round(performance.now() / 100) / 10");
        GtkWidget* shown = alert();
        std::string said = address();
        said.append(" (title ").append(title ? title->dump() : "unread");
        if (stage && stage->is_string()) said.append(", stage \"").append(stage->get<std::string>()).append("\"");
        if (age && age->is_number()) said.append(", the document ").append(age->dump()).append(" s old");
        said.append(webkit_web_view_is_loading(webView()) ? ", loading" : ", not loading").append("), alert: ");
        return shown ? said.append("\"").append(demo::alertText(shown)).append("\"") : said.append("none");
    }
    // The address the web view shows.
    std::string address() const {
        const char* uri = webkit_web_view_get_uri(webView());
        return uri ? uri : "";
    }
    GtkWidget* alert() const { return demo::shownAlert(window()); }
    std::vector<GtkWidget*> toasts() const { return demo::shownToasts(window()); }
    // Whether a toast with this text shows within the time.
    // When it does not, the failure names the toasts that showed meanwhile
    // and the saves the app still holds.
    ::testing::AssertionResult toastShows(const std::string& text, double seconds = 30) {
        std::vector<std::string> seen;
        const bool shown = waitFor(
            [&] {
                for (GtkWidget* label : toasts()) {
                    const std::string shownText = gtk_label_get_text(GTK_LABEL(label));
                    if (shownText == "  " + text + "  ") return true;
                    if (std::find(seen.begin(), seen.end(), shownText) == seen.end()) seen.push_back(shownText);
                }
                return false;
            },
            seconds);
        if (shown) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "toasts meanwhile:";
        for (const auto& other : seen) failure << " \"" << other << "\"";
        return failure << (seen.empty() ? " none" : "") << "; the app holds " << controller->saves.size()
                       << " open saves, " << controller->pendingExports.size() << " waiting exports and "
                       << controller->exporting.size() << " exports under way; it shows " << shownNow();
    }
    // The folder the app's saves go to.
    std::filesystem::path saveFolder() const { return services.files->temporaryDirectory().value(); }

    std::unique_ptr<gtk::DesktopDevice> device;
    Services services;  // the device's, as the app got them
    std::shared_ptr<RecordingOpener> opener;
    std::shared_ptr<RecordingChrome> chrome;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;
};

}  // namespace tavrine::engine
