#pragma once

#include <memory>

#include "platform/web_view.hpp"
#include "platform/website_data_store.hpp"

namespace tavrine {

// Makes web views and owns the default website data store.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration) = 0;
    virtual std::shared_ptr<WebsiteDataStore> defaultDataStore() = 0;
};

}  // namespace tavrine
