#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_delegate.hpp"
#include "app/web_view_controller.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "support/engine_fixture.hpp"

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

// The app launched on the real device, as the desktop starts it.
class AppTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppDelegate::orientationMask = 26;
    }
    void TearDown() override {
        controller.reset();
        delegate.reset();
        device.reset();
        EngineTest::TearDown();
    }
    void launch() { launch(deviceOptions()); }
    void launch(gtk::DeviceOptions options) {
        device = std::make_unique<gtk::GtkDevice>(std::move(options));
        Services services = device->services();
        opener = std::make_shared<RecordingOpener>(services.opener);
        services.opener = opener;
        delegate = std::make_shared<AppDelegate>(services);
        delegate->didFinishLaunching();
        auto* root = device->window()->rootViewController();
        controller = dynamic_cast<WebViewController*>(root)->shared_from_this();
    }
    // The value of a script in the page, or none when it failed.
    std::optional<JsValue> evaluate(const std::string& script) {
        std::optional<ScriptOutcome> outcome;
        controller->webView->evaluateJavaScript(script, [&](ScriptOutcome o) { outcome = std::move(o); });
        if (!waitFor([&] { return outcome.has_value(); }) || !outcome->ok) return std::nullopt;
        return outcome->value;
    }
    bool pageLoaded(const std::string& marker) {
        return waitFor([&] { return evaluate(marker) == JsValue(true); });
    }
    // The address the web view shows.
    std::string address() const {
        const char* uri =
            webkit_web_view_get_uri(std::static_pointer_cast<gtk::GtkWebView>(controller->webView)->widget());
        return uri ? uri : "";
    }
    GtkWidget* alert() const { return device->presenter->alertWindow(); }
    // Whether a toast with this text shows within the time.
    bool toastShows(const std::string& text, double seconds = 30) {
        return waitFor(
            [&] {
                for (GtkWidget* label : device->rootView->labelWidgets())
                    if (gtk_label_get_text(GTK_LABEL(label)) == "  " + text + "  ") return true;
                return false;
            },
            seconds);
    }
    // The folder the app's saves go to.
    std::filesystem::path saveFolder() const { return device->files->temporaryDirectory().value(); }

    std::unique_ptr<gtk::GtkDevice> device;
    std::shared_ptr<RecordingOpener> opener;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<WebViewController> controller;
};

}  // namespace tavrine::engine
