#pragma once

#include <webkit/webkit.h>

#include "platform/website_data_store.hpp"

namespace tavrine::gtk {

// The web view's cookie store: the network session's WebKitCookieManager.
class GtkCookieStore : public HttpCookieStore {
public:
    explicit GtkCookieStore(WebKitNetworkSession* session);
    ~GtkCookieStore() override;
    void getAllCookies(std::function<void(std::vector<Cookie>)> completion) override;
    void setCookie(const Cookie& cookie, std::function<void()> completion) override;

private:
    WebKitNetworkSession* session_;
};

// The network session's website data, cleared through WebKitWebsiteDataManager.
class GtkDataStore : public WebsiteDataStore {
public:
    explicit GtkDataStore(WebKitNetworkSession* session);
    ~GtkDataStore() override;
    void removeDataOfTypes(const std::set<WebsiteDataType>& types, TimePoint modifiedSince,
                           std::function<void()> completion) override;
    std::shared_ptr<HttpCookieStore> httpCookieStore() override { return cookies_; }

private:
    WebKitNetworkSession* session_;
    std::shared_ptr<GtkCookieStore> cookies_;
};

Cookie cookieFromSoup(SoupCookie* cookie);
SoupCookie* soupFromCookie(const Cookie& cookie);
WebKitWebsiteDataTypes websiteDataTypesOf(const std::set<WebsiteDataType>& types);

}  // namespace tavrine::gtk
