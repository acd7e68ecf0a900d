#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/gtk/network_route.hpp"
#include "platform/web_engine.hpp"

namespace tavrine::gtk {

struct EngineOptions {
    // Where the web-process extension lives; see extension_location.hpp.
    std::filesystem::path extensionDirectory;
    // The persistent website data (cookies, storage) and the caches.
    std::filesystem::path dataDirectory;
    std::filesystem::path cacheDirectory;
    std::optional<NetworkRoute> route;
    // Told when a web process shows a page without the extension.
    std::function<void(const std::string& problem)> brokenInstallation;
};

// One web context with the page-message extension, and one persistent network
// session whose cookie store and data manager are the default data store.
class DesktopWebEngine : public WebEngine {
public:
    explicit DesktopWebEngine(EngineOptions options);
    ~DesktopWebEngine() override;

    std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration) override;
    std::shared_ptr<WebsiteDataStore> defaultDataStore() override { return dataStore_; }

private:
    static void initializeExtensions(WebKitWebContext* context, gpointer self);

    EngineOptions options_;
    WebKitWebContext* context_ = nullptr;
    WebKitNetworkSession* session_ = nullptr;
    std::shared_ptr<WebsiteDataStore> dataStore_;
    std::set<std::string> handlerNames_;
};

}  // namespace tavrine::gtk
